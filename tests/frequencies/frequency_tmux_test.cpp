// The frequency list end to end, in the real program in a real terminal.
#include <gtest/gtest.h>

#include <string>

#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

#define REQUIRE_TMUX() \
  ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed (tools/ensure-deps installs it)"

// A session of the usual size whose command starts in dir.
TmuxSession::Options InDir(const std::string& dir) {
  TmuxSession::Options o;
  o.dir = dir;
  return o;
}

// The screen row that shows text, or "" when none does.
std::string RowWith(const std::string& screen, const std::string& text) {
  std::size_t at = screen.find(text);
  if (at == std::string::npos) return {};
  std::size_t begin = screen.rfind('\n', at);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return screen.substr(begin, screen.find('\n', at) - begin);
}

void AddEntry(TmuxSession& s, const std::string& name, const std::string& freq,
              const std::string& state) {
  s.SendKeys({"Insert"});
  ASSERT_TRUE(s.WaitFor("Record will be Added")) << s.Capture();
  s.SendText(name);
  s.SendKeys({"Tab"});
  s.SendText(freq);
  s.SendKeys({"Tab", "Tab", "Tab", "Tab"});  // service code, city, county: left blank
  s.SendText(state);
  s.SendKeys({"C-o"});  // Ok
  ASSERT_TRUE(s.WaitForGone("Record will be Added")) << s.Capture();
  ASSERT_TRUE(s.WaitFor(name)) << s.Capture();
}

TEST(FrequencyTmux, AddTagChangeSwitchQuitAndFindItAllAgain) {
  REQUIRE_TMUX();
  TempDir dir;
  {
    TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
    ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
    AddEntry(s, "Albany Fire", "154.43", "ny");
    AddEntry(s, "Boston Police", "460.025", "ma");
    AddEntry(s, "Chicago Air", "118.3", "il");
    // Tag the first two (Space tags and moves down), then change both.
    s.SendKeys({"C-PageUp"});
    s.SendKeys({"Space"});
    s.SendKeys({"Space"});
    ASSERT_TRUE(s.WaitFor("\xE2\x88\x9A")) << s.Capture();  // the check mark
    s.SendKeys({"Enter"});
    for (const char* name : {"Name.......Albany Fire", "Name.......Boston Police"}) {
      ASSERT_TRUE(s.WaitFor(name)) << s.Capture();                // the form for each tagged entry
      s.SendKeys({"Tab", "Tab", "Tab", "Tab", "Tab", "C-Home"});  // State, blanked
      s.SendText("vt");
      s.SendKeys({"C-o"});
    }
    ASSERT_TRUE(s.WaitForGone("Record will be Changed")) << s.Capture();
    // Switch to the State order (Alt-S), then leave.
    s.SendKeys({"M-s"});
    ASSERT_TRUE(s.WaitFor("Sort by State")) << s.Capture();
    s.SendKeys({"C-x"});
    EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
  }
  TmuxSession again(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(again.WaitFor("Chicago Air")) << again.Capture();
  std::string screen = again.Capture();
  EXPECT_NE(RowWith(screen, "Albany Fire").find("VT"), std::string::npos) << screen;
  EXPECT_NE(RowWith(screen, "Boston Police").find("VT"), std::string::npos) << screen;
  EXPECT_NE(RowWith(screen, "Chicago Air").find("IL"), std::string::npos) << screen;
  EXPECT_NE(RowWith(screen, "Boston Police").find("460.0250"), std::string::npos) << screen;
  // Nothing is tagged any more after the change.
  EXPECT_EQ(screen.find("\xE2\x88\x9A"), std::string::npos) << screen;
  again.SendKeys({"C-x"});
  ASSERT_NE(again.WaitForShownExit(), -1);
}

// A click of the left button at a screen cell, as the terminal reports it.
void Click(TmuxSession& s, int row, int col) {
  std::string at = std::to_string(col) + ";" + std::to_string(row);
  s.SendBytes("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

TEST(FrequencyTmux, ClickAListRowThenAWord) {
  REQUIRE_TMUX();
  TempDir dir;
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), InDir(dir.path()));
  ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
  AddEntry(s, "Albany Fire", "154.43", "ny");
  AddEntry(s, "Boston Police", "460.025", "ma");
  Click(s, 8, 30);  // the second list row
  Click(s, 1, 8);   // "Change" on the menu bar
  ASSERT_TRUE(s.WaitFor("Record will be Changed")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("Name.......Boston Police")) << s.Capture();
  Click(s, 22, 52);  // " Cancel "
  ASSERT_TRUE(s.WaitForGone("Record will be Changed")) << s.Capture();
  Click(s, 1, 70);  // "Quit"
  EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
}

}  // namespace
}  // namespace skelmar::testing
