// The filter prompts of the "Selected" reports. Each asks for one value in a
// small window (Help, Ok and Cancel buttons), shows the value entered the last
// time it was used in this run, and on Ok leaves it in the frequency record
// buffer: GETSTATE in SCA.STATE (upper case), GETSERVICE the code of the
// service whose description was entered in SCA.SERVABVR (an unknown
// description brings up the service list to choose from), GETFREQ in
// SCA.FREQ. Cancel leaves the record buffer as it was; DialogCancelled tells
// which way the prompt ended (0 after Ok). The first character typed
// replaces the value kept from the last use; an arrow key, Home or End
// first keeps it for editing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/fixed.h"
#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void GETSTATE();
void GETSERVICE();
void GETFREQ();

enum class FilterPrompt { State, Service, Frequency };
const screen::ScreenDef& FilterPromptScreen(FilterPrompt prompt);
HitMap FilterPromptHitMap(FilterPrompt prompt);

// A value from outside the prompts (the command line's filter), taken as the
// prompt's entry field takes what is typed into it, so that a report filtered
// either way prints the same bytes: the state (code page 437 text) in the
// field's case and justification, at most as wide as its picture; nullopt
// when the field could not hold it.
std::optional<std::string> StateAsTyped(std::string_view text);
// Whether the frequency prompt's field holds the frequency (MHz x 10 000).
bool FrequencyFitsPrompt(std::int64_t units);

// The prompts' own values, kept for the run (blank and 0 at start).
struct FilterPromptValues {
  FixedString<2> state;
  FixedString<20> serviceText;
  FixedString<5> serviceCode;
  Decimal frequency;
};
FilterPromptValues& FilterValues();
void ResetFilterPrompts();

}  // namespace skelmar
