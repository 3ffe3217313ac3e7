// The service code form: adds, changes and deletes one service of SERLIST (a
// description and a unique code of up to five characters) by FormAction 1, 2
// or 3, on the form cycle of the record forms.
//
// A code that another service already has (compared without regard to case;
// a blank code is never a duplicate) raises the hot-key event
// "DUP_SER:SABVR" + FormAction, and when no handler takes it the form chirps,
// shows "Creates Duplicate Entry" in its title line and puts the cursor back
// on the code. Changing or deleting a service touches no frequency entry:
// entries that carry its code keep it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

// action: copied into FormAction first when given (no caller passes it).
// On return FormAction is 0 when the record was written, unchanged otherwise.
void ADDSERVICE(std::optional<std::int16_t> action = std::nullopt);

// The form's window (11 x 40, no fixed position) and its click regions.
const screen::ScreenDef& AddServiceScreen();
HitMap AddServiceHitMap();

}  // namespace skelmar
