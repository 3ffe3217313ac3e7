// The locator ("Jump to") of the frequency browses and the code lookup of the
// frequency form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/keyed_file.h"
#include "platform/screen/var.h"

namespace skelmar::browse {

// The locator display item on a browse's bottom line: a text display item of
// `width` columns, which is also the number of characters that can be typed.
// With a picture ("@n2", "@n9.4") the typed text is shown as a number in that
// picture (146 as "146.0000"); without one, as it was typed. The item's
// variable holds what is shown, so displaying the screen again keeps it.
struct LocatorDisplay {
  int row = 0, col = 0;      // window position of the item
  int width = 0;             // columns, and characters that can be typed
  std::string_view picture;  // "" for a text display
  screen::Var var;           // the item's variable (text)
};

// How long typing must pause before the locator searches: more than this many
// hundredths of a second.
constexpr int kLocatorPauseCs = 35;

// LOCATOR: the incremental search, called each time the list field completes
// and, with LocatorReset set, when field 2 completes (which empties the
// text). count is the browse's count of characters typed; keyField the first
// component of the browse's key in the record buffer. Returns 1 when it has
// positioned the file (target is the found record, the file stands five
// records before it): the browse empties its page table and fills it forward.
int LOCATOR(std::int32_t& count, const LocatorDisplay& display, int listField,
            files::KeyedFile& file, const files::Key& key, std::uint32_t& target,
            const screen::Var& keyField);

// Empties the locator text, the count and the display item (a key other than
// a character or Backspace on the list, also one the list handles within its
// page). Nothing is drawn when they are empty already.
void LocatorEmpty(std::int32_t& count, const LocatorDisplay& display);

// Whether a key on the list carries on the locator's typing (a character from
// 32 to 254, or Backspace); every other key empties the text.
bool LocatorTyping(int key);

// The locator text (what has been typed since the last reset).
const std::string& LocatorText();

// Stores typed text into a key field. A number field takes the longest start
// of the text that is a number it can hold ("1A" gives 1, "12345678" in a
// DECIMAL(5,4) gives 12345); no such start gives 0.
void StoreKeyText(const screen::Var& field, std::string_view text);

// LOOKUP: reads the record whose unique key keyField equals code and puts its
// shownField into display; when there is none (or the code is blank) both
// display and shownField are emptied.
void LOOKUP(const screen::Var& display, const screen::Var& shownField, const screen::Var& keyField,
            const screen::Var& code, files::KeyedFile& file, const files::Key& key);

}  // namespace skelmar::browse
