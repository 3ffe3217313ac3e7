// The real program in a real terminal (tmux), as a user starts and leaves it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

#define REQUIRE_TMUX() \
  ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed (tools/ensure-deps installs it)"

// A session of the usual size whose command starts in dir.
TmuxSession::Options InDir(const std::string& dir) {
  TmuxSession::Options o;
  o.dir = dir;
  return o;
}

const char* kModeFlags = "#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}";

TEST(ProgramTmux, FirstStartInAnEmptyDirectoryAndCtrlEscLeaves) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  for (const char* f : {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT", "PRTCTL.DAT"})
    EXPECT_TRUE(fs::exists(dir.path() + "/" + f)) << f;
  EXPECT_EQ(s.Display(kModeFlags), "111");
  // Ctrl-Esc reaches the program only through the extended key reporting.
  s.SendKeys({"C-Escape"});
  EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");  // the terminal is given back as it was
}

TEST(ProgramTmux, PlainKeyForCtrlEscAndASecondRunRefused) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession first(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(first.WaitFor("This table is empty.")) << first.Capture();
  // A second run in the same directory is refused with a message naming the file.
  TmuxSession second(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(second.WaitFor("in SCANDATA")) << second.Capture();
  EXPECT_TRUE(second.WaitFor("Press Esc to quit program, Enter to continue"));
  EXPECT_TRUE(second.WaitFor("in use by another run")) << second.Capture();
  second.SendKeys({"Escape"});
  EXPECT_EQ(second.WaitForShownExit(), 1) << second.Capture();  // ended through a STOP box
  EXPECT_EQ(second.Display(kModeFlags), "000");
  // The first run is unharmed; Ctrl-X leaves at once like Ctrl-Esc.
  first.SendKeys({"C-x"});
  EXPECT_EQ(first.WaitForShownExit(), 0) << first.Capture();
}

TEST(ProgramTmux, SigtermRestoresTheTerminal) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession s(TmuxSession::Quote(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  ::kill(s.Pid(), SIGTERM);
  ASSERT_TRUE(s.WaitForExit()) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");
}

// The process whose parent is pid (the program under the shell of ShowingExit).
int ChildOf(int pid) {
  for (int tries = 0; tries < 200; ++tries) {
    if (DIR* d = ::opendir("/proc")) {
      while (dirent* e = ::readdir(d)) {
        const int p = std::atoi(e->d_name);
        if (p <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == pid) {
          ::closedir(d);
          return p;
        }
      }
      ::closedir(d);
    }
    ::usleep(10'000);
  }
  return -1;
}

// The clean-shutdown mark of a record file (1: closed in order).
int CleanMark(const std::string& path) {
  sqlite3* db = nullptr;
  int mark = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k = 'clean'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      mark = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return mark;
}

const char* const kRecordFiles[] = {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT",
                                    "PRTCTL.DAT"};

// Every signal whose default action ends the process: the terminal is given
// back (alternate screen and mouse reporting off), the files are closed in
// order, and the program ends by the signal, so the shell sees 128 + N.
TEST(ProgramTmux, EveryEndingSignalRestoresTheTerminalAndGives128PlusN) {
  REQUIRE_TMUX();
  // A fault signal sent by another process (SIGSEGV, SIGABRT) ends the
  // program in order like the rest.
  for (int sig : {SIGQUIT, SIGTERM, SIGHUP, SIGINT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU,
                  SIGVTALRM, SIGPROF, SIGRTMIN + 1, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
    ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
    EXPECT_EQ(s.Display(kModeFlags), "111");
    const int program = ChildOf(s.Pid());
    ASSERT_GT(program, 0);
    ::kill(program, sig);
    EXPECT_EQ(s.WaitForShownExit(), 128 + sig) << s.Capture();
    EXPECT_EQ(s.Display(kModeFlags), "000");
    for (const char* f : kRecordFiles) EXPECT_EQ(CleanMark(dir.path() + "/" + f), 1) << f;
  }
}

// Started with a Ctrl-C already waiting (as when it is pressed in the first
// milliseconds), the program ends by it in order once it can.
TEST(ProgramTmux, ASignalDuringStartUpWaitsAndEndsTheProgramInOrder) {
  REQUIRE_TMUX();
  TempDir dir;
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  const std::string launcher = "SKELMAR_LAUNCH_INTERRUPTED=1 " + TmuxSession::Quote(self) +
                               " --gtest_filter=ProgramLauncher.DISABLED_Interrupted"
                               " --gtest_also_run_disabled_tests";
  TmuxSession s("sh -c " + TmuxSession::Quote(launcher + "; echo \"[exit $?]\"; sleep 60"),
                InDir(dir.path()));
  EXPECT_EQ(s.WaitForShownExit(), 128 + SIGINT) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");
  EXPECT_EQ(CleanMark(dir.path() + "/SCANDATA.DAT"), 1);
}

// Runs the program with SIGINT blocked and pending, as a Ctrl-C that came
// before main. Only runs when the test above starts it.
TEST(ProgramLauncher, DISABLED_Interrupted) {
  if (std::getenv("SKELMAR_LAUNCH_INTERRUPTED") == nullptr) GTEST_SKIP();
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  ::kill(::getpid(), SIGINT);
  ::unsetenv("SKELMAR_LAUNCH_INTERRUPTED");
  ::execl(SKELMAR_BINARY, SKELMAR_BINARY, static_cast<char*>(nullptr));
  FAIL() << "exec failed";
}

TEST(ProgramTmux, A80x24TerminalAsksToEnlargeAndQEnds) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession::Options o = InDir(dir.path());
  o.rows = 24;
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
  ASSERT_TRUE(s.WaitFor("Please enlarge it, or press q, Esc or Ctrl-C to quit.")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("this one is 80 x 24."));
  s.SendKeys({"q"});
  EXPECT_EQ(s.WaitForShownExit(), 1) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");
  EXPECT_EQ(CleanMark(dir.path() + "/SCANDATA.DAT"), 1);
}

TEST(ProgramTmux, DumbTerminalIsRefusedWithOneLine) {
  REQUIRE_TMUX();
  TempDir dir;
  const std::string command = "TERM=dumb " + TmuxSession::Quote(SKELMAR_BINARY);
  TmuxSession s("sh -c " + TmuxSession::Quote(command + "; echo \"[exit $?]\"; sleep 60"),
                InDir(dir.path()));
  EXPECT_EQ(s.WaitForShownExit(), 1) << s.Capture();
  const std::string pane = s.Capture();
  EXPECT_NE(pane.find("skelmar: cannot use this terminal: the terminal \"dumb\" cannot move the "
                      "cursor\n[exit 1]"),
            std::string::npos)
      << pane;
  EXPECT_FALSE(fs::exists(dir.path() + "/SCANDATA.DAT"));
}

// Ctrl-Z gives the terminal back to the shell; fg shows the screen again.
TEST(ProgramTmux, CtrlZSuspendsAndFgRedraws) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession::Options o = InDir(dir.path());
  TmuxSession s("exec bash --norc --noprofile -i", o);
  ASSERT_TRUE(s.WaitFor("bash-")) << s.Capture();  // the prompt of a plain bash
  s.SendText(TmuxSession::Quote(SKELMAR_BINARY));
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  s.SendKeys({"C-z"});
  ASSERT_TRUE(s.WaitFor("Stopped")) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");
  EXPECT_EQ(s.Capture().find("This table is empty."), std::string::npos);
  s.SendText("fg");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "111");
  s.SendKeys({"C-Escape"});
  ASSERT_TRUE(s.WaitForGone("This table is empty.")) << s.Capture();
  s.SendText("echo \"[exit $?]\"");
  s.SendKeys({"Enter"});
  EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
}

// The SGR parameters of a captured pane that set a colour.
std::vector<std::string> ColourSequences(const std::string& pane) {
  std::vector<std::string> found;
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(pane.begin(), pane.end(), sgr); it != std::sregex_iterator();
       ++it) {
    std::stringstream params((*it)[1]);
    std::string p;
    while (std::getline(params, p, ';')) {
      const int v = p.empty() ? 0 : std::atoi(p.c_str());
      // 39 and 49: back to the terminal's own colours
      if (((v >= 30 && v <= 49) || (v >= 90 && v <= 107)) && v != 39 && v != 49)
        found.push_back((*it)[0]);
    }
  }
  return found;
}

TEST(ProgramTmux, NoColorDrawsTheBrowseWithoutColours) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession::Options o = InDir(dir.path());
  o.env = {"NO_COLOR=1"};
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  const std::string pane = s.Capture(true);
  EXPECT_EQ(ColourSequences(pane), std::vector<std::string>{}) << ::testing::PrintToString(pane);
  EXPECT_NE(pane.find("\x1b[7m"), std::string::npos);  // the highlights in reverse
  EXPECT_NE(pane.find("\x1b[1m"), std::string::npos);  // and bold
  s.SendKeys({"C-Escape"});
  EXPECT_EQ(s.WaitForShownExit(), 0);
}

}  // namespace
}  // namespace skelmar::testing
