// UTF-8 text in and out of code page 437, read strictly. The one decoder of
// the program: stored fields, imported files, help text, and the keys (which
// come as a stream and wait for the rest of a character that is `cut`).
//
// A character is taken only in its shortest form, never a surrogate
// (U+D800..U+DFFF) and never past U+10FFFF. Bytes that are not UTF-8 are
// taken as one bad run per maximal part of a character (a lead byte with the
// continuation bytes that could still follow it), so a character cut short
// counts once and the next character is read whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace skelmar::text {

struct Utf8Char {
  char32_t cp = 0;       // the code point; 0 when the bytes are not UTF-8
  std::size_t size = 0;  // bytes taken (at least 1 when any byte is left)
  bool ok = false;       // false: `size` bytes that are not UTF-8
  bool cut = false;      // not ok because the text ends inside the character
                         // (more bytes may still come from a stream)
};

// The character that starts at text[at] (at < text.size()).
Utf8Char DecodeUtf8(std::string_view text, std::size_t at);

// A code point as UTF-8 (nothing for a surrogate or a value past U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);


// UTF-8 as code page 437 bytes for the screen: a character code page 437 has
// becomes its byte (U+00E9 0x82, U+2550 0xCD), ASCII stays as it is; of the
// characters it lacks, the dashes, curly quotes and the multiplication sign
// become their ASCII look-alikes, any other, and a bad run of bytes, becomes
// `missing`.
std::string Utf8ToCp437Shown(std::string_view text, char missing = '?');

}  // namespace skelmar::text
