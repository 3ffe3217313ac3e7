// Code page 437: the character set of the screen and of the record data.
//
// Every one of the 256 bytes has a visible glyph, the control range included
// (0x01 is a smiling face, 0x1A a right arrow, 0x7F a house). The terminal is
// always sent the glyph, never the byte, so no byte of record data can reach a
// terminal as a control character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skelmar::text {

// The Unicode code point shown for a byte. 0x00 shows as a space; no byte maps
// to a C0 or C1 control code point.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte whose glyph is this code point, or -1 when code page 437 has none.
// Besides the glyphs themselves a few look-alikes are accepted (Greek beta for
// 0xE1, micro and Greek mu for 0xE6, the ohm sign for 0xEA). U+0000 gives -1;
// a space gives 0x20, never 0x00.
int UnicodeToCp437(char32_t cp);

// A string of code page 437 bytes as UTF-8 glyphs.
std::string Cp437ToUtf8(std::string_view bytes);

// What becomes of the control bytes when code page 437 is appended as UTF-8.
enum class Controls {
  kGlyphs,     // every byte as its glyph
  kLinuxText,  // line feed, form feed and tab stay; a carriage return goes
               // (a Linux line ends with a line feed alone); the rest as glyphs
};

// Appends code page 437 bytes to out as UTF-8.
void AppendCp437AsUtf8(std::string& out, std::string_view bytes,
                       Controls controls = Controls::kGlyphs);

}  // namespace skelmar::text
