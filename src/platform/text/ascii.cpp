#include "platform/text/ascii.h"

#include <algorithm>
#include <cstring>

namespace skelmar::text {

namespace {

constexpr std::string_view kLineSpace = " \t\r";

std::string_view TrimOf(std::string_view s, std::string_view what) {
  const std::size_t b = s.find_first_not_of(what);
  if (b == std::string_view::npos) return s.substr(s.size());
  return s.substr(b, s.find_last_not_of(what) - b + 1);
}

}  // namespace

// The blank alone, byte by byte: fields are short and mostly unpadded, where
// a search for any of a set of bytes costs a call a byte.
std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string_view TrimLeft(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

std::string_view TrimRight(std::string_view s) {
  // A field's padding eight blanks at a time, then byte by byte.
  std::size_t e = s.size();
  while (e >= 8 && std::memcmp(s.data() + e - 8, "        ", 8) == 0) e -= 8;
  while (e > 0 && s[e - 1] == ' ') --e;
  return s.substr(0, e);
}

std::string_view TrimLine(std::string_view s) { return TrimOf(s, kLineSpace); }

bool IsBlank(std::string_view s) { return TrimLeft(s).empty(); }

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

}  // namespace skelmar::text
