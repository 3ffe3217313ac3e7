#include "platform/screen/picture.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "platform/host/clock.h"
#include "platform/text/ascii.h"

namespace skelmar::screen {

namespace {

std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string Fit(std::string s, int width) {
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

bool ReadInt(std::string_view s, int& out) {
  if (s.empty() || s.size() > 4) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return kDays[m - 1];
}

}  // namespace

std::optional<Picture> Picture::Parse(std::string_view t) {
  if (t.size() < 3 || t[0] != '@') return std::nullopt;
  char k = static_cast<char>(std::tolower(static_cast<unsigned char>(t[1])));
  std::string_view rest = t.substr(2);
  Picture p;
  if (k == 's' || k == 'd') {
    int n = 0;
    if (!ReadInt(rest, n)) return std::nullopt;
    if (k == 's') {
      if (n < 1 || n > 255) return std::nullopt;
      p.kind = Kind::Text;
      p.width = n;
    } else {
      if (n != 1) return std::nullopt;
      p.kind = Kind::Date;
      p.width = 8;
    }
    return p;
  }
  if (k == 'n') {
    std::size_t dot = rest.find('.');
    int w = 0, d = 0;
    if (!ReadInt(rest.substr(0, dot), w)) return std::nullopt;
    if (dot != std::string_view::npos && !ReadInt(rest.substr(dot + 1), d)) return std::nullopt;
    // At least one digit before the point; at most 15 digits in all.
    if (w < 1 || d < 0 || d > 9 || (d > 0 && w < d + 2) || w - (d > 0 ? d + 1 : 0) > 15 || w > 30)
      return std::nullopt;
    p.kind = Kind::Number;
    p.width = w;
    p.decimals = d;
    return p;
  }
  return std::nullopt;
}

Picture Picture::Of(std::string_view t) {
  auto p = Parse(t);
  if (!p) throw std::invalid_argument("bad picture " + std::string(t));
  return *p;
}

std::string Picture::text() const {
  switch (kind) {
    case Kind::Text:
      return "@s" + std::to_string(width);
    case Kind::Number:
      return "@n" + std::to_string(width) + (decimals ? "." + std::to_string(decimals) : "");
    case Kind::Date:
      return "@d1";
    default:
      return {};
  }
}

std::optional<std::string> FormatNumber(const Picture& pic, std::int64_t scaled) {
  int dec = pic.kind == Picture::Kind::Number ? pic.decimals : 0;
  bool neg = scaled < 0;
  std::uint64_t u =
      neg ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::uint64_t p = static_cast<std::uint64_t>(Pow10(dec));
  std::string s = std::to_string(u / p);
  if (dec > 0) {
    std::string f = std::to_string(u % p);
    f.insert(0, static_cast<std::size_t>(dec) - f.size(), '0');
    s += '.' + f;
  }
  if (neg) s.insert(0, 1, '-');
  if (static_cast<int>(s.size()) > pic.width) return std::nullopt;
  s.insert(0, static_cast<std::size_t>(pic.width) - s.size(), ' ');
  return s;
}

std::optional<std::int64_t> ParseNumber(const Picture& pic, std::string_view text) {
  if (pic.kind != Picture::Kind::Number) return std::nullopt;
  std::string_view s = text::Trim(text);
  if (s.empty()) return 0;
  bool neg = false;
  if (s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  std::int64_t ip = 0, fp = 0;
  int idigits = 0, fdigits = 0, digits = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.') {
      if (point || pic.decimals == 0) return std::nullopt;
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (point) {
        if (++fdigits > pic.decimals) return std::nullopt;
        fp = fp * 10 + (c - '0');
      } else {
        if (ip == 0 && c == '0') continue;  // leading zeros take no room
        if (++idigits > 15) return std::nullopt;
        ip = ip * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  std::int64_t v = ip * Pow10(pic.decimals) + fp * Pow10(pic.decimals - fdigits);
  if (neg) v = -v;
  if (!FormatNumber(pic, v)) return std::nullopt;  // wider than the picture
  return v;
}

std::string FormatDayNumber(std::int32_t day) {
  if (day <= 0) return std::string(8, ' ');
  int y, m, d;
  host::FromDayNumber(day, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", m, d, ((y % 100) + 100) % 100);
  return buf;
}

std::optional<std::int32_t> ParseDate(std::string_view text) {
  std::string_view s = text::Trim(text);
  if (s.empty()) return 0;
  int m = 0, d = 0, y = 0;
  std::size_t yearDigits = 0;
  std::size_t a = s.find('/');
  if (a != std::string_view::npos) {
    std::size_t b = s.find('/', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    std::string_view ms = s.substr(0, a), ds = s.substr(a + 1, b - a - 1), ys = s.substr(b + 1);
    if (ms.size() > 2 || ds.size() > 2 || (ys.size() != 2 && ys.size() != 4)) return std::nullopt;
    if (!ReadInt(ms, m) || !ReadInt(ds, d) || !ReadInt(ys, y)) return std::nullopt;
    yearDigits = ys.size();
  } else {
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    if (!ReadInt(s.substr(0, 2), m) || !ReadInt(s.substr(2, 2), d) || !ReadInt(s.substr(4), y))
      return std::nullopt;
    yearDigits = s.size() - 4;
  }
  if (yearDigits == 2)
    y += y < 50 ? 2000 : 1900;
  else if (y < 1801)
    return std::nullopt;
  if (m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
  return host::DayNumber(y, m, d);
}

std::string FormatValue(const Picture& pic, const Var& v) {
  switch (pic.kind) {
    case Picture::Kind::None:
      return v.kind() == Var::Kind::Text ? Fit(v.text(), v.capacity()) : v.text();
    case Picture::Kind::Text:
      return Fit(v.text(), pic.width);
    case Picture::Kind::Number: {
      std::optional<std::int64_t> scaled;
      if (v.isNumber()) {
        std::int64_t x = v.value();
        int dv = v.decimals();
        if (dv > pic.decimals) {  // round half away from zero
          std::int64_t p = Pow10(dv - pic.decimals);
          x = (x >= 0 ? x + p / 2 : x - p / 2) / p;
        } else {
          x *= Pow10(pic.decimals - dv);
        }
        scaled = x;
      } else if (v.isText()) {
        Picture wide = pic;
        wide.width = 30;
        scaled = ParseNumber(wide, v.text());
        if (!scaled) {
          std::string t = v.text();
          if (static_cast<int>(t.size()) > pic.width) t.resize(static_cast<std::size_t>(pic.width));
          return std::string(static_cast<std::size_t>(pic.width) - t.size(), ' ') + t;
        }
      } else {
        scaled = 0;
      }
      auto s = FormatNumber(pic, *scaled);
      return s ? *s : std::string(static_cast<std::size_t>(pic.width), '*');
    }
    case Picture::Kind::Date:
      if (v.isNumber()) return FormatDayNumber(static_cast<std::int32_t>(v.value()));
      return Fit(v.text(), 8);
  }
  return {};
}

bool ParseValue(const Picture& pic, std::string_view text, const Var& v) {
  switch (pic.kind) {
    case Picture::Kind::None:
    case Picture::Kind::Text:
      return v.setText(text);
    case Picture::Kind::Number: {
      auto x = ParseNumber(pic, text);
      if (!x) return false;
      if (v.isText()) return v.setText(text::Trim(*FormatNumber(pic, *x)));
      return v.setValue(*x, pic.decimals);
    }
    case Picture::Kind::Date: {
      auto d = ParseDate(text);
      if (!d) return false;
      if (v.isText()) return v.setText(*d == 0 ? std::string() : FormatDayNumber(*d));
      return v.setValue(*d, 0);
    }
  }
  return false;
}

}  // namespace skelmar::screen
