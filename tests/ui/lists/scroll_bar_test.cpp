#include "ui/lists/scroll_bar.h"

#include <gtest/gtest.h>

#include <optional>

#include "ui/lists/browse_fixture.h"

namespace skelmar::browse::testing {
namespace {

class BrowseServiceList : public BrowseFixture {
 protected:
  std::optional<Browse<ServEntry>> browse;

  // Services "S01" .. "Snn" with codes "C01" ...
  static void AddServices(int count) {
    for (int i = 1; i <= count; ++i) {
      std::string n = Numbered(i).substr(1);
      AddService("S" + n, "C" + n);
    }
  }
  const ScrollBarDesc& Bar() { return browse->scrollBar()->description(); }
  // The description on row i of the list (screen row kServTop + 3 + i - 1).
  std::string ServiceOnRow(int i) const { return Shown(kServTop + 3 + i - 1, kServLeft + 4, 3); }
};

TEST_F(BrowseServiceList, TheBarStandsInWindowColumnFortyFromRowThreeToSeventeen) {
  AddServices(30);
  EXPECT_FALSE(RunServ(browse));
  const ScrollBarDesc& bar = Bar();
  EXPECT_EQ(bar.column, kServLeft + 40 - 1);
  EXPECT_EQ(bar.topRow, kServTop + 3 - 1);
  EXPECT_EQ(bar.bottomRow, kServTop + 17 - 1);
  EXPECT_EQ(bar.trackLength, 12);
  EXPECT_EQ(bar.recordCount, 30);
  EXPECT_EQ(bar.colour, 0x70);
  EXPECT_EQ(bar.columnAdjust, -1);
  // The first page: the thumb on the first row of the track, state 1.
  EXPECT_EQ(bar.thumbRow, bar.topRow + 1);
  EXPECT_EQ(bar.state, 1);
  EXPECT_EQ(ServiceOnRow(1), "S01");
}

TEST_F(BrowseServiceList, WithTheBarOnTheFifteenthOfThirtyTheThumbIsInTheMiddle) {
  AddServices(30);
  for (int i = 0; i < 14; ++i) backend.key(k::Down);
  backend.keys("x");  // ends the list field: the next pass places the thumb
  EXPECT_FALSE(RunServ(browse));
  EXPECT_EQ(gServRow, 15);
  const ScrollBarDesc& bar = Bar();
  // The track runs from top + 1 to top + 13; its middle is top + 7.
  EXPECT_EQ(bar.thumbRow, bar.topRow + 7);
}

TEST_F(BrowseServiceList, TheThumbFollowsTheHighlightedRecordToTheEnds) {
  AddServices(30);
  backend.key(k::CtrlPgDn);
  EXPECT_FALSE(RunServ(browse));
  EXPECT_EQ(Bar().thumbRow, Bar().bottomRow - 1);

  backend.key(k::CtrlPgDn).key(k::CtrlPgUp);
  EXPECT_FALSE(RunServ(browse));
  EXPECT_EQ(Bar().thumbRow, Bar().topRow + 1);
}

TEST_F(BrowseServiceList, AClickNearTheBottomOfTheBarJumpsToTheLastRecords) {
  AddServices(30);
  const int column = kServLeft + 40 - 1;
  const int bottom = kServTop + 17 - 1;
  backend.click(bottom - 1, column);
  EXPECT_FALSE(RunServ(browse));
  // Position 30: the page around the last record is the last page.
  EXPECT_EQ(ServiceOnRow(1), "S16");
  EXPECT_EQ(ServiceOnRow(15), "S30");
  EXPECT_EQ(gServRow, 15);
}

TEST_F(BrowseServiceList, AClickInTheMiddleOfTheBarPagesAroundTheRecordThere) {
  AddServices(60);
  const int column = kServLeft + 40 - 1;
  const int top = kServTop + 3 - 1;
  backend.click(top + 7, column);  // (7 - 1) x 60 / 12 = position 30
  EXPECT_FALSE(RunServ(browse));
  EXPECT_EQ(ServiceOnRow(1), "S30");
  EXPECT_EQ(gServRow, 1);
}

TEST_F(BrowseServiceList, InSelectModeItOpensAtTheFirstServiceAtOrAfterTheBuffersDescription) {
  AddServices(30);
  // clang-format off
  const struct { const char* description; const char* first; } cases[] = {
      {"S15",  "S15"},  // that service, on row 1
      {"S145", "S15"},  // the next one
      {"",     "S01"},  // blank: the first service
  };
  // clang-format on
  for (const auto& c : cases) {
    SERLIST.Clear();
    SER.SERV = c.description;
    FormAction = 4;
    EXPECT_FALSE(RunServ(browse));
    EXPECT_EQ(ServiceOnRow(1), c.first) << c.description;
    EXPECT_EQ(gServRow, 1) << c.description;
    EXPECT_EQ(FormAction, 4);
  }
}

TEST_F(BrowseServiceList, EscOnTheListLeavesIt) {
  AddServices(3);
  backend.key(k::Esc);
  EXPECT_TRUE(RunServ(browse));
}

TEST_F(BrowseServiceList, AnAddCountsTheRecordsAgain) {
  AddServices(3);
  gForms.add = [] {
    SER.SERV = "S00";
    SER.ABVR = "C00";
    return true;
  };
  backend.key(k::Ins);
  EXPECT_FALSE(RunServ(browse));
  EXPECT_EQ(Bar().recordCount, 4);
  EXPECT_EQ(ServiceOnRow(1), "S00");
}

// The arithmetic on its own, for counts the lists above do not reach.
TEST(BrowseScrollBarThumb, TruncatesAndKeepsWithinTheTrack) {
  ScrollBar bar(ScrollBarConfig{3, -1}, screen::Rect{2, 19, 22, 43}, 5, 15);
  bar.SetRecordCount(1000);
  // clang-format off
  const struct { std::uint32_t position; int offset; } cases[] = {
      {1, 1}, {42, 2}, {500, 7}, {999, 13}, {1000, 13},
  };
  // clang-format on
  for (const auto& c : cases) {
    bar.PlaceThumb(c.position);
    EXPECT_EQ(bar.description().thumbRow, bar.description().topRow + c.offset) << c.position;
  }
  bar.SetRecordCount(0);
  bar.PlaceThumb(0);
  EXPECT_EQ(bar.description().thumbRow, bar.description().topRow + 1);
}

}  // namespace
}  // namespace skelmar::browse::testing
