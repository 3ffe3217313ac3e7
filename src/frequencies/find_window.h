// Find and filter in the frequency browses.
//
// Ctrl-S in a frequency browse opens the find window: the text to find (30
// characters), where to look (every text field or one of them), a frequency
// range in MHz (either end may be blank) and "Only monitored". Enter (or Ok)
// applies it: the browse then shows only the matching entries, in its order,
// and every list command works on them (paging, Jump to, the orders, tag,
// tag all, Change, Delete); the reports keep using the whole list. A find
// that matches nothing says so in the window and leaves the list as it was.
// Esc in the window clears the filter; Cancel (Ctrl-Esc) leaves it as it was.
//
// The filter is the record numbers of the matching entries in the order of
// the browse's key (a KeyOrderList, released when the filter is cleared). An
// order switch keeps the filter and finds its entries in the new order; the
// program starts without one. An entry added or changed while a filter is on
// stays in view until the next find, whether or not it matches; a deleted
// one leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/key_order_list.h"
#include "platform/screen/definition.h"
#include "store/entry_match.h"
#include "ui/hit_map.h"

namespace skelmar {

// Whether a filter is on, and for which order (1..5) its list is built.
bool FilterOn();
// The filter's entries in the order of `viewOrder`: built again (by the
// same find) when it was built for another order; when none of its entries
// is in that order the filter ends. nullptr when no filter is on.
KeyOrderList* FilterFor(int viewOrder);
// The find the filter runs.
const EntryMatch& FilterMatch();
// Entries shown, and entries of the whole list in that order.
std::size_t FilterShown();
std::size_t FilterTotal();

// Applies `match` to the list in `viewOrder`; also keeps every record in
// `keep` (entries just added or changed). False, with nothing changed, when
// no entry matches.
bool ApplyFilter(const EntryMatch& match, int viewOrder,
                 const std::vector<std::uint32_t>& keep = {});
// Finds the filter's entries again after records were added or changed.
void RefreshFilter(int viewOrder, const std::vector<std::uint32_t>& keep);
// A deleted record leaves the filter; when nothing is left the filter ends.
void FilterDeleted(std::uint32_t recno);
// Ends the filter and gives its memory back.
void ClearFilter();

// The order bar's line: "Filter: 17 of 48 · Ctrl-S changes, Esc in the find
// window clears it" (the dot is code page 437 character 250) centred in 78
// columns, or blanks when no filter is on.
const std::string& FilterLine();
// The line's variable, shown by the browse screens on row 5.
FixedString<78>& FilterLineVar();

// The find window. Returns what the user did.
enum class FindResult { Applied, Cleared, Cancelled };
FindResult FindWindow(int viewOrder);

// The window (for tests and the help text).
const screen::ScreenDef& FindWindowScreen();
HitMap FindWindowHitMap();
// The message line of the window when a find matches nothing.
inline constexpr const char* kNoMatchText = "No entry matches: the list is as it was";

}  // namespace skelmar
