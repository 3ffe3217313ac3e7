// The Utilities menu: the pull-down of "Utilities" on the menu bar of the
// frequency browses, leading to the service code list, the user field labels,
// the printer choice and the printer control codes. It opens at MenuRow,
// MenuCol (moved onto the screen when it would not fit), starts with its bar
// on the entry chosen last time in this run, and closes before the chosen
// entry's procedure runs. Left and Right open the neighbouring pull-down.
#pragma once

#include "platform/screen/definition.h"
#include "ui/menus.h"

namespace skelmar {

void UTILMENU();

// The menu's window (7 x 24, black on light grey) and its click regions.
const screen::ScreenDef& UtilMenuScreen();
HitMap UtilMenuHitMap();

// The entry chosen last (0: none yet in this run), and its reset for a fresh
// run (tests).
int UtilMenuRemembered();
void ResetUtilMenu();

}  // namespace skelmar
