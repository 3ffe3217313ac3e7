// The printer form: adds, changes and deletes one printer of PRTCTL (a name
// and four control sequences) by FormAction 1, 2 or 3, on the form cycle of
// the record forms. It has no required fields and no checks of its own.
//
// A control sequence is stored as the characters themselves, padded with
// spaces: Esc as byte 27 and so on. The screen service types a character by
// its code with Ctrl-V and up to three digits (Ctrl-V 2 7 for Esc); leading
// blanks are removed when a field is completed, so a sequence cannot begin
// with a space.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

// action: copied into FormAction first when given (no caller passes it).
// On return FormAction is 0 when the record was written, unchanged otherwise.
void ADDPRINTER(std::optional<std::int16_t> action = std::nullopt);

// The form's window (17 x 69, no fixed position) and its click regions.
const screen::ScreenDef& AddPrinterScreen();
HitMap AddPrinterHitMap();

}  // namespace skelmar
