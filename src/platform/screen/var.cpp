#include "platform/screen/var.h"

#include <limits>

#include "platform/text/ascii.h"

namespace skelmar::screen {

namespace {

// Gives 1 for n of 0 or less, so integer kinds, with no decimals, pass through the scaling
// unchanged.
std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// Plain decimal text of a value given x 10^dec: trailing zero decimals dropped.
std::string PlainNumber(std::int64_t scaled, int dec) {
  bool neg = scaled < 0;
  // Negating in unsigned arithmetic keeps the magnitude right even for the lowest 64-bit value,
  // whose positive counterpart does not fit the signed type.
  std::uint64_t u =
      neg ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::uint64_t p = static_cast<std::uint64_t>(Pow10(dec));
  std::string s = std::to_string(u / p);
  std::uint64_t frac = u % p;
  if (dec > 0 && frac != 0) {
    std::string f = std::to_string(frac);
    // Restores the leading zeros that to_string drops: 120500 with dec 4 has frac 500, padded to
    // "0500" and trimmed to "05", giving "12.05".
    f.insert(0, static_cast<std::size_t>(dec) - f.size(), '0');
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += '.' + f;
  }
  return neg ? '-' + s : s;
}

// "-12.5" etc. as a value x 10^dec; nullopt for junk or more decimals than dec.
std::optional<std::int64_t> ParsePlain(std::string_view s, int dec) {
  std::size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  s = s.substr(b, e - b);
  // Blank text counts as zero, so emptying a number entry stores 0 instead of failing.
  if (s.empty()) return 0;
  bool neg = false;
  if (s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  std::int64_t ip = 0, fp = 0;
  int fd = 0, digits = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        // Surplus decimals pass only when they are zeros: with dec 4, "1.50000" is accepted and
        // "1.00001" is refused. Taking fd back keeps it equal to the number of digits in fp.
        if (++fd > dec) {
          if (c != '0') return std::nullopt;
          --fd;
          continue;
        }
        fp = fp * 10 + (c - '0');
      } else {
        if (ip > 100000000000000LL) return std::nullopt;
        ip = ip * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  // Refuses a lone "-" or "."; ".5" and "5." have a digit and pass.
  if (digits == 0) return std::nullopt;
  // Scales up the decimals not typed: "12.5" with dec 4 has ip 12, fp 5 and fd 1, giving 120000 +
  // 5 * 1000 = 125000.
  std::int64_t v = ip * Pow10(dec) + fp * Pow10(dec - fd);
  return neg ? -v : v;
}

}  // namespace

int Var::capacity() const {
  switch (kind_) {
    case Kind::Text:
    case Kind::Char:
      return size_;
    case Kind::String:
      return -1;
    default:
      return 0;
  }
}

std::string Var::text() const {
  switch (kind_) {
    case Kind::None:
      return {};
    case Kind::Text: {
      const char* d = static_cast<const char*>(p_);
      return std::string(text::TrimRight(std::string_view(d, static_cast<std::size_t>(size_))));
    }
    case Kind::String: {
      return std::string(text::TrimRight(*static_cast<const std::string*>(p_)));
    }
    case Kind::Char: {
      char c = *static_cast<const char*>(p_);
      return c == ' ' ? std::string() : std::string(1, c);
    }
    default:
      return PlainNumber(value(), decimals());
  }
}

bool Var::setText(std::string_view s) const {
  switch (kind_) {
    case Kind::None:
      return true;
    case Kind::Text: {
      char* d = static_cast<char*>(p_);
      for (int i = 0; i < size_; ++i)
        d[i] = static_cast<std::size_t>(i) < s.size() ? s[static_cast<std::size_t>(i)] : ' ';
      return true;
    }
    case Kind::String:
      *static_cast<std::string*>(p_) = std::string(s);
      return true;
    case Kind::Char:
      *static_cast<char*>(p_) = s.empty() ? ' ' : s[0];
      return true;
    default: {
      auto v = ParsePlain(s, decimals());
      // A failed parse short-circuits before setValue, so the variable keeps its old value.
      return v && setValue(*v, decimals());
    }
  }
}

std::int64_t Var::maxValue() const {
  switch (kind_) {
    case Kind::Byte:
      return std::numeric_limits<std::uint8_t>::max();
    case Kind::Int16:
      return std::numeric_limits<std::int16_t>::max();
    case Kind::Int32:
      return std::numeric_limits<std::int32_t>::max();
    case Kind::Decimal:
      return Decimal::kMaxUnits;
    default:
      return 0;
  }
}

bool Var::holdsNegative() const { return isNumber() && kind_ != Kind::Byte; }

std::int64_t Var::value() const {
  switch (kind_) {
    case Kind::Byte:
      return *static_cast<const std::uint8_t*>(p_);
    case Kind::Int16:
      return *static_cast<const std::int16_t*>(p_);
    case Kind::Int32:
      return *static_cast<const std::int32_t*>(p_);
    case Kind::Decimal:
      return static_cast<const Decimal*>(p_)->units();
    default:
      return 0;
  }
}

bool Var::setValue(std::int64_t scaled, int dec) const {
  // The empty Var reports success although nothing is stored; a text kind reports failure.
  if (!isNumber()) return kind_ == Kind::None;
  if (dec < 0 || dec > 9) return false;
  if (scaled > 1000000000000000LL || scaled < -1000000000000000LL) return false;
  int want = decimals();
  std::int64_t v = scaled;
  if (want >= dec) {
    v = scaled * Pow10(want - dec);
  } else {
    std::int64_t p = Pow10(dec - want);
    // Refuses to round: 125000 with 4 decimals is 12.5 and leaves remainder 5000 for an integer
    // kind, while 120000 stores 12.
    if (scaled % p != 0) return false;
    v = scaled / p;
  }
  switch (kind_) {
    case Kind::Byte:
      if (v < 0 || v > 255) return false;
      *static_cast<std::uint8_t*>(p_) = static_cast<std::uint8_t>(v);
      return true;
    case Kind::Int16:
      if (v < std::numeric_limits<std::int16_t>::min() ||
          v > std::numeric_limits<std::int16_t>::max())
        return false;
      *static_cast<std::int16_t*>(p_) = static_cast<std::int16_t>(v);
      return true;
    case Kind::Int32:
      if (v < std::numeric_limits<std::int32_t>::min() ||
          v > std::numeric_limits<std::int32_t>::max())
        return false;
      *static_cast<std::int32_t*>(p_) = static_cast<std::int32_t>(v);
      return true;
    case Kind::Decimal:
      // The range check for this kind is left to setUnits, whose result is passed on.
      return static_cast<Decimal*>(p_)->setUnits(v);
    default:
      return false;
  }
}

void Var::clear() const {
  if (isText())
    setText("");
  else if (isNumber())
    setValue(0, 0);
}

bool Var::blankOrZero() const {
  // The empty Var is not text, so it falls through to value(), which gives 0, and counts as blank.
  if (isText()) return text().empty();
  return value() == 0;
}

}  // namespace skelmar::screen
