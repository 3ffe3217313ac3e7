#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/lists/browse_fixture.h"

namespace skelmar::browse::testing {
namespace {

class BrowseEngine : public BrowseFixture {
 protected:
  std::optional<Browse<FreqEntry>> browse;
};

TEST_F(BrowseEngine, FiveRecordsDownRunsThroughTheEmptyRowsAndBackToRowOne) {
  AddNumbered(5);
  for (int i = 0; i < 5; ++i) backend.key(k::Down);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(1, 5));
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(backend.bells(), 0);
}

TEST_F(BrowseEngine, FiveRecordsPgDnChangesNothingAndCtrlPgDnPutsTheBarOnTheLastRow) {
  AddNumbered(5);
  backend.key(k::Down).key(k::Down).key(k::PgDn);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(1, 5));
  EXPECT_EQ(BarRow(), 3);

  backend.key(k::CtrlPgDn);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(1, 5));
  EXPECT_EQ(BarRow(), 5);
}

TEST_F(BrowseEngine, DownOnTheLastRowScrollsOneRecordInWithOneScreenScroll) {
  AddNumbered(40);
  for (int i = 0; i < 15; ++i) backend.key(k::Down);
  EXPECT_FALSE(RunName(browse));
  ASSERT_EQ(BarRow(), 16);

  // The same again with one more Down: the page moves up one row. The scroll
  // reads the last row's record again (positioning) and the new one.
  for (int i = 0; i < 15; ++i) backend.key(k::Down);
  backend.key(k::Down);
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(2, 17));
  EXPECT_EQ(BarRow(), 16);
  EXPECT_EQ(backend.bells(), 0);
  EXPECT_EQ(Reads().next, 16u + 2u);  // the first page, then the scroll
}

TEST_F(BrowseEngine, DownOnTheLastRowOfTheLastPageMovesNothingAndDoesNotBeep) {
  AddNumbered(20);
  backend.key(k::CtrlPgDn).key(k::Down);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(5, 20));
  EXPECT_EQ(BarRow(), 16);
  EXPECT_EQ(backend.bells(), 0);
}

TEST_F(BrowseEngine, CtrlLeftScrollsUnderTheBarAndAtTheEndMovesItDownThenBeeps) {
  AddNumbered(40);
  backend.key(k::Down).key(k::Down).key(k::CtrlLeft);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(2, 17));
  EXPECT_EQ(BarRow(), 3);
  EXPECT_EQ(NameOnRow(3), "N04");

  // At the end of the file: the bar moves down a row, and beeps on row 16.
  backend.key(k::CtrlPgDn).key(k::Up).key(k::CtrlLeft);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(25, 40));
  EXPECT_EQ(BarRow(), 16);
  EXPECT_EQ(backend.bells(), 0);

  backend.key(k::CtrlPgDn).key(k::CtrlLeft);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(BarRow(), 16);
  EXPECT_EQ(backend.bells(), 1);
}

TEST_F(BrowseEngine, CtrlRightScrollsBackUnderTheBar) {
  AddNumbered(40);
  backend.key(k::PgDn).key(k::Down).key(k::CtrlRight);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(16, 31));
  EXPECT_EQ(BarRow(), 2);
  EXPECT_EQ(NameOnRow(2), "N17");
}

TEST_F(BrowseEngine, PgDnWithThreeRecordsAfterThePageMovesItByThreeRows) {
  AddNumbered(19);
  backend.key(k::Down).key(k::Down).key(k::PgDn);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(4, 19));
  EXPECT_EQ(BarRow(), 3);
}

TEST_F(BrowseEngine, PgDnAndPgUpPageByWholePagesAndStopAtTheStart) {
  AddNumbered(48);
  backend.key(k::PgDn).key(k::PgDn).key(k::PgUp);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(17, 32));

  backend.key(k::PgDn).key(k::Down).key(k::PgUp).key(k::PgUp);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(1, 16));
  EXPECT_EQ(BarRow(), 2);
}

TEST_F(BrowseEngine, AChangedRecordInTheMiddleStartsThePageHighlighted) {
  AddNumbered(50);
  backend.key(k::PgDn);                              // N17..N32
  for (int i = 0; i < 8; ++i) backend.key(k::Down);  // row 9: N25
  backend.key(k::Enter);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.changes, 1);
  EXPECT_EQ(Names(), Page(25, 40));
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(BrowseEngine, AChangedRecordAmongTheLastSixteenIsHighlightedOnTheLastPage) {
  AddNumbered(40);
  backend.key(k::CtrlPgDn);                        // N25..N40, bar on row 16
  for (int i = 0; i < 7; ++i) backend.key(k::Up);  // row 9: N33
  backend.key(k::Enter);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.changes, 1);
  EXPECT_EQ(Names(), Page(25, 40));
  EXPECT_EQ(BarRow(), 9);
}

TEST_F(BrowseEngine, DeletingRowOneRebuildsThePageFromTheNextRecordKeepingTheBarRow) {
  AddNumbered(40);
  backend.key(k::PgDn).key(k::Del);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.deletes, 1);
  EXPECT_EQ(Names(), Page(18, 33));
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(BrowseEngine, DeletingTheLastRecordsShowsTheLastPageThenTheEmptyListWindow) {
  AddNumbered(2);
  backend.key(k::Del).key(k::Del);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.deletes, 2);
  EXPECT_EQ(Shown(9, 32, 20), "This table is empty.");
}

TEST_F(BrowseEngine, TheBankOrderNeverShowsBankZero) {
  // Bank 0 with a channel is in the key and sorts first; bank 0 channel 0 is
  // not in the key at all.
  for (int i = 1; i <= 5; ++i) AddFreq("ZERO" + std::to_string(i), 0, i);
  AddFreq("NONE", 0, 0);
  for (int i = 1; i <= 20; ++i) AddFreq(Numbered(i), 1 + i / 10, i);
  const std::vector<std::vector<int>> scripts = {
      {},                                    // first page
      {k::CtrlPgDn, k::PgUp, k::PgUp},       // back to the start by pages
      {k::PgDn, k::CtrlPgUp, k::Up, k::Up},  // lines back at the start
  };
  for (const auto& script : scripts) {
    for (int key : script) backend.key(key);
    EXPECT_FALSE(RunName(browse, true));
    for (int i = 1; i <= 16; ++i) {
      EXPECT_EQ(NameOnRow(i).find("ZERO"), std::string::npos) << "row " << i;
      EXPECT_NE(NameOnRow(i), "NONE");
    }
    EXPECT_EQ(NameOnRow(1), "N01");
  }
  // The last page read backwards stops at the first record of bank 1.
  backend.key(k::CtrlPgDn);
  EXPECT_FALSE(RunName(browse, true));
  EXPECT_EQ(NameOnRow(1), "N05");
  EXPECT_EQ(NameOnRow(16), "N20");
}

TEST_F(BrowseEngine, EscOnTheListShowsTheFirstPageAgainWithTheBarOnRowOne) {
  AddNumbered(40);
  backend.key(k::PgDn).key(k::Down).key(k::Esc);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Names(), Page(1, 16));
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(BrowseEngine, CtrlEscLeavesTheBrowseAndEmptiesThePageTable) {
  AddNumbered(3);
  backend.key(k::CtrlEsc);
  EXPECT_TRUE(RunName(browse));
  EXPECT_EQ(browse->table().Records(), 0u);
}

TEST_F(BrowseEngine, AClickInTheListMovesTheBarToTheRowUnderTheMouse) {
  AddNumbered(20);
  backend.click(kFirstRow + 5, 30);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(BarRow(), 6);
  EXPECT_EQ(gFreqRow, 6);
}

TEST_F(BrowseEngine, APageIsBuiltFromSequentialReads) {
  AddNumbered(40);
  // First page, then PgDn: each at most R + 1 record reads beyond the one
  // read of the highlighted record per pass of the loop.
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  const ReadCounts first = Reads();
  EXPECT_EQ(first.next, 16u);
  EXPECT_EQ(first.previous, 0u);
  EXPECT_EQ(first.position, 0u);  // no key positions outside the windowed lists

  backend.key(k::PgDn);
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Reads().next, 16u + 17u);  // the first page, then the last row again and 16 more
}

}  // namespace
}  // namespace skelmar::browse::testing
