#include "exchange/text.h"

#include <cstdio>

#include "platform/text/ascii.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace skelmar::exchange {

bool Utf8ToCp437(std::string_view text, std::string& out, std::size_t* badAt, std::string* why) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    // A run of printable ASCII, the same bytes in code page 437, at once.
    std::size_t run = i;
    while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
           static_cast<unsigned char>(text[run]) < 0x7F)
      ++run;
    if (run > i) {
      out.append(text.data() + i, run - i);
      i = run;
      continue;
    }
    const text::Utf8Char d = text::DecodeUtf8(text, i);
    if (!d.ok) {
      *badAt = i;
      *why = "bytes that are not UTF-8";
      return false;
    }
    const char32_t cp = d.cp;
    const std::size_t len = d.size;
    int byte = text::UnicodeToCp437(cp);
    if (byte < 0) {
      *badAt = i;
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0))
        *why = std::string("the control character ") + code + ", which code page 437 lacks";
      else
        *why = "the character \"" + std::string(text.substr(i, len)) + "\" (" + code +
               "), which code page 437 lacks";
      return false;
    }
    out.push_back(static_cast<char>(byte));
    i += len;
  }
  return true;
}

std::string Cp437ToUtf8Trimmed(std::string_view bytes) {
  bytes = text::TrimRight(bytes);
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return text::Cp437ToUtf8(bytes);
  }
  return std::string(bytes);
}

std::string_view Cp437ToUtf8Trimmed(std::string_view bytes, std::string* scratch) {
  bytes = text::TrimRight(bytes);
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) {
      *scratch = text::Cp437ToUtf8(bytes);
      return *scratch;
    }
  }
  return bytes;
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 60;  // characters
  // Printable ASCII as it is, at once.
  if (text.size() <= kShown) {
    bool plain = true;
    for (char c : text) plain &= c >= 0x20 && c < 0x7F;
    if (plain) {
      std::string out;
      out.reserve(text.size() + 2);
      out.append(1, '"').append(text).append(1, '"');
      return out;
    }
  }
  std::string out = "\"";
  std::size_t chars = 0, i = 0;
  for (; i < text.size() && chars < kShown; ++chars) {
    const text::Utf8Char d = text::DecodeUtf8(text, i);
    const char32_t cp = d.cp;
    const std::size_t len = d.size;
    char code[16];
    if (!d.ok) {
      std::snprintf(code, sizeof code, "<0x%02X>", static_cast<unsigned char>(text[i]));
      out += code;
      ++i;
      continue;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) {
      std::snprintf(code, sizeof code, "<U+%04X>", static_cast<unsigned>(cp));
      out += code;
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  out += '"';
  if (i < text.size()) out += "...";
  return out;
}

FreqParse ParseFrequencyHz(std::string_view text, std::int64_t* hz) {
  std::string_view t = text::Trim(text);
  *hz = 0;
  if (t.empty()) return FreqParse::Ok;
  bool neg = false;
  if (t.front() == '-' || t.front() == '+') {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  std::size_t point = t.find('.');
  std::string_view whole = t.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  if (whole.empty() && frac.empty()) return FreqParse::NotANumber;
  for (std::string_view part : {whole, frac})
    for (char c : part)
      if (c < '0' || c > '9') return FreqParse::NotANumber;
  while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
  while (!frac.empty() && frac.back() == '0') frac.remove_suffix(1);
  if (whole.size() > 5) return FreqParse::TooLarge;
  if (frac.size() > 6) return FreqParse::FinerThanHertz;
  std::int64_t v = 0;
  for (char c : whole) v = v * 10 + (c - '0');
  for (std::size_t i = 0; i < 6; ++i) v = v * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  *hz = neg ? -v : v;
  return FreqParse::Ok;
}

FreqParse ParseFrequency(std::string_view text, std::int64_t* units) {
  std::int64_t hz = 0;
  *units = 0;
  FreqParse r = ParseFrequencyHz(text, &hz);
  if (r == FreqParse::FinerThanHertz || (r == FreqParse::Ok && hz % 100 != 0))
    return FreqParse::FifthDecimal;
  if (r == FreqParse::Ok) *units = hz / 100;
  return r;
}

std::string FrequencyProblem(FreqParse result, std::string_view text) {
  std::string quoted = Quoted(text);
  switch (result) {
    case FreqParse::Ok:
      return {};
    case FreqParse::NotANumber:
      return quoted + " is not a frequency";
    case FreqParse::FifthDecimal:
      return quoted + " needs more than four decimals; the frequency field keeps four";
    case FreqParse::TooLarge:
      return quoted + " is larger than the frequency field holds (99999.9999)";
    case FreqParse::FinerThanHertz:
      return quoted + " needs more than six decimals; a frequency is kept to the hertz";
  }
  return {};
}

std::int64_t RoundedUnits(std::int64_t hz) { return hz < 0 ? -((50 - hz) / 100) : (hz + 50) / 100; }

std::string FormatFrequency(std::int64_t units) {
  bool neg = units < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  // "%s%llu.%04llu" written digit by digit: this is every row of an export.
  char buf[32];
  char* p = buf + sizeof buf;
  std::uint64_t fraction = a % 10000, whole = a / 10000;
  for (int i = 0; i < 4; ++i, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
  *--p = '.';
  do {
    *--p = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole > 0);
  if (neg) *--p = '-';
  return std::string(p, static_cast<std::size_t>(buf + sizeof buf - p));
}

std::string FormatMegahertz(std::int64_t hz, int decimals) {
  bool neg = hz < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-hz) : static_cast<std::uint64_t>(hz);
  // "%s%llu.%06llu" written digit by digit, as FormatFrequency: an export
  // writes one for every row.
  char buf[40];
  char* p = buf + sizeof buf;
  std::uint64_t part = a % 1000000;
  for (int i = 0; i < 6; ++i, part /= 10) *--p = static_cast<char>('0' + part % 10);
  *--p = '.';
  part = a / 1000000;
  do *--p = static_cast<char>('0' + part % 10);
  while ((part /= 10) != 0);
  if (neg) *--p = '-';
  std::string s(p, static_cast<std::size_t>(buf + sizeof buf - p));
  const std::size_t keep = s.size() - 6 + static_cast<std::size_t>(decimals < 0 ? 0 : decimals);
  while (s.size() > keep && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

bool ParseSmall(std::string_view text, int max, int* value) {
  std::string_view t = text::Trim(text);
  *value = 0;
  if (t.empty()) return true;
  if (t.size() > 6) return false;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

}  // namespace skelmar::exchange
