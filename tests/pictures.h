// Pictures for tests that show what the user sees: a rectangle of the
// virtual screen as text, with an optional colour map, and a report page as
// text with its control bytes made visible.
//
// Both are written in one framed form, one line of the picture a line of the
// literal, so a raw string can be indented with the test:
//
//   EXPECT_TRUE(ScreenShows(shown(), {5, 20, 2, 12}, R"(
//       |Service.....|
//       |Code........|   // a comment after the frame is ignored
//   )"));
//
// - Everything before the first '|' of a line is indentation; the text runs
//   to the last '|' of the line. Lines with no '|' are skipped.
//   After the closing bar, " x<N>" repeats the line N times ("|| x48":
//   48 empty lines) and "//" starts a comment.
// - A screen line holds exactly the rectangle's columns, each cell's code
//   page 437 byte as its UTF-8 glyph (0xCD is "═"), but the no-break space
//   0xFF as "⍽" so that it cannot pass for a blank (a cell off the screen
//   is "⍰").
// - A colour map has the picture's shape; each cell is a letter of the
//   legend given with it ({{'w', 0x1F}, {'R', 0x4F}}), or '*' for any colour.
// - A page line is the bytes between two LFs: bytes 0x20..0x7E as they are,
//   0x80..0xFF as their code page 437 glyphs (0xFF "⍽"), every control byte as its
//   Unicode control picture: CR "␍", FF "␌", ESC "␛", 0x0F "␏", 0x12 "␒"
//   (U+2400 + the byte; DEL is "␡"). The last line of the form is what
//   follows the last LF ("||" when the bytes end with one).
//
// On a mismatch the message shows the expected and the actual picture, the
// rows that differ marked '>', in the same form (ready to paste).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/virtual_screen.h"

namespace skelmar::testing {

// A rectangle of the screen, in screen coordinates (from 1).
struct Area {
  int row = 1, col = 1, rows = screen::kRows, cols = screen::kCols;
};

// Hue letters and the attributes they stand for.
using Legend = std::vector<std::pair<char, int>>;

// The area's text / colour map in the framed form (each line "|...|\n").
std::string ScreenPicture(const screen::VirtualScreen& vs, Area area);
std::string HueMap(const screen::VirtualScreen& vs, Area area, const Legend& legend);

// The area shows the picture / the colour map.
::testing::AssertionResult ScreenShows(const screen::VirtualScreen& vs, Area area,
                                       std::string_view picture);
::testing::AssertionResult ScreenHues(const screen::VirtualScreen& vs, Area area,
                                      std::string_view map, const Legend& legend);

// Report bytes in the page form, and the page form back to bytes.
std::string PageForm(std::string_view bytes);
std::string PageBytes(std::string_view form);

// The bytes are the page the form describes.
::testing::AssertionResult PageIs(std::string_view bytes, std::string_view form);

}  // namespace skelmar::testing
