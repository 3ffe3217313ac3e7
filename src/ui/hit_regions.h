// Click regions read off a screen definition, so that a window's hit map
// names the items it covers instead of repeating where they stand. Each
// gives window coordinates, as the hit map holds them; an item the
// definition does not have gives an empty region (0 x 0).
#pragma once

#include <string_view>

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

// Field n's cells: a text or number field as wide as its picture, a
// multi-line field its rows and columns.
HitRegion FieldRegion(const screen::ScreenDef& def, int field);

// Entry n of menu field `field`: its text without the trailing blanks.
HitRegion EntryRegion(const screen::ScreenDef& def, int field, int entry);

// Every entry of a menu field, in order.
HitMap MenuRegions(const screen::ScreenDef& def, int field);

// The cells where a text item of the window shows `text` as a word of its
// own (blanks or the item's ends either side), as a region of code `field`,
// `height` rows down.
HitRegion TextRegion(const screen::ScreenDef& def, std::string_view text, int field, int height = 1);

// A button: its caption, blanks included (a button with a shadow row is 2
// high); a word of the menu bar.
HitRegion ButtonRegion(const screen::ScreenDef& def, std::string_view caption, int height = 1);
HitRegion MenuBarRegion(const screen::ScreenDef& def, std::string_view word);

}  // namespace skelmar
