// The empty-list window: shown by a browse whose page is empty, it offers to
// add the first record.
#pragma once

#include "platform/screen/screen.h"
#include "ui/hit_map.h"

namespace skelmar::browse {

// The window's definition (11 x 27 at row 8, column 29, white on red).
const screen::ScreenDef& EmptyTableScreen();

// EMPTYTABLE: shows the window over the browse screen `browse`, whose hit map
// stays the set of click regions, and waits for one key or click.
//   0  add a record: Ins, the Add code, the command word "ADD" or a click on
//      the Add button; LastKey is then 9
//   1  a command word is waiting (LastKey 12, CommandWordUpper)
//   2  leave the browse: Esc, Ctrl-Esc or the Cancel code 4
// The Quit code 6 restarts the program at BAILOUT. Anything else chirps and
// the window is shown again.
int EMPTYTABLE(const screen::Window& browse, HitMap& hitMap);

}  // namespace skelmar::browse
