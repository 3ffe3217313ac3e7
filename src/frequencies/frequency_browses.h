// The five frequency browses: the frequency list in name, bank and channel,
// state, service and frequency order.
//
// Each is the browse engine over one key of SCANDATA with the locator ("Jump
// to" on the bottom line), tagging and the commands of the menu bar: Add (Ins,
// the Add word; keypad * starts the new entry as a copy of the highlighted
// one), Change (Enter, Ctrl-Enter, the Change word) and Delete (Del, the
// Delete word) through the frequency form, over every tagged entry when some
// are tagged; the order words switch to another order (tags are kept);
// Reports and Utilities open their pull-downs. The main loop runs the browse
// that ViewOrder names. A browse returns with ViewOrder 1..5 when the user
// asked for an order (OrderSwitched is then 1), and with ViewOrder 0 on every
// other way out (Ctrl-Esc, Cancel, Esc in the empty-list window), which ends
// the program.
#pragma once

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void NAMELIST();     // ViewOrder 1, SCA.BY_NAME
void BANKNAME();     // ViewOrder 2, SCA.BY_BANK (entries with bank 0 left out)
void STATELIST();    // ViewOrder 3, SCA.BY_STATE
void SERVICELIST();  // ViewOrder 4, SCA.BY_SERVICE
void FREQLIST();     // ViewOrder 5, SCA.BY_FREQ

// The screen of the browse of an order (1..5) and the click regions of all
// five.
const screen::ScreenDef& FrequencyBrowseScreen(int viewOrder);
const HitMap& FrequencyBrowseHitMap();

// The record form that Add, Change and Delete call: ADDBANK unless another is
// put in its place (a stand-in for tests and benchmarks); nullptr: ADDBANK.
using FrequencyForm = void (*)();
void SetFrequencyForm(FrequencyForm form);

}  // namespace skelmar
