// The Utilities menu: the pull-down of "Utilities" on the menu bar of the
// frequency browses, leading to the service code list, the user field labels,
// the printer choice and the printer control codes, then the check of the
// list, the setting of the tagged entries and the scanner. It opens at MenuRow,
// MenuCol (moved onto the screen when it would not fit), starts with its bar
// on the entry chosen last time in this run, and closes before the chosen
// entry's procedure runs. Left and Right open the neighbouring pull-down.
#pragma once

#include <functional>

#include "platform/screen/definition.h"
#include "ui/menus.h"

namespace skelmar {

// The entries after the first four live in the folders above this one: the
// frequency browses hand them in ("Check list", "Set Tagged", and "Scanner",
// a pull-down of its own, which opens below the entry: MenuRow and MenuCol
// are set there before it runs). An entry without its procedure does
// nothing.
struct UtilMenuMore {
  std::function<void()> checkList;
  std::function<void()> setTagged;
  std::function<void()> scanner;
};
void RunUtilMenu(const UtilMenuMore& more);
void UTILMENU();  // the menu without them

// The menu's window (10 x 24, black on light grey) and its click regions.
const screen::ScreenDef& UtilMenuScreen();
HitMap UtilMenuHitMap();

// The entry chosen last (0: none yet in this run), and its reset for a fresh
// run (tests).
int UtilMenuRemembered();
void ResetUtilMenu();

}  // namespace skelmar
