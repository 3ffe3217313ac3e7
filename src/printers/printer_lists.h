// The two printer lists over PRTCTL in name order (key PRT.PRNTNXD), both
// windowed lists with a scroll bar:
//  - PRTCONTROL, "Printer Controls": maintains the printers through the
//    printer form (Add, keypad * to copy, Change, Delete);
//  - CHOSEPRT, "Choose Printer": Enter on a printer copies its four control
//    sequences into the settings record (DEFAULTS record 1), from where the
//    reports take them; the list stays open. Add and Delete only chirp.
// The name of the chosen printer is not kept anywhere.
#pragma once

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void PRTCONTROL();
void CHOSEPRT();

// The windows (22 x 51) and their click regions.
const screen::ScreenDef& PrinterControlScreen();
HitMap PrinterControlHitMap();
const screen::ScreenDef& ChoosePrinterScreen();
HitMap ChoosePrinterHitMap();

}  // namespace skelmar
