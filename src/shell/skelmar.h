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

namespace skelmar {

// How a run of the program ended.
enum class SessionEnd {
  Normal,       // the main loop returned
  Bailout,      // the program restarted at BAILOUT (Quit, or a STOP it cannot pass)
  Stopped,      // Esc in a STOP box
  Terminated,   // SIGINT, SIGTERM or SIGHUP
  ScriptEnded,  // a scripted (test) run ran out of input
};

void DetectEnvironment();
void SKELMAR();

// Runs SKELMAR on the installed back end and clock until the program ends in
// any of the ways above; the exit hook has run once and the record files are
// closed when it returns.
SessionEnd RunSession();

// The whole program as main runs it: options, the terminal back end,
// RunSession, the terminal restored on every way out. Returns the exit status.
int RunProgram(int argc, char** argv);

}  // namespace skelmar
