#include "platform/text/utf8.h"

#include "platform/text/cp437.h"

namespace skelmar::text {

namespace {

// A plain look-alike of a typographic character code page 437 lacks, or 0.
char LookAlike(char32_t cp) {
  switch (cp) {
    case U'\u00D7':  // multiplication sign
      return 'x';
    case U'\u2010':  // hyphen, dashes and the minus sign
    case U'\u2011':
    case U'\u2012':
    case U'\u2013':
    case U'\u2014':
    case U'\u2212':
      return '-';
    case U'\u2018':
    case U'\u2019':
      return '\'';
    case U'\u201C':
    case U'\u201D':
      return '"';
    default:
      return 0;
  }
}

}  // namespace

Utf8Char DecodeUtf8(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  // The length of the character and the range of its second byte, which
  // rules out overlong forms, surrogates and values past U+10FFFF.
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {0, 1, false};  // a continuation byte, C0, C1 or F5..FF
  }
  char32_t cp = lead & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    if (at + k >= text.size()) return {0, k, false, true};
    const unsigned char c = byte(k);
    if (c < low || c > high) return {0, k, false};
    cp = (cp << 6) | (c & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  return {cp, n, true};
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    if (cp >= 0xD800 && cp <= 0xDFFF) return;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Utf8ToCp437Shown(std::string_view text, char missing) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = DecodeUtf8(text, i);
    i += c.size;
    if (!c.ok) {
      out += missing;
    } else if (c.cp < 0x80) {
      out += static_cast<char>(c.cp);
    } else {
      const int b = UnicodeToCp437(c.cp);
      const char alike = b < 0 ? LookAlike(c.cp) : 0;
      out += b >= 0 ? static_cast<char>(b) : alike ? alike : missing;
    }
  }
  return out;
}

}  // namespace skelmar::text
