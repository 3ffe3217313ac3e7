// Find and filter in the real program in a real terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "shell/run_binary.h"
#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

TEST(FindTmux, CtrlSFiltersTheListAcrossAnOrderSwitchAndEscClearsIt) {
  ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed (tools/ensure-deps installs it)";
  TempDir dir;
  {
    std::ofstream csv(dir.path() + "/list.csv");
    csv << "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n"
           "Fire Dispatch,,154.2800,Greene,,NY,X,,1,1,,,\n"
           "Police North,,460.1000,Albany,,NY,,,2,1,,,Tac 2 on weekends\n"
           "Airport Tower,,118.3000,Greene,,PA,,,0,0,,,\n"
           "Tac Repeater,,465.0000,Troy,,VT,,,3,1,,,\n";
  }
  ASSERT_EQ(RunSkelmar(dir.path(), {"import", "list.csv"}).status, 0);

  TmuxSession::Options o;
  o.dir = dir.path();
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
  ASSERT_TRUE(s.WaitFor("Airport Tower")) << s.Capture();
  s.SendKeys({"C-s"});
  ASSERT_TRUE(s.WaitFor("Find in the list")) << s.Capture();
  s.SendText("tac");
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Filter: 2 of 4 \xC2\xB7 Ctrl-S changes, Esc in the find window clears it"))
      << s.Capture();
  std::string screen = s.Capture();
  EXPECT_NE(screen.find("Police North"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Tac Repeater"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Airport Tower"), std::string::npos) << screen;
  // The Frequency order keeps the filter.
  s.SendKeys({"M-f"});
  ASSERT_TRUE(s.WaitFor("Sort by Frequency")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Filter: 2 of 4")) << s.Capture();
  EXPECT_EQ(s.Capture().find("Fire Dispatch"), std::string::npos) << s.Capture();
  // Esc in the find window clears it.
  s.SendKeys({"C-s"});
  ASSERT_TRUE(s.WaitFor("Find in the list")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Filter:")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Fire Dispatch")) << s.Capture();
  s.SendKeys({"C-x"});
  EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
}

}  // namespace
}  // namespace skelmar::testing
