#include "platform/text/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace skelmar::text {
namespace {

TEST(Ascii, TrimsBlanksAndOnlyTheLineTrimTakesTabsAndReturns) {
  struct Case {
    std::string in, both, left, right, line;
  } cases[] = {
      {"", "", "", "", ""},
      {"   ", "", "", "", ""},
      {"  AB C  ", "AB C", "AB C  ", "  AB C", "AB C"},
      {"ABC", "ABC", "ABC", "ABC", "ABC"},
      // A tab or a CR in a field is data; in a line of a help file, layout.
      {"\t X \r", "\t X \r", "\t X \r", "\t X \r", "X"},
      {" \tX\r\n", "\tX\r\n", "\tX\r\n", " \tX\r\n", "X\r\n"},
      {std::string(" \0 ", 3), std::string("\0", 1), std::string("\0 ", 2), std::string(" \0", 2),
       std::string("\0", 1)},
      {"\xFF ", "\xFF", "\xFF ", "\xFF", "\xFF"},  // 0xFF (a no-break space) is data
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.in), c.both) << '"' << c.in << '"';
    EXPECT_EQ(TrimLeft(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(TrimRight(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(TrimLine(c.in), c.line) << '"' << c.in << '"';
    EXPECT_EQ(IsBlank(c.in), c.both.empty()) << '"' << c.in << '"';
  }
}

TEST(Ascii, FoldsOnlyAToZ) {
  EXPECT_EQ(UpperAscii("abc xyz-09 [`{] \x81\x82\xA4"), "ABC XYZ-09 [`{] \x81\x82\xA4");
  struct Case {
    std::string a, b;
    bool same;
  } cases[] = {
      {"", "", true},
      {"Wx Fire", "WX FIRE", true},
      {"az", "AZ", true},
      {"@[`{", "@[`{", true},
      {"`", "@", false},  // the letters' neighbours are not letters
      {"{", "[", false},
      {"\x81", "\x9A", false},   // ü and Ü: code page 437 letters are not folded
      {"Fire", "FIRE ", false},  // padding counts
      {"ab", "abc", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFolded(c.a, c.b), c.same) << '"' << c.a << "\" \"" << c.b << '"';
    EXPECT_EQ(SameFolded(c.b, c.a), c.same) << '"' << c.b << "\" \"" << c.a << '"';
  }
}

}  // namespace
}  // namespace skelmar::text
