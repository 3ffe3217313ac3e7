// OPENSCREEN and ADJUSTWINDOW.
#include "ui/window_helpers.h"

#include "platform/screen/keys.h"
#include "ui/mouse_layer.h"
#include "ui/shell_fixture.h"

namespace skelmar {
namespace {

using namespace screen;
using testing::ShellFixture;

class WindowHelpersTest : public ShellFixture {};

TEST_F(WindowHelpersTest, AdjustWindowFitsPullDowns) {
  struct Case {
    int rows, cols, row, col, wantRow, wantCol;
  };
  // clang-format off
  const Case cases[] = {
      {9, 22, 20, 10, 17, 10},  // 20 + 9 >= 25: 26 - 9
      {9, 22, 16, 10, 17, 10},  // 16 + 9 = 25: moved as well (the test includes equality)
      {9, 22, 15, 10, 15, 10},  // 15 + 9 = 24 fits
      {9, 22, 2, 70, 2, 59},    // 70 + 22 >= 80: 81 - 22
      {9, 22, 2, 58, 2, 59},    // 58 + 22 = 80: moved
      {9, 22, 2, 57, 2, 57},
  };
  // clang-format on
  for (const Case& c : cases) {
    MenuRow = static_cast<std::int16_t>(c.row);
    MenuCol = static_cast<std::int16_t>(c.col);
    ADJUSTWINDOW(Screen(c.rows, c.cols));
    EXPECT_EQ(MenuRow, c.wantRow) << c.row;
    EXPECT_EQ(MenuCol, c.wantCol) << c.col;
  }
}

TEST_F(WindowHelpersTest, OkButtonPlaces) {
  struct Case {
    int rows, cols, options, row, col;
  };
  // clang-format off
  const Case cases[] = {
      {9, 40, 99, 6, 17},  // (40 - 1) / 2 - 3 = 16.5: halves up
      {8, 36, 99, 5, 15},  // columns 15 to 22
      {9, 40, 64, 8, 17},  // no shadow strips: (40 / 2) - 3
      {9, 41, 65, 8, 17},
      {9, 41, 64, 8, 18},  // 17.5 up
  };
  // clang-format on
  for (const Case& c : cases) {
    OkButtonPlace p = OkButtonAt(c.rows, c.cols, c.options);
    EXPECT_EQ(p.row, c.row) << c.rows << "x" << c.cols << " " << c.options;
    EXPECT_EQ(p.col, c.col) << c.rows << "x" << c.cols << " " << c.options;
  }
}

TEST_F(WindowHelpersTest, OpenScreenWithOkButton) {
  ViewOrder = 3;
  OrderSwitched = 1;
  PullDownOpen = 1;
  ToggleStates[0] = 'X';
  const ScreenDef def = Screen(8, 36).At(4, 20).Hue(0x4F).Items(
      {Text(2, 3, "A message"), SeeThrough(1, 36, 8, 1), SeeThrough(8, 1, 1, 36)});
  HitMap map = {{2, 3, 96, 0, 1, 4}};
  {
    Window w = OPENSCREEN(def, 99, map);
    EXPECT_EQ(ViewOrder, 0);
    EXPECT_EQ(OrderSwitched, 0);
    EXPECT_EQ(PullDownOpen, 0);
    EXPECT_EQ(ToggleStates[0], ' ');
    EXPECT_FALSE(Vs().cursorVisible);
    EXPECT_EQ(map, (HitMap{{5, 15, 96, 0, 1, 8}}));
    EXPECT_EQ(text(4 + 5 - 1, 20 + 15 - 1, 8), "   Ok   ");
    EXPECT_EQ(ClickRegions(), map);
    EXPECT_EQ(ClickOriginRow(), 4);
    EXPECT_EQ(attr(4 + 3, 20 + 35), 0x08);  // the shadow column
    // A click on the button is Ok (Ctrl-Enter).
    backend.click(4 + 5 - 1, 20 + 18);
    EXPECT_EQ(MOUSEASK(), keys::CtrlEnter);
  }
  EXPECT_EQ(OpenWindows(), 0);  // closed with the handle
}

}  // namespace
}  // namespace skelmar
