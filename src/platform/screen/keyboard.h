// The keyboard layer of the screen service: one keyboard buffer of key codes
// fed by the back end (and by StuffKey), key aliases, the idle and hot-key
// hooks, and the mouse event queue.
//
// Waiting: every wait first mirrors the virtual screen to the back end
// (Present). ReadKey waits for a key; while the buffer is empty it runs the
// idle hook, which does its own waiting through PumpInput and returns when a
// key is waiting; without an idle hook ReadKey pumps with no time limit.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/term/backend.h"

namespace skelmar::screen {

// Thrown out of any wait when the back end reports an ending signal (or that
// the terminal has gone); signal 0: the user ended the program where no
// screen can work (a terminal too small).
struct ProgramTerminated : std::runtime_error {
  explicit ProgramTerminated(int sig = 0)
      : std::runtime_error("the program was told to end"), signal(sig) {}
  int signal;
};

// Mirrors the virtual screen to the back end.
void Present();

// Waits at most timeoutCs hundredths of a second (-1: no limit) for one event
// of the back end: a key goes into the keyboard buffer, a mouse event into the
// mouse queue. Presents first. Returns false when the wait timed out.
// Throws ProgramTerminated on InputEvent::Terminate.
bool PumpInput(int timeoutCs);

// True when a key is in the keyboard buffer; when it is empty, first takes
// whatever the back end already has (one PumpInput with timeout 0).
bool KeyWaiting();

// The key at the front of the keyboard buffer as typed (before its alias and
// the translation hook), without taking it; -1 when the buffer is empty.
int PeekKey();

// Takes the next key, waiting for one (idle hook, see above). The alias of the
// key is applied; KeyCode() then gives it, and KeysTaken() grows by one.
// Ctrl-Z is not delivered unless the screen has armed it (Alert): it suspends
// the program through the back end (the shell's prompt comes back; `fg`
// shows the screen again) and the wait goes on.
int ReadKey();

// The key code last taken by ReadKey (KEYCODE); 0 before any.
int KeyCode();

// Waits for one key and returns it (ASK). Same as ReadKey.
int Ask();

// Puts a key code at the end of the keyboard buffer, as if typed (KEYSTUFF).
void StuffKey(int code);

// Empties the keyboard buffer and the mouse queue.
void ClearKeyboard();

// The next mouse event from the queue; false when it is empty. The queue keeps
// the latest 64 events.
bool TakeMouseEvent(term::MouseEvent& ev);

// How many keys ReadKey has taken from the buffer since the start; the accept
// step compares it before and after ACCEPT to tell "no keystroke taken".
std::uint32_t KeysTaken();

// ALIAS: from now on the key `from` acts as `to` (applied when a key is taken
// from the buffer). Alias(k, k) or RemoveAlias(k) drops it.
void Alias(int from, int to);
void RemoveAlias(int from);

// The key translation hook: applied to each key ReadKey takes (after its
// alias); it returns the code to deliver instead, or a negative value to drop
// the key (ReadKey then goes on waiting; a dropped key is not counted in
// KeysTaken). Empty: none. The mouse and hot-key layer delivers its events and
// names keys as command words through it.
void SetKeyTranslation(std::function<int(int key)> hook);

// The idle hook, run each time ReadKey waits for a key. Empty: none.
void SetIdleHook(std::function<void()> hook);
// The hot-key hook: during ACCEPT, keys from keys::kFirstHotKey (F1) upwards
// are offered to it first; it returns true when it took the key (the field
// then goes on as if the key had not been pressed).
void SetHotKeyHook(std::function<bool(int key)> hook);

}  // namespace skelmar::screen
