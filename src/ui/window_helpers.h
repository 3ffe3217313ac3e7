// Opening windows: OPENSCREEN, through which every window of the system is
// opened, and ADJUSTWINDOW, which moves a pull-down onto the screen.
#pragma once

#include "platform/screen/screen.h"
#include "ui/hit_map.h"

namespace skelmar {

// Option byte of OPENSCREEN.
namespace open_options {
// clang-format off
constexpr int kShadowColumn = 1;    // the window's last column is a shadow strip
constexpr int kShadowRow    = 2;    // the window's last row is a shadow strip
constexpr int kKeepRegions  = 32;   // an empty hit map keeps the regions beneath (SHADOW)
constexpr int kOkButton     = 64;   // an "Ok" button, the window's only click region
constexpr int kPullDown     = 128;  // a pull-down menu (its shadow is 00h)
// clang-format on
}  // namespace open_options

// Opens the window of def: clears the form-state block, sets the colour
// scheme's shadow colour from the layer's settings, hides the cursor, opens
// the window through the screen service, adds the Ok button for option 64
// (replacing the hit map by its one region), and hands the hit map with the
// option byte and the window's place to SHADOW. The window closes when the
// returned handle goes (the caller's scope ends).
//
// The Ok button: row r = rows - (options & 2) - 1, column
// c = (columns - (options & 1)) / 2 - 3 rounded to the nearest whole number,
// halves up; "   Ok   " at window row r, column c in the current colour, and
// the hit map becomes the single region (r, c, 96, 0, 1, 8).
[[nodiscard]] screen::Window OPENSCREEN(const screen::ScreenDef& def, int options, HitMap& hitMap);

// Where the Ok button of a window of rows x cols stands (window row, column).
struct OkButtonPlace {
  int row, col;
};
OkButtonPlace OkButtonAt(int rows, int cols, int options);

// Moves MenuRow / MenuCol so that a window of def's size fits on the screen:
// MenuRow + rows >= 25 gives MenuRow 26 - rows; MenuCol + cols >= 80 gives
// MenuCol 81 - cols. Hides the cursor.
void ADJUSTWINDOW(const screen::ScreenDef& def);

}  // namespace skelmar
