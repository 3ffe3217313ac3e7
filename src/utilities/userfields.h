// The user field labels: the labels of the two free fields of every frequency
// entry (DEF.USER1, DEF.USER2 in DEFAULTS record 1), on the form cycle of the
// record forms. The labels are stored as typed, without leading blanks; the
// frequency form and the bank reports read them afresh each time.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

// action: copied into FormAction first when given (no caller passes it; the
// Utilities menu calls it with FormAction 0). On return FormAction is 0.
void USERFIELDS(std::optional<std::int16_t> action = std::nullopt);

// The form's window (12 x 51 at row 10, column 16) and its click regions.
const screen::ScreenDef& UserFieldsScreen();
HitMap UserFieldsHitMap();

}  // namespace skelmar
