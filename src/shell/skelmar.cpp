#include "shell/skelmar.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "output/destination.h"
#include "platform/host/clock.h"
#include "platform/host/printer_port.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/headless_backend.h"
#include "platform/term/ncurses_backend.h"
#include "platform/term/signals.h"
#include "shell/main_loop.h"
#include "shell/open_files.h"
#include "ui/bailout.h"
#include "ui/globals.h"
#include "ui/help_window.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"

namespace skelmar {

namespace {

bool Exists(const char* name) { return access(name, F_OK) == 0; }

// The keyed-file service's fatal error: a file left not open at start-up
// ends the program at its first use, with a message that names the file.
// While the program is already on its way out (unwinding), the use simply
// fails with its error code.
void FileFatalError(const files::FileDef& file) {
  if (std::uncaught_exceptions() > 0) return;
  STOP(files::Error() + " in " + file.label, files::ErrorDetail());
  RestartAtBailout();
}

// The exit hook: armed at start-up, runs exactly once on every way out.
class ExitHook {
 public:
  void Arm() { armed_ = true; }
  void Run() {
    if (!armed_) return;
    armed_ = false;
    MOUSEEXIT();
  }
  ~ExitHook() { Run(); }

 private:
  bool armed_ = false;
};

}  // namespace

void DetectEnvironment() {
  // A graphical desktop session offers a clipboard to copy reports into.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  UnderWindows = ((display && *display) || (wayland && *wayland)) ? 1 : 0;
  // There is no second host system to ask for; the flag stays 0.
  UnderOS2 = 0;
  // A terminal multiplexer shares the terminal with other programs.
  const char* tmux = std::getenv("TMUX");
  const char* sty = std::getenv("STY");
  UnderDesqview = ((tmux && *tmux) || (sty && *sty)) ? 1 : 0;
}

void SKELMAR() {
  ExitHook exitHook;
  // 1: the software-interrupt call (nothing to bind in a terminal).
  WINTSETUP(CpuRegs);
  // 2-4: the environment.
  DetectEnvironment();
  // 5: Tab works as Down and Shift-Tab as Up for the whole run.
  screen::Alias(keys::Tab, keys::Down);
  screen::Alias(keys::ShiftTab, keys::Up);
  // 6: the exit hook.
  exitHook.Arm();
  // 7: the mouse and hot-key layer.
  MOUSERESET();
  // 8: the graphic mouse cursor (a terminal has none; the switch-on fails).
  if (EgaVgaPresent == 0 || Exists("NOZUB")) UseGraphicCursor = 0;
  if (Exists("NOZUBM") || UnderWindows || UnderOS2) AllowGraphicGlyphs = 0;
  if (UseGraphicCursor == 1) {
    static const std::uint8_t kCursorTable[15] = {0xCF, 0xD0, 0xE1, 0xCE, 0xD8, 0xE2, 0xD5, 0xE4,
                                                  0xD3, 0xE5, 0xD1, 0xE6, 0xC6, 0xE7, 1};
    if (GraphicCursorOn(kCursorTable) != 0) {
      GraphicGlyphs = AllowGraphicGlyphs;
      // The cursor service's glyphs for radio buttons and check boxes (code
      // page 437 bytes, as in the cursor table).
      MouseLayerState.radioOff = " \xC6\xE7";
      MouseLayerState.radioOn = " \xD1\xE6";
      MouseLayerState.checkOff = " \xD3\xE5";
      MouseLayerState.checkOn = " \xD5\xE4";
    }
  }
  // 9: the help file.
  HelpFileName = "MAINHELP.HLP";
  InstallHelp();
  // 10: the record files.
  files::SetLazyOpen(SkipFileOpening != 0);
  if (SkipFileOpening == 0) G_OPENFILES();
  files::SetFatalErrorHandler(FileFatalError);
  // 11, 12: the idle hook.
  LastKeyTime = static_cast<std::int32_t>(host::CurrentClock().TimeOfDay());
  screen::SetIdleHook([] { MOUSEIDLE(); });
  // A printer, or a FIFO or device named as a report's file, that takes
  // nothing is waited for with the keyboard watched.
  host::SetPrinterWait(output::WaitForPrinter);
  output::SetOutputWait(output::WaitForOutputFile);
  // 13: the main loop.
  MTMAIN();
  exitHook.Run();
}

namespace {
int gEndingSignal = 0;
std::string gFailure;  // what an unexpected failure said, for standard error
}  // namespace

SessionEnd RunSession() {
  SessionEnd end = SessionEnd::Normal;
  gEndingSignal = 0;
  gFailure.clear();
  ForgetStopBox();
  try {
    SKELMAR();
  } catch (const BailoutRestart&) {
    const bool afterStop = StopBoxJustClosed();
    screen::AbandonWindows();
    BAILOUT();
    end = afterStop ? SessionEnd::Failed : SessionEnd::Bailout;
  } catch (const ProgramStop&) {
    end = SessionEnd::Stopped;
  } catch (const screen::ProgramTerminated& t) {
    end = SessionEnd::Terminated;
    gEndingSignal = t.signal;
  } catch (const term::ScriptEnded&) {
    end = SessionEnd::ScriptEnded;
  } catch (const std::exception& e) {
    // Nothing the program can go past: the windows are left, the files closed.
    screen::AbandonWindows();
    gFailure = e.what();
    end = SessionEnd::Failed;
  }
  screen::SetIdleHook(nullptr);
  host::SetPrinterWait(nullptr);
  output::SetOutputWait(nullptr);
  files::SetFatalErrorHandler(nullptr);
  G_CLOSEFILES();
  return end;
}

int EndingSignal() { return gEndingSignal; }

const std::string& SessionFailure() { return gFailure; }

int ExitStatus(SessionEnd end, int signal) {
  switch (end) {
    case SessionEnd::Normal:
    case SessionEnd::Bailout:
    case SessionEnd::ScriptEnded:
      return 0;
    case SessionEnd::Failed:
    case SessionEnd::Stopped:
      return 1;
    case SessionEnd::Terminated:
      return signal > 0 ? 128 + signal : 1;
  }
  return 1;
}

namespace {

void PrintUsage() {
  std::puts(
      "Usage: skelmar\n"
      "Starts Skelmar on the frequency list in the current directory.\n"
      "  --version  show the version\n"
      "  --help     show this text");
}

}  // namespace

int RunProgram(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts(VersionText().c_str());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage();
      return 0;
    }
    std::fprintf(stderr, "skelmar: unknown option %s (try --help)\n", argv[i]);
    return 2;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("skelmar: needs a terminal\n", stderr);
    return 1;
  }
  std::string why;
  std::unique_ptr<term::NcursesBackend> backend = term::NcursesBackend::Start({}, &why);
  if (!backend) {
    std::fprintf(stderr, "skelmar: cannot use this terminal: %s\n", why.c_str());
    return 1;
  }
  std::set_terminate([] {
    term::RestoreTerminal();
    std::abort();
  });
  term::Install(backend.get());
  // The back end now turns every ending signal into an orderly end; one that
  // came during start-up has waited for this.
  term::UnblockEndingSignals();
  SessionEnd end = RunSession();
  int signal = EndingSignal();
  // A signal from here on waits until the terminal is back and then has its
  // usual effect; one that came while the files were closing ends it too.
  term::BlockEndingSignals();
  if (end != SessionEnd::Terminated || signal == 0) {
    if (const int late = backend->TakeEndingSignal(); late > 0) {
      end = SessionEnd::Terminated;
      signal = late;
    }
  }
  term::Install(nullptr);
  backend->Shutdown();
  if (!gFailure.empty()) std::fprintf(stderr, "skelmar: %s\n", gFailure.c_str());
  if (end == SessionEnd::Terminated && signal > 0) return term::EndBySignal(signal);
  term::UnblockEndingSignals();
  return ExitStatus(end, signal);
}

}  // namespace skelmar
