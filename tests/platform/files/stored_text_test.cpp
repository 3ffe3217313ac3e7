// Code page 437 record text to the UTF-8 the files hold, and back.
#include "platform/files/stored_text.h"

#include <gtest/gtest.h>

#include <string>

namespace skelmar::files {
namespace {

// Every byte comes back as itself, trailing blanks filled in; only 80h-FFh
// change on the way (the control bytes stay control characters).
TEST(StoredText, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string utf8;
  AppendStoredText(all.data(), static_cast<int>(all.size()), utf8);
  EXPECT_EQ(utf8.substr(0, 128), all.substr(0, 128));
  EXPECT_EQ(utf8.substr(128, 4), "\xC3\x87\xC3\xBC");  // 80h, 81h: "\u00c7\u00fc"
  std::string back(260, 'x');
  ReadStoredText(reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()),
                 back.data(), 260);
  EXPECT_EQ(back.substr(0, 256), all);
  EXPECT_EQ(back.substr(256), "    ");
}

// Text another tool stored: what code page 437 lacks, or bytes that are not
// UTF-8, read as "?"; a value longer than the field is cut.
TEST(StoredText, ForeignTextReadsAsFarAsItCan) {
  struct Case {
    const char* stored;
    int width;
    const char* read;
  };
  const Case cases[] = {
      {"Euro \xE2\x82\xAC", 8, "Euro ?  "},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 2, "??"},
      {"bad \xC3", 6, "bad ? "},
      {"\xFF\xFEx", 3, "??x"},
      // Read strictly: an overlong form is not its character (C0 AF is not
      // "/"), a surrogate is not a character, and a character cut short is
      // one "?" before the next is read whole.
      {"a\xC0\xAF" "b", 4, "a??b"},
      {"\xE0\x80\xAF", 3, "???"},
      {"\xED\xA0\x80" "b", 4, "???b"},
      {"\xE2\x82" "x\xC3\xA9", 3, "?x\x82"},
      {"longer than the field", 6, "longer"},
  };
  for (const Case& c : cases) {
    std::string out(static_cast<std::size_t>(c.width), 'x');
    ReadStoredText(reinterpret_cast<const unsigned char*>(c.stored),
                   static_cast<int>(std::char_traits<char>::length(c.stored)), out.data(), c.width);
    EXPECT_EQ(out, c.read) << c.stored;
  }
}

}  // namespace
}  // namespace skelmar::files
