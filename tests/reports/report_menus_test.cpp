// The report menus: their windows and entries, hot letters (with "Seleted
// Frequency" as the entry reads), the remembered entries, the second level
// opening beside the first, and Left/Right to the neighbouring pull-down.
#include "reports/report_menus.h"

#include <gtest/gtest.h>

#include <string>

#include "frequencies/freq_fixture.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class ReportMenus : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    ResetReportMenus();
  }
  static void At(int row, int col) {
    MenuRow = static_cast<std::int16_t>(row);
    MenuCol = static_cast<std::int16_t>(col);
  }
};

TEST_F(ReportMenus, ReportsShowsItsFiveEntriesWithTheirHotLetters) {
  At(2, 23);
  EXPECT_FALSE(Run(REPORTS));
  // 8 x 22 from row 2, column 23: box on rows 2-8, columns 23-43.
  EXPECT_EQ(ShownChar(2, 23), 218);
  EXPECT_EQ(ShownChar(8, 43), 217);
  const char* entries[] = {" Bank Report       ", " Name Report       ", " State Reports     ",
                           " SerVice Reports   ", " Frequency Reports "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Shown(3 + i, 24, 19), entries[i]);
  EXPECT_EQ(ShownAttr(3, 24), 0x0F);  // the bar on the first entry
  // Hot letters in red on the menu's grey: B, N, S at column 3, V at 6, F at 3.
  const std::pair<int, int> hot[] = {{2, 3}, {3, 3}, {4, 3}, {5, 6}, {6, 3}};
  for (auto [r, c] : hot) {
    if (r == 2) continue;  // under the bar
    EXPECT_EQ(ShownAttr(r + 1, c + 22), 0x74) << r << "," << c;
  }
  EXPECT_EQ(ShownAttr(9, 25), 0x00);  // shadow row
  EXPECT_EQ(ShownAttr(5, 44), 0x00);  // shadow column
}

struct SecondLevel {
  char letter;
  const char* first;   // its first entry, as shown
  const char* second;  // its second entry
};

TEST_F(ReportMenus, EachHotLetterOpensItsMenuBesideTheChosenEntry) {
  // clang-format off
  const SecondLevel cases[] = {
      {'b', " Standard Report ",   " Pocket Size     "},
      {'S', " All States      ",   " Select State    "},
      {'v', " All Services     ",  " Selected Service "},
      {'F', " All Frequencies   ", " Seleted Frequency "},
  };
  // clang-format on
  for (const SecondLevel& c : cases) {
    SCOPED_TRACE(c.letter);
    At(2, 23);
    backend.key(c.letter);
    EXPECT_FALSE(Run(REPORTS));  // the second level waits for a key
    const auto [row, col] = Find(c.first);
    ASSERT_NE(row, 0);
    EXPECT_EQ(Shown(row + 1, col, static_cast<int>(std::string(c.second).size())), c.second);
    EXPECT_EQ(ShownChar(2, 23), 218);  // the first level stays drawn beneath
    screen::AbandonWindows();
  }
}

TEST_F(ReportMenus, SeletedFrequencyIsChosenByItsS) {
  At(2, 23);
  backend.key('f');
  EXPECT_FALSE(Run(REPORTS));
  const auto [row, col] = Find(" Seleted Frequency");
  ASSERT_NE(row, 0);
  EXPECT_EQ(ShownAttr(row, col + 1), 0x74);  // its S in the hot-letter red
  screen::AbandonWindows();

  At(2, 23);
  backend.key('f').key('s');
  EXPECT_FALSE(Run(REPORTS));
  EXPECT_TRUE(OnScreen("Enter Frequency for Filter"));
  EXPECT_EQ(ReportMenuRemembered(ReportMenu::Reports), 5);
  EXPECT_EQ(ReportMenuRemembered(ReportMenu::Frequency), 2);
}

TEST_F(ReportMenus, EachMenuStartsOnTheEntryChosenLast) {
  At(2, 23);
  backend.key('s').key(k::Down).key(k::Enter);  // Select State: its prompt
  backend.key(k::Esc);                          // the prompt cancelled: the report goes on
  backend.key(k::Esc);                          // Esc in "Send Report to:"
  Run(REPORTS);
  screen::AbandonWindows();
  EXPECT_EQ(ReportMenuRemembered(ReportMenu::Reports), 3);
  EXPECT_EQ(ReportMenuRemembered(ReportMenu::State), 2);

  At(2, 23);
  backend.key(k::Enter);  // the remembered "State Reports"
  EXPECT_FALSE(Run(REPORTS));
  const auto [row, col] = Find(" Select State");
  ASSERT_NE(row, 0);
  EXPECT_EQ(ShownAttr(row, col), 0x0F);
  EXPECT_NE(ShownAttr(row - 1, col), 0x0F);
}

TEST_F(ReportMenus, EscClosesAMenuAndMenuRowZeroOpensNone) {
  At(2, 23);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(REPORTS));
  EXPECT_EQ(screen::OpenWindows(), 0);
  EXPECT_EQ(PullDownOpen, 0);
  EXPECT_EQ(ReportMenuRemembered(ReportMenu::Reports), 0);

  At(0, 23);
  ASSERT_TRUE(Run(REPORTS));
  EXPECT_EQ(screen::OpenWindows(), 0);
}

TEST_F(ReportMenus, ReportsReadsTheSettingsRecordAtEachOpening) {
  Settings();  // the blank record 1
  DEFAULTS.Get(1);
  DEF.USER1 = "Tone";
  DEFAULTS.Put();
  DEF.USER1 = "stale";
  At(2, 23);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(REPORTS));
  EXPECT_EQ(DEF.USER1.str(), "Tone");
}

// The whole program: "Reports" on the menu bar, and Left and Right from a
// report pull-down to the neighbouring pull-downs.
class ReportMenuBar : public FreqFixture {};

TEST_F(ReportMenuBar, LeftAndRightOpenTheNeighbouringPullDownWithoutAReport) {
  Add("Ashby Police");
  // Right from the second level; Left from Reports passes Delete, Change and
  // Add (commands, not pull-downs) and comes round the end to Utilities.
  const int keysAfterReports[][2] = {{'v', k::Right}, {k::Left, 0}};
  for (const auto& script : keysAfterReports) {
    Restart();
    backend.key(k::Alt('R'));
    for (int key : script)
      if (key) backend.key(key);
    RunProgram();
    EXPECT_NE(backend.shown().rowText(3).find(" Service Code List"), std::string::npos);
    EXPECT_EQ(backend.shown().rowText(4).find(" Name Report"), std::string::npos);
    EXPECT_EQ(ReportMenuRemembered(ReportMenu::Service), 0);
  }
}

// Left and Right belong to the pull-downs: in "Send Report to:", opened from
// the menu whose window stays, they only move the bar and send nothing.
TEST_F(ReportMenuBar, RightInTheDestinationDialogSendsNoReport) {
  Add("Ashby Police");
  backend.keepHistory();
  backend.key(k::Alt('R')).key('N').key(k::Right).key(k::Left);
  RunProgram();
  EXPECT_NE(backend.shown().rowText(12).find("Send Report to:"), std::string::npos);
  bool everShown = false;
  for (const screen::VirtualScreen& vs : backend.history())
    for (int r = 1; r <= 25; ++r)
      everShown |= vs.rowText(r).find("Data By Name") != std::string::npos;
  EXPECT_FALSE(everShown);
}

}  // namespace
}  // namespace skelmar::testing
