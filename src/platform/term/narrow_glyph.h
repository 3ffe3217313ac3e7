// Code page 437 on a terminal whose locale is not UTF-8.
#pragma once

#include <cstdint>

namespace skelmar::term {

// How a byte is drawn on a terminal whose locale is not UTF-8: a character
// of the terminal's line-drawing set (ncurses' ACS letter: 'q' a horizontal
// line, 'l' an upper left corner ...) or a plain ASCII look-alike. Double
// lines become single ones, shades a checkerboard, blocks a solid block,
// accented letters their base letter.
struct NarrowGlyph {
  char ch;
  bool lineDrawing;  // ch is an ACS letter (drawn with A_ALTCHARSET)
};
NarrowGlyph Cp437ToNarrow(std::uint8_t byte);

}  // namespace skelmar::term
