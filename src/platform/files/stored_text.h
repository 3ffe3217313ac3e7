// Text of the record buffers as the data files store it.
//
// The record buffers hold code page 437 bytes; the files hold UTF-8, so every
// SQLite tool reads them. Bytes 20h-7Eh are ASCII either way; bytes 80h-FFh
// become the Unicode characters of their code page 437 glyphs ("é" is 82h in
// a buffer, U+00E9 in a file); bytes 00h-1Fh and 7Fh stay the control
// characters they are (a printer's Esc is stored as Esc), not their screen
// glyphs. Reading back gives the same bytes; a character another tool stored
// that code page 437 lacks is read as "?".
#pragma once

#include <string>

namespace skelmar::files {

// True when the n bytes need conversion (some byte is 80h or above).
bool NeedsConversion(const char* p, int n);

// Appends the UTF-8 form of n code page 437 bytes to out.
void AppendStoredText(const char* p, int n, std::string& out);

// Decodes n bytes of stored UTF-8 into at most width code page 437 bytes at
// dest and pads the rest with blanks.
void ReadStoredText(const unsigned char* t, int n, char* dest, int width);

// The sort bytes of a string field, as its key compares them: the field's
// width bytes of code page 437 with a-z taken as A-Z and every other byte as
// it is, compared byte by byte (memcmp), trailing blanks included. A field
// is padded with blanks, so a text sorts before every longer text that
// begins with it unless the byte after it is below the blank.
void SortBytes(const char* p, int width, char* out);

}  // namespace skelmar::files
