// The idle hook: what the program does while the screen service waits for a key.
#pragma once

#include <cstdint>

namespace skelmar {

// Installed with the screen service's SetIdleHook: alerts Space on a check
// box, repaints the hot letters when the highlighted entry changed, keeps
// LowestFreeMemory, follows the mouse (CHECKBUTTON), and waits on input
// through the screen service (never in a busy loop) until a key is waiting.
// The memory key (Ctrl-F12 or Alt-M) shows "Minimum Memory = " with
// LowestFreeMemory in a STOP box.
void MOUSEIDLE();

// Free memory in KB as the operating system reports it (MemAvailable),
// capped at 999999 so that it fits the picture @n6.
std::int32_t MEMORY();

// The wait of one pass of the idle loop, in hundredths of a second.
constexpr int kIdleWaitCs = 100;

}  // namespace skelmar
