#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <set>

namespace skelmar::text {
namespace {

TEST(Cp437, EveryByteHasAVisibleGlyph) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(b));
    EXPECT_FALSE(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) << "byte " << b << " is a control";
    if (b != 0) {
      EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
    }
  }
  // clang-format off
  const std::pair<int, char32_t> known[] = {
    {0x00, U' '}, {0x01, U'\u263A'}, {0x02, U'\u263B'}, {0x03, U'\u2665'}, {0x07, U'\u2022'},
    {0x0A, U'\u25D9'}, {0x0D, U'\u266A'}, {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x20, U' '},
    {0x41, U'A'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xB0, U'\u2591'},
    {0xC9, U'\u2554'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDF, U'\u2580'}, {0xE1, U'\u00DF'},
    {0xE6, U'\u00B5'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  // clang-format on
  for (auto [b, cp] : known)
    EXPECT_EQ(Cp437ToUnicode(static_cast<std::uint8_t>(b)), cp) << "byte " << b;
}

TEST(Cp437, ReverseMap) {
  for (int b = 1; b < 256; ++b)
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << "byte " << b;
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'\u03B2'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'\u03BC'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'\u2126'), 0xEA);
  for (char32_t none : {U'\0', U'\x03', U'\x7F', U'\u0080', U'\u20AC', U'\U0001F600'})
    EXPECT_EQ(UnicodeToCp437(none), -1) << static_cast<unsigned>(none);
}

TEST(Cp437, Utf8) {
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01 A\xB0\xFF", 5)), "\u263A A\u2591\u00A0");
  const std::string report("a\r\n\t\f\x1B" "b", 7);
  std::string glyphs = "x", linux = "x";
  AppendCp437AsUtf8(glyphs, report);
  AppendCp437AsUtf8(linux, report, Controls::kLinuxText);
  EXPECT_EQ(glyphs, "xa\u266A\u25D9\u25CB\u2640\u2190b");
  EXPECT_EQ(linux, "xa\n\t\f\u2190b");
  std::string s;
  AppendUtf8(s, U'\U0001F600');
  AppendUtf8(s, 0xD800);  // a surrogate: nothing
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace skelmar::text
