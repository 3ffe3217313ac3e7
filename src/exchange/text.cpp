#include "exchange/text.h"

#include <cstdio>

#include "platform/text/cp437.h"

namespace skelmar::exchange {

namespace {

// Decodes one UTF-8 character at text[i]; its length in *len, or 0 when the
// bytes are not UTF-8.
char32_t DecodeUtf8(std::string_view text, std::size_t i, std::size_t* len) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  unsigned char c = b(0);
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  *len = 0;
  if (n == 0 || i + n > text.size()) return 0;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *len = n;
  return cp;
}

}  // namespace

bool Utf8ToCp437(std::string_view text, std::string& out, std::size_t* badAt, std::string* why) {
  out.clear();
  for (std::size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    std::size_t len = 0;
    char32_t cp = DecodeUtf8(text, i, &len);
    if (len == 0) {
      *badAt = i;
      *why = "bytes that are not UTF-8";
      return false;
    }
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
  while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  for (char c : bytes) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) return text::Cp437ToUtf8(bytes);
  }
  return std::string(bytes);
}

std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 60;  // characters
  std::string out = "\"";
  std::size_t chars = 0, i = 0;
  for (; i < text.size() && chars < kShown; ++chars) {
    std::size_t len = 0;
    char32_t cp = DecodeUtf8(text, i, &len);
    char code[16];
    if (len == 0) {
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

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

FreqParse ParseFrequency(std::string_view text, std::int64_t* units) {
  std::string_view t = Trim(text);
  *units = 0;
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
  if (frac.size() > 4) return FreqParse::FifthDecimal;
  if (whole.size() > 5) return FreqParse::TooLarge;
  std::int64_t u = 0;
  for (char c : whole) u = u * 10 + (c - '0');
  for (std::size_t i = 0; i < 4; ++i) u = u * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  *units = neg ? -u : u;
  return FreqParse::Ok;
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
  }
  return {};
}

std::string FormatFrequency(std::int64_t units) {
  bool neg = units < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", neg ? "-" : "",
                static_cast<unsigned long long>(a / 10000),
                static_cast<unsigned long long>(a % 10000));
  return buf;
}

bool ParseSmall(std::string_view text, int max, int* value) {
  std::string_view t = Trim(text);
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

std::string Folded(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace skelmar::exchange
