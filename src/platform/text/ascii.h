// Blanks and letter case in fields, words and lines, by the ASCII rules the
// record data keeps.
//
// A field is a fixed width of code page 437 bytes padded with blanks, so the
// blank (20h) is its only padding: a tab or a carriage return in a field is
// data (each byte has a glyph) and is kept by Trim, TrimLeft and TrimRight.
// Only TrimLine, for the lines of a text file written by hand, takes tabs
// and carriage returns as layout too. The trims give a view into s: the
// text must outlive it.
//
// Letter case is folded as the keys compare: a-z taken as A-Z and nothing
// else. The bytes 80h-FFh are code page 437 (0x81 is ü, 0x9A Ü) and are never
// folded, whatever the host's locale says of them.
#pragma once

#include <string>
#include <string_view>

namespace skelmar::text {

// Without its blanks at both ends: a field's value, a typed word.
std::string_view Trim(std::string_view s);
// Without its leading blanks: a command word as typed (LEFT).
std::string_view TrimLeft(std::string_view s);
// Without its trailing blanks: a field without its padding (TRIM).
std::string_view TrimRight(std::string_view s);
// Without blanks, tabs and carriage returns at both ends: a line of a text
// file (a help file), whose indenting may be tabs and whose lines may end in
// CR LF.
std::string_view TrimLine(std::string_view s);

// True when s holds nothing but blanks (or nothing).
bool IsBlank(std::string_view s);

// a-z as A-Z (UPPER).
constexpr char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string UpperAscii(std::string_view s);
// The same text when a-z are taken as A-Z (the keys' rule; trailing blanks
// count, so trim first when padding should not).
bool SameFolded(std::string_view a, std::string_view b);

}  // namespace skelmar::text
