#include "platform/text/ascii.h"

#include <algorithm>

namespace skelmar::text {

namespace {

constexpr std::string_view kBlank = " ";
constexpr std::string_view kLineSpace = " \t\r";

std::string_view TrimOf(std::string_view s, std::string_view what) {
  const std::size_t b = s.find_first_not_of(what);
  if (b == std::string_view::npos) return s.substr(s.size());
  return s.substr(b, s.find_last_not_of(what) - b + 1);
}

}  // namespace

std::string_view Trim(std::string_view s) { return TrimOf(s, kBlank); }

std::string_view TrimLeft(std::string_view s) {
  return s.substr(std::min(s.find_first_not_of(kBlank), s.size()));
}

std::string_view TrimRight(std::string_view s) {
  const std::size_t e = s.find_last_not_of(kBlank);
  return s.substr(0, e == std::string_view::npos ? 0 : e + 1);
}

std::string_view TrimLine(std::string_view s) { return TrimOf(s, kLineSpace); }

bool IsBlank(std::string_view s) { return s.find_first_not_of(kBlank) == std::string_view::npos; }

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
