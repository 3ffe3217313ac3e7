// The real program in a real terminal (tmux), as a user starts and leaves it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

#define SKIP_WITHOUT_TMUX() \
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed"

// A session of the usual size whose command starts in dir.
TmuxSession::Options InDir(const std::string& dir) {
  TmuxSession::Options o;
  o.dir = dir;
  return o;
}

const char* kModeFlags = "#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}";

TEST(ProgramTmux, FirstStartInAnEmptyDirectoryAndCtrlEscLeaves) {
  SKIP_WITHOUT_TMUX();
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
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession first(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(first.WaitFor("This table is empty.")) << first.Capture();
  // A second run in the same directory is refused with a message naming the file.
  TmuxSession second(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(second.WaitFor("in SCANDATA")) << second.Capture();
  EXPECT_TRUE(second.WaitFor("Press Esc to quit program, Enter to continue"));
  EXPECT_TRUE(second.WaitFor("in use by another run")) << second.Capture();
  second.SendKeys({"Escape"});
  ASSERT_NE(second.WaitForShownExit(), -1) << second.Capture();
  EXPECT_EQ(second.Display(kModeFlags), "000");
  // The first run is unharmed; Ctrl-X leaves at once like Ctrl-Esc.
  first.SendKeys({"C-x"});
  EXPECT_EQ(first.WaitForShownExit(), 0) << first.Capture();
}

TEST(ProgramTmux, SigtermRestoresTheTerminal) {
  SKIP_WITHOUT_TMUX();
  TempDir dir;
  TmuxSession s(TmuxSession::Quote(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  ::kill(s.Pid(), SIGTERM);
  ASSERT_TRUE(s.WaitForExit()) << s.Capture();
  EXPECT_EQ(s.Display(kModeFlags), "000");
}

}  // namespace
}  // namespace skelmar::testing
