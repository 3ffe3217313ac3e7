// ACCEPT_TEST: the accept step every input screen runs around one ACCEPT.
//
// Arms the special keys (Ctrl-Enter 280, Ctrl-Esc 279, 12, 3..6, 14), runs one
// ACCEPT, records the completed field and key in the shared variables
// (FieldBeforeAccept, LastField, LastKey, ItemBeforeAccept, InAccept,
// AcceptRedone, CommandWordUpper), follows the mouse layer's jumps between
// fields, and tells the caller what to do:
//   0  a field was completed: handle LastField and LastKey
//   1  leave the screen (cancel)
//   2  repeat the loop without handling anything (the mouse moved the cursor)
//
// `jump` is the pending jump target (0 for none), a variable of the calling
// screen that starts at 0; the accept step sets and clears it. The second and
// third parameters are passed by the lists and select nothing. `menuMode` 1 is
// for pull-down menus (ItemBeforeAccept := -1). LastKey is 0 when ACCEPT ended
// without taking a keystroke. Code 6 restarts the program at BAILOUT (throws).
// FormAction is never changed.
#pragma once

#include <cstdint>

#include "ui/hit_map.h"

namespace skelmar {

int ACCEPT_TEST(std::int16_t& jump, int = 0, int = 0, int menuMode = 0);

// The start of a dialog's turn round its accept step: every armed key
// disarmed, the window drawn, the mouse groups of the cursor's place set
// and the shared record of the last step cleared.
void DialogStepStart(const HitMap& hitMap);

// A dialog's answer to a command word (ACCEPT_TEST 0 with LastKey 12): the
// hot-key handlers decide, the field the word ended is edited again, and a
// word none of them handled chirps.
void DialogCommandWord();

}  // namespace skelmar
