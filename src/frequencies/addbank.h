// ADDBANK: the frequency form, the one place where frequency entries are
// added, changed and deleted.
//
// The caller sets FormAction (1 add, 2 change, 3 delete) and fills the
// SCANDATA buffer: blank or a template for an add, the record read for a
// change or a delete. The form edits the buffer and its memo in place and
// writes with ADD, PUT or DELETE. On return FormAction is 0 when the record
// was written and unchanged when the form was cancelled; LastKey holds the
// key that ended the last accept step (Ctrl-Esc or 4 when cancelled so).
//
// Checks of the form: Name and State are required; the frequency cannot be
// left forward at 0 (Ctrl-Enter in that field passes it); a service code
// that SERLIST does not hold (or F4 / the lookup event on the field) opens
// the service list to choose one; Space or a click flips "Monitored", which
// is stored as "X" or a blank. A delete goes straight to the question in the
// title line: Enter deletes, Esc keeps the record.
#pragma once

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void ADDBANK();

// The form's screen and click regions (for the tests).
const screen::ScreenDef& AddBankScreen();
const HitMap& AddBankHitMap();

}  // namespace skelmar
