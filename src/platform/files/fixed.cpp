#include "platform/files/fixed.h"

#include <cctype>

#include "platform/text/ascii.h"

namespace skelmar {

std::string Decimal::toString() const {
  std::int64_t u = units();
  bool neg = u < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-u) : static_cast<std::uint64_t>(u);
  std::string s = std::to_string(a / kScale);
  std::string frac = std::to_string(a % kScale);
  s += '.';
  s += std::string(4 - frac.size(), '0') + frac;
  return neg ? "-" + s : s;
}

std::optional<std::int64_t> Decimal::parseUnits(std::string_view t) {
  t = text::Trim(t);
  if (t.empty()) return 0;
  bool neg = false;
  if (t.front() == '-' || t.front() == '+') {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  std::int64_t whole = 0, frac = 0;
  int wholeDigits = 0, fracDigits = 0;
  bool point = false;
  for (char c : t) {
    if (c == '.' && !point) {
      point = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!point) {
        if (wholeDigits == 0 && c == '0') continue;  // leading zeros take no room
        if (++wholeDigits > 5) return std::nullopt;
        whole = whole * 10 + (c - '0');
      } else {
        if (++fracDigits > 4) return std::nullopt;
        frac = frac * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  for (int i = fracDigits; i < 4; ++i) frac *= 10;
  std::int64_t u = whole * kScale + frac;
  return neg ? -u : u;
}

}  // namespace skelmar
