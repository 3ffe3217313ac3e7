#include "platform/files/stored_text.h"

#include <cstdint>
#include <cstring>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace skelmar::files {

namespace {

// The UTF-8 form of each byte 80h-FFh: up to three bytes and their count.
struct Encodings {
  char bytes[128][3];
  std::uint8_t size[128];
  Encodings() {
    for (int b = 0x80; b < 0x100; ++b) {
      std::string u;
      text::AppendUtf8(u, text::Cp437ToUnicode(static_cast<std::uint8_t>(b)));
      size[b - 0x80] = static_cast<std::uint8_t>(u.size());
      std::memcpy(bytes[b - 0x80], u.data(), u.size());
    }
  }
};

const Encodings& Table() {
  static const Encodings e;
  return e;
}

// The byte a decoded code point is read back as.
char ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  int b = text::UnicodeToCp437(cp);
  return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

bool NeedsConversion(const char* p, int n) {
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return true;
  return false;
}

void AppendStoredText(const char* p, int n, std::string& out) {
  const Encodings& e = Table();
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      out.append(e.bytes[c - 0x80], e.size[c - 0x80]);
  }
}

void ReadStoredText(const unsigned char* t, int n, char* dest, int width) {
  int out = 0, i = 0;
  while (i < n && out < width) {
    unsigned char c = t[i];
    if (c < 0x80) {
      dest[out++] = static_cast<char>(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    char32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    bool ok = len > 1 && i + len <= n;
    for (int k = 1; ok && k < len; ++k) {
      if ((t[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (t[i + k] & 0x3F);
    }
    dest[out++] = ok ? ByteOf(cp) : '?';
    i += ok ? len : 1;
  }
  if (out < width) std::memset(dest + out, ' ', static_cast<std::size_t>(width - out));
}

}  // namespace skelmar::files
