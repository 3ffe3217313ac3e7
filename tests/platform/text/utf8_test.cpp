#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace skelmar::text {
namespace {

TEST(Utf8, DecodesOnlyTheShortestFormOfACharacter) {
  struct Case {
    std::string bytes;
    char32_t cp;
    std::size_t size;
    bool ok;
    bool cut = false;  // the text ended inside the character
  } cases[] = {
      {"A", U'A', 1, true},
      {"\xC3\xA9", U'\u00E9', 2, true},
      {"\xE2\x95\x90", U'\u2550', 3, true},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4, true},
      {"\xEF\xBF\xBD", U'\uFFFD', 3, true},
      // Not UTF-8: how many bytes the bad run takes.
      {"\x80", 0, 1, false},              // a continuation byte alone
      {"\xC0\xAF", 0, 1, false},          // overlong '/' (C0 and C1 never lead)
      {"\xE0\x80\xAF", 0, 1, false},      // overlong in three bytes
      {"\xF0\x8F\xBF\xBF", 0, 1, false},  // overlong in four bytes
      {"\xED\xA0\x80", 0, 1, false},      // a surrogate
      {"\xF4\x90\x80\x80", 0, 1, false},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 1, false},
      {"\xFF", 0, 1, false},
      {"\xE2\x95", 0, 2, false, true},    // cut short at the end
      {"\xF0\x9F\x98", 0, 3, false, true},
      {"\xC3", 0, 1, false, true},
      {"\xE2\x95" "A", 0, 2, false},      // cut short before another character
      {"\xF0\x9F\x98" "A", 0, 3, false},
  };
  for (const Case& c : cases) {
    Utf8Char d = DecodeUtf8(c.bytes, 0);
    EXPECT_EQ(d.ok, c.ok) << c.bytes;
    EXPECT_EQ(d.size, c.size) << c.bytes;
    EXPECT_EQ(d.cut, c.cut) << c.bytes;
    if (c.ok) {
      EXPECT_EQ(d.cp, c.cp) << c.bytes;
    }
  }
}

TEST(Utf8, ShownInCodePage437) {
  EXPECT_EQ(Utf8ToCp437Shown("Caf\xC3\xA9 25\xC2\xB0" "C \xC2\xBD \xE2\x95\x90"),
            "Caf\x82 25\xF8" "C \xAB \xCD");
  // Code page 437 lacks the euro sign; a cut character is one mark and the
  // next character is read whole.
  EXPECT_EQ(Utf8ToCp437Shown("\xE2\x82\xAC 5"), "? 5");
  EXPECT_EQ(Utf8ToCp437Shown("\xE2\x95" "A\x80\xC3\xA9"), "?A?\x82");
  EXPECT_EQ(Utf8ToCp437Shown("\xCE\xBC", '.'), "\xE6");  // mu, the micro sign's look-alike
  EXPECT_EQ(Utf8ToCp437Shown("\xF0\x9F\x98\x80", '.'), ".");
  EXPECT_EQ(Utf8ToCp437Shown("\xE2\x80\x9C" "A\xE2\x80\x9D \xE2\x80\x93 2\xC3\x97" "3"), "\"A\" - 2x3");
}

}  // namespace
}  // namespace skelmar::text
