// The terminal back end: the virtual screen mirrored on a real terminal
// through ncursesw, and the terminal's bytes decoded into keys and mouse
// reports by the key decoder.
//
// The 80 x 25 screen is drawn at the top left of the terminal. A smaller
// terminal is first asked to resize itself (CSI 8 ; 25 ; 80 t); when it does
// not, it shows a message asking for a larger one instead, and the screen
// comes back when it is enlarged. There q, Esc and Ctrl-C end the program
// (Wait reports Terminate with signal 0). Only cells that changed are redrawn.
//
// A terminal without cursor addressing (TERM=dumb) is refused. With NO_COLOR
// set, or on a terminal without colours, the attributes are drawn in reverse
// and bold video: reverse where the background is lighter than the text, bold
// for a bright or red text. A locale whose character set is not UTF-8 gets the
// terminal's line drawing and ASCII in place of the glyphs.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/term/backend.h"

namespace skelmar::term {

class NcursesBackend : public Backend {
 public:
  struct Options {
    std::FILE* in = nullptr;         // the terminal keys come from (nullptr: stdin)
    std::FILE* out = nullptr;        // the terminal drawn on (nullptr: stdout)
    const char* termType = nullptr;  // nullptr: $TERM
    bool catchSignals = true;        // the ending signals, SIGWINCH, SIGTSTP, SIGCONT
    bool mouse = true;               // ask for mouse reports
    bool extendedKeys = true;        // ask for modifyOtherKeys and the kitty protocol
  };

  // Takes over the terminal. nullptr when it cannot, with the reason in error.
  static std::unique_ptr<NcursesBackend> Start(const Options& options,
                                               std::string* error = nullptr);
  static std::unique_ptr<NcursesBackend> Start() { return Start(Options{}); }
  ~NcursesBackend() override;  // Shutdown, and uninstalls itself if installed

  NcursesBackend(const NcursesBackend&) = delete;
  NcursesBackend& operator=(const NcursesBackend&) = delete;

  void Present(const screen::VirtualScreen& vs) override;
  InputEvent Wait(int timeoutCs) override;
  void Bell() override;
  bool Passthrough(std::string_view bytes) override;
  void Suspend() override;
  void Shutdown() override;

  // An ending signal that arrived since the last Wait (0: none), taken from
  // the back end's notes: one that came while the program was already on
  // its way out still decides how it ends.
  int TakeEndingSignal();

  // The terminal's size as last seen, and whether it is too small to show
  // the screen.
  int TerminalRows() const;
  int TerminalCols() const;
  bool TooSmall() const;

  struct Impl;

 private:
  explicit NcursesBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Restores the terminal when an ncursesw back end holds it; does nothing
// otherwise. For normal and fatal ways out alike: std::set_terminate, atexit.
// Safe to call more than once.
void RestoreTerminal();

// The last resort from a handler of a fatal signal (SIGSEGV, SIGABRT ...):
// only async-signal-safe calls (write, tcsetattr). It switches off what the
// back end switched on, leaves the alternate screen and gives the terminal
// its modes back; ncurses itself is not told.
void RestoreTerminalFromSignal();

// The text shown on a terminal smaller than 80 x 25.
std::string TooSmallMessage(int cols, int rows);

}  // namespace skelmar::term
