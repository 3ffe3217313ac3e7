// The pictures the screen and report tests are written in: every byte has
// one spelling, and a mismatch shows both pictures and where they part.
#include "pictures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace skelmar::testing {
namespace {

using ::testing::HasSubstr;

TEST(Pictures, EveryPageByteHasOneSpellingAndComesBack) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  bytes += "\n\n\n\nlast";
  EXPECT_EQ(PageBytes(PageForm(bytes)), bytes);
  EXPECT_EQ(PageForm("\x1B" "0A\r\n\xCD\xFF\x0C\r\n\n\n\n"), "|␛0A␍|\n|═⍽␌␍|\n|| x4\n");
  EXPECT_EQ(PageBytes("  |a| x2  // two\n  |␍|"), "a\na\n\r");
}

TEST(Pictures, APageMismatchShowsBothPagesAndTheFirstDifference) {
  ::testing::AssertionResult r = PageIs("Page 1\r\n\nEnd\xFF", "|Page 1␍|\n||\n|End |");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.message(), HasSubstr("1 line differs (first 3, at its character 4: \"⍽\" (U+237D) "
                                     "where \" \" (U+0020) was expected)"));
  EXPECT_THAT(r.message(), HasSubstr("expected:\n    1 |Page 1␍|\n    2 ||\n>   3 |End |\n"));
  EXPECT_THAT(r.message(), HasSubstr("actual:\n    1 |Page 1␍|\n    2 ||\n>   3 |End⍽|\n"));
  EXPECT_THAT(std::string(PageIs("x", "|x").message()), HasSubstr("no closing '|'"));
  EXPECT_THAT(std::string(PageIs("x", "|☺|").message()), HasSubstr("stands for no byte"));
}

TEST(Pictures, AScreenRectangleItsColoursAndPicturesOfTheWrongShape) {
  screen::VirtualScreen vs;
  vs.put(2, 3, 0xC9, 0x1F);
  vs.put(2, 4, 'A', 0x4F);
  vs.put(3, 4, 0xFF, 0x70);
  const Area a{2, 3, 2, 3};
  EXPECT_TRUE(ScreenShows(vs, a, "|╔A |\n| ⍽ |"));
  EXPECT_TRUE(ScreenHues(vs, a, "|fn.|\n|.*.|", {{'f', 0x1F}, {'n', 0x4F}, {'.', 0x07}}));
  EXPECT_EQ(HueMap(vs, a, {{'f', 0x1F}}), "|f??|\n|???|\n");

  ::testing::AssertionResult hues = ScreenHues(vs, a, "|ff.|\n|...|", {{'f', 0x1F}, {'.', 0x07}});
  ASSERT_FALSE(hues);
  EXPECT_THAT(hues.message(), HasSubstr("legend: f=1Fh .=07h; '?' is one of 4Fh 70h"));
  EXPECT_THAT(std::string(ScreenShows(vs, a, "|╔A|\n| ⍽ |").message()),
              HasSubstr("line 1 of the picture has 2 characters for 3 columns"));
  EXPECT_THAT(std::string(ScreenShows(vs, a, "|╔A |").message()),
              HasSubstr("the picture has 1 lines for 2 rows; the screen shows:\n|╔A |\n| ⍽ |\n"));
}

}  // namespace
}  // namespace skelmar::testing
