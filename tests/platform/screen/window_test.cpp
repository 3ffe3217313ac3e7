#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "screen_fixture.h"

namespace skelmar::screen {
namespace {

using skelmar::testing::ScreenFixture;

struct PlaceCase {
  int rows, cols, anchorRow, anchorCol, offset;
  Rect expect;
};

TEST(ScreenPlacement, FollowsTheRuleBelowCentredOrAbove) {
  // Positions given as (R, C) pass R - 1, C, 0.
  // clang-format off
  const PlaceCase cases[] = {
      {12, 51,  9, 16, 0, {10, 16, 12, 51}},  // 12 rows given row 10 open at row 10
      { 7, 50,  9, 16, 0, {10, 16,  7, 50}},  // the STOP box at row 10, column 16
      {12, 40, 19, 10, 0, { 7, 10, 12, 40}},  // no room below row 20: ends above it
      {20, 40,  9, 10, 0, { 3, 10, 20, 40}},  // no room below nor above: centred
      { 9, 24, 16,  5, 0, {17,  5,  9, 24}},  // a pull-down fitted to row 17 stays there
      { 9, 24, 17,  5, 0, { 8,  5,  9, 24}},  // one row lower it no longer fits below
      {10, 22,  0, 59, 0, { 1, 59, 10, 22}},  // 22 columns at column 59 end on column 80
      {10, 22,  0, 70, 0, { 1, 49, 10, 22}},  // at column 70 they end on column 70
      {10, 60,  0, 30, 0, { 1, 11, 10, 60}},  // too wide left and right: centred
      {10, 10,  0, 95, 0, { 1, 71, 10, 10}},  // column limited to 80
      // Without a position: below and right of the area last used.
      { 8, 46,  5, 20, 10, { 6, 30,  8, 46}},
      { 8, 46,  5, 30, 10, { 6, 18,  8, 46}},  // no room right: centred (E < c)
      { 8, 20,  5, 70, 10, { 6, 51,  8, 20}},  // no room right: ends at the area's column
      { 0,  0,  5, 30, 10, { 1,  1, 25, 80}},  // 0 rows: the whole screen
      { 5, 10, -3,  1, 0, { 1,  1,  5, 10}},  // an anchor above the screen never cuts it off
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(PlaceWindow(c.rows, c.cols, c.anchorRow, c.anchorCol, c.offset), c.expect)
        << c.rows << "x" << c.cols << " at " << c.anchorRow << "," << c.anchorCol << "+"
        << c.offset;
}

class ScreenWindow : public ScreenFixture {
 protected:
  // A recognisable background: every cell its own character and colour.
  void PaintBackground() {
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        Vs().put(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26),
                 static_cast<std::uint8_t>((r * 7 + c) & 0x7F));
  }
};

FixedString<10> gLabel;
std::int16_t gRowVar = 4, gColVar = 30;

const ScreenDef kBox = Screen(6, 20).At(3, 5).Hue(0x1F).Items({
    Text(1, 2, "Title"),
    Text(2, 2, "Bright").Bright(),
    Text(3, 2, "Own").Hue(0x4E),
    Paint(4, 2, 1, 10).Hue(0x70),
    Text(4, 3, "on paint"),
    Display(5, 2, "@s10", gLabel),
    SeeThrough(1, 20, 6, 1),
});

TEST_F(ScreenWindow, OpensBlankedInItsHueWithItemsDrawnAndCloseRestoresEveryCell) {
  PaintBackground();
  const VirtualScreen before = Vs();
  gLabel = "shown";
  {
    Window w(kBox);
    EXPECT_EQ(w.rect(), (Rect{3, 5, 6, 20}));
    EXPECT_EQ(OpenWindows(), 1);
    EXPECT_EQ(text(3, 5, 8), " Title  ");
    EXPECT_EQ(attr(3, 5), 0x1F);
    EXPECT_EQ(attr(3, 6), 0x1F);  // inherited from the window
    EXPECT_EQ(attr(4, 6), 0x1F);  // bright on a window that is bright already
    EXPECT_EQ(attr(5, 6), 0x4E);  // its own hue
    EXPECT_EQ(attr(6, 6), 0x70);  // the paint
    EXPECT_EQ(attr(6, 7), 0x70);  // a text on the paint inherits the paint's hue
    EXPECT_EQ(text(6, 7, 8), "on paint");
    EXPECT_EQ(text(7, 6, 10), "shown     ");
    EXPECT_EQ(Hue(), 0x1F);
    // The see-through strip (last column) keeps what was beneath.
    for (int r = 3; r <= 8; ++r) EXPECT_EQ(Vs().at(r, 24), before.at(r, 24)) << r;
  }
  EXPECT_EQ(OpenWindows(), 0);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(Vs().at(r, c), before.at(r, c)) << r << "," << c;
  EXPECT_EQ(Hue(), 0x07);
}

const ScreenDef kDim = Screen(3, 10).At(2, 2).Hue(0x17).Items(
    {Text(1, 1, "B").Bright(), Text(1, 3, "R").Reverse(), Text(1, 5, "K").Blink()});

TEST_F(ScreenWindow, BrightBlinkAndReverseModifyTheHue) {
  Window w(kDim);
  EXPECT_EQ(attr(2, 2), 0x1F);
  EXPECT_EQ(attr(2, 4), 0x71);
  EXPECT_EQ(attr(2, 6), 0x97);
}

const ScreenDef kGlass = Screen(5, 10).At(2, 2).SeeThrough().Items({Text(1, 1, "glass")});

TEST_F(ScreenWindow, SeeThroughWindowKeepsTheScreenAndItsTextsInheritItsColours) {
  PaintBackground();
  const VirtualScreen before = Vs();
  Window w(kGlass);
  EXPECT_EQ(text(2, 2, 5), "glass");
  // The text takes the colour found at its position.
  for (int c = 2; c <= 6; ++c) EXPECT_EQ(attr(2, c), before.at(2, 2).attr);
  EXPECT_EQ(attr(2, 7), before.at(2, 7).attr);
  EXPECT_EQ(Vs().at(3, 3), before.at(3, 3));
}

const ScreenDef kAtVars = Screen(4, 10).At(&gRowVar, &gColVar).Hue(0x70).Items({Text(1, 1, "x")});
const ScreenDef kNoPos = Screen(4, 10).Hue(0x70).Items({Text(1, 1, "x")});

TEST_F(ScreenWindow, PositionsFromVariablesAreReadWhenTheWindowOpens) {
  gRowVar = 4;
  gColVar = 30;
  Window a(kAtVars);
  EXPECT_EQ(a.rect(), (Rect{4, 30, 4, 10}));
  a.Close();
  gRowVar = 10;
  a.Open(kAtVars);
  EXPECT_EQ(a.rect(), (Rect{10, 30, 4, 10}));
}

TEST_F(ScreenWindow, WithoutAPositionItOpensBelowAndRightOfTheLastShow) {
  Show(12, 20, "hello");  // no window: screen positions
  EXPECT_EQ(LastArea().row, 12);
  Window w(kNoPos);
  EXPECT_EQ(w.rect(), (Rect{13, 25, 4, 10}));
}

TEST_F(ScreenWindow, ClosingAWindowUnderAnotherClosesBothAndRestoresTheScreen) {
  PaintBackground();
  const VirtualScreen before = Vs();
  Window lower(kBox);
  Window upper(kDim);
  EXPECT_EQ(OpenWindows(), 2);
  lower.Close();
  EXPECT_EQ(OpenWindows(), 0);
  EXPECT_FALSE(upper.isOpen());
  upper.Close();  // already closed: nothing happens
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(Vs().at(r, c), before.at(r, c));
}

TEST_F(ScreenWindow, DirectDrawingIsRelativeToTheWindow) {
  Window w(kBox);  // at row 3, column 5
  SetHue(0x4F);
  Show(2, 3, "abc");
  EXPECT_EQ(text(4, 7, 3), "abc");
  EXPECT_EQ(attr(4, 7), 0x4F);
  EXPECT_EQ(ForeHue(), 0x0F);
  EXPECT_EQ(BackHue(), 0x04);
  Colour(2, 3, 1, 2, 0x70);
  EXPECT_EQ(attr(4, 8), 0x70);
  EXPECT_EQ(text(4, 7, 3), "abc");
  ResetHue();
  EXPECT_EQ(Hue(), 0x1F);
  Blank(2, 3, 1, 3);
  EXPECT_EQ(text(4, 7, 3), "   ");
  EXPECT_EQ(HueAt(2, 3), 0x1F);
}

TEST_F(ScreenWindow, ScrollMovesAnAreaUpOrDownAndBlanksWhatComesFree) {
  for (int r = 1; r <= 4; ++r) Show(r, 1, std::string(3, static_cast<char>('0' + r)));
  Scroll(1, 1, 4, 3, 1);
  EXPECT_EQ(text(1, 1, 3), "222");
  EXPECT_EQ(text(3, 1, 3), "444");
  EXPECT_EQ(text(4, 1, 3), "   ");
  Scroll(1, 1, 4, 3, -1);
  EXPECT_EQ(text(1, 1, 3), "   ");
  EXPECT_EQ(text(2, 1, 3), "222");
  EXPECT_EQ(text(4, 1, 3), "444");
}

}  // namespace
}  // namespace skelmar::screen
