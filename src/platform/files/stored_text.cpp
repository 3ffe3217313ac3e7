#include "platform/files/stored_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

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
  const std::string_view stored(reinterpret_cast<const char*>(t), static_cast<std::size_t>(n));
  int out = 0;
  for (std::size_t i = 0; i < stored.size() && out < width;) {
    if (t[i] < 0x80) {
      dest[out++] = static_cast<char>(t[i++]);
      continue;
    }
    const text::Utf8Char c = text::DecodeUtf8(stored, i);
    dest[out++] = c.ok ? ByteOf(c.cp) : '?';
    i += c.size;
  }
  if (out < width) std::memset(dest + out, ' ', static_cast<std::size_t>(width - out));
}

void SortBytes(const char* p, int width, char* out) {
  for (int i = 0; i < width; ++i) {
    const char c = p[i];
    out[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

}  // namespace skelmar::files
