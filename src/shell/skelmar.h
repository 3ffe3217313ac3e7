// Start-up and the end of the program.
//
// SKELMAR prepares the run in this order: the environment flags, Tab as Down
// and Shift-Tab as Up, the exit hook, the mouse and hot-key layer, the graphic
// cursor choice (markers "NOZUB", "NOZUBM"), the help file "MAINHELP.HLP", the
// record files (skipped, and opened at first use, with a "DEBUG" marker), the
// idle hook, and the main loop.
//
// The environment flags have no DOS to ask; on Linux they mean:
//   UnderWindows   a graphical desktop session is present (DISPLAY or
//                  WAYLAND_DISPLAY is set): the viewer offers its clipboard.
//   UnderOS2       always 0: there is no second host system.
//   UnderDesqview  the program runs inside a terminal multiplexer (TMUX or
//                  STY is set).
// The idle wait always blocks on input, so none of them changes how the
// program gives up processor time.
#pragma once

#include <string>

namespace skelmar {

// How a run of the program ended.
enum class SessionEnd {
  Normal,       // the main loop returned
  Bailout,      // the program restarted at BAILOUT after Quit
  Failed,       // it restarted at BAILOUT right after a STOP box closed with Enter
                // (a STOP it cannot pass), or a failure it could not go past
  Stopped,      // Esc in a STOP box
  Terminated,   // an ending signal, the terminal gone, or the user ended the
                // program where no screen works (EndingSignal() tells which)
  ScriptEnded,  // a scripted (test) run ran out of input
};

void DetectEnvironment();
void SKELMAR();

// Runs SKELMAR on the installed back end and clock until the program ends in
// any of the ways above; the exit hook has run once and the record files are
// closed when it returns.
SessionEnd RunSession();

// The signal that ended the last Terminated session (0: the user ended the
// program on the "Please enlarge it" screen).
int EndingSignal();

// What an unexpected failure that ended the last session said ("" when none):
// RunProgram writes it to standard error once the terminal is restored.
const std::string& SessionFailure();

// The exit status of a way out: 0 for Normal and Bailout, 1 for Failed and
// Stopped (and Terminated by the user where no screen works), 128 + N after
// signal N.
int ExitStatus(SessionEnd end, int signal);

// The whole program as main runs it: options, the terminal back end,
// RunSession, the terminal restored on every way out. Returns the exit status;
// after an ending signal it does not return: the program ends by that signal
// (its default action) once the terminal is restored and the files closed.
// main blocks the asynchronous ending signals before it calls this
// (term::BlockEndingSignals); they are let through once the back end can take
// them.
int RunProgram(int argc, char** argv);

}  // namespace skelmar
