#include <gtest/gtest.h>

#include <string>

#include "platform/screen/screen.h"
#include "screen_fixture.h"

namespace skelmar::screen {
namespace {

using skelmar::testing::ScreenFixture;

class ScreenFrame : public ScreenFixture {
 protected:
  // Every cell of the screen after opening def (closed again afterwards).
  static VirtualScreen Drawn(const ScreenDef& def) {
    Window w(def);
    return Vs();
  }
};

// The frame as the windows wrote it by hand: a top text, the sides as a
// repeat block, a bottom text; a painted strip under part of it.
TEST_F(ScreenFrame, BlockFrameDrawsTheCellsOfTheHandWrittenTexts) {
  const char full = '\xDB', upper = '\xDF', lower = '\xDC';
  // clang-format off
  const ScreenDef byHand = Screen(12, 51).At(10, 16).Hue(0x1F).Items({
      Paint(1, 30, 12, 3).Hue(0x4E),
      Text(1, 1, full + std::string(48, upper) + full),
      Repeat(9, 2).Step(1, 49).Items({Text(2, 1, std::string(1, full))}),
      Text(11, 1, full + std::string(48, lower) + full),
      Entry(4, 25),
      SeeThrough(1, 51, 12, 1),
  });
  const ScreenDef built = Screen(12, 51).At(10, 16).Hue(0x1F).Items({
      Paint(1, 30, 12, 3).Hue(0x4E),
      BlockFrame(1, 1, 11, 50),
      Entry(4, 25),
      SeeThrough(1, 51, 12, 1),
  });
  // clang-format on
  EXPECT_EQ(built.fieldCount(), byHand.fieldCount());
  const VirtualScreen want = Drawn(byHand);
  const VirtualScreen got = Drawn(built);
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) ASSERT_EQ(got.at(r, c), want.at(r, c)) << r << "," << c;
  // A text takes the colour beneath its first character: the top row crosses
  // the strip in the window's hue.
  EXPECT_EQ(got.at(10, 46).attr, 0x1F);
  EXPECT_EQ(got.at(11, 46).attr, 0x4E);
}

TEST_F(ScreenFrame, BoxFrameUsesSingleLinesAndAGivenHue) {
  const ScreenDef def = Screen(0, 0).Items({BoxFrame(3, 5, 4, 6, 0x70)});
  Window w(def);
  EXPECT_EQ(text(3, 5, 6), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(text(4, 5, 6), "\xB3    \xB3");
  EXPECT_EQ(text(5, 5, 6), "\xB3    \xB3");
  EXPECT_EQ(text(6, 5, 6), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(text(7, 5, 6), "      ");
  for (int c = 5; c <= 10; ++c) EXPECT_EQ(attr(3, c), 0x70);
  EXPECT_EQ(attr(4, 5), 0x70);
  EXPECT_EQ(attr(4, 6), 0x07);  // inside: the screen's colour
}

}  // namespace
}  // namespace skelmar::screen
