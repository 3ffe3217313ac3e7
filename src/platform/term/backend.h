// Back ends: what shows the virtual screen and delivers input.
//
// The screen service draws into the virtual screen and asks the current back
// end to mirror it (Present) before it waits for input (Wait). The ncursesw
// back end talks to a real terminal; the headless back end plays a script of
// keys, mouse events and pauses against a test clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/virtual_screen.h"

namespace skelmar::term {

struct MouseEvent {
  enum class Kind : std::uint8_t { Press, Release, Move, WheelUp, WheelDown };
  Kind kind = Kind::Press;
  int button = 1;  // 1 left, 2 middle, 3 right
  int row = 0;     // screen row 1..25
  int col = 0;     // screen column 1..80
  bool shift = false, ctrl = false, alt = false;
};

struct InputEvent {
  enum class Kind : std::uint8_t {
    Timeout,    // nothing arrived within the timeout
    Key,        // key: a key code of the system's table (below 256: the character)
    Mouse,      // mouse: a mouse report
    Resize,     // the terminal changed size (the back end has redrawn)
    Terminate,  // an ending signal arrived, or the terminal has gone: the program must end now
  };
  Kind kind = Kind::Timeout;
  int key = 0;  // Terminate: the signal (0: the user ended the program where no screen works)
  MouseEvent mouse{};
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Mirror the virtual screen (only what changed needs to be written).
  virtual void Present(const screen::VirtualScreen& vs) = 0;
  // The next input event, waiting at most timeoutCs hundredths of a second
  // (-1: no limit). Never busy-waits.
  virtual InputEvent Wait(int timeoutCs) = 0;
  // A short sound: the terminal bell.
  virtual void Bell() {}
  // Writes bytes to the terminal as they stand, for an escape that shows
  // nothing (the clipboard's). False when there is no terminal to take them.
  virtual bool Passthrough(std::string_view bytes) {
    (void)bytes;
    return false;
  }
  // Gives the terminal back to the shell and stops the program until it is
  // continued (Ctrl-Z), then shows the screen again.
  virtual void Suspend() {}
  // Restores the terminal (safe to call more than once; not from a signal
  // handler, which uses the back end's own async-signal-safe restore).
  virtual void Shutdown() {}
};

// The back end in use; the headless one until the program installs another.
Backend& Current();
void Install(Backend* backend);  // nullptr: back to the headless default

}  // namespace skelmar::term
