// The menu machinery every pull-down and form shares: hot letters
// (HILIGHTMENU), the remembered entry (PERSISTMENU), the chosen entry kept
// marked (REHILIGHT), check boxes (INITTOGGLE, ASSIGNMENU), and the pull-down
// procedure written once (RunPullDown).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/screen.h"
#include "ui/hit_map.h"

namespace skelmar {

// A hot-letter list: one (row, column) byte pair per entry, relative to the
// window, pointing at the entry's hot letter (up to 16 pairs).
std::string HotLetterList(std::initializer_list<std::pair<int, int>> cells);

// With a list: remember it (and, with a window, the window's origin); paint
// nothing. An empty list clears it.
void HILIGHTMENU(std::string_view list);
void HILIGHTMENU(std::string_view list, const screen::Window& window);
// Without a list: paint the remembered hot letters in HotLetterHue (keeping
// each cell's background and remembering its foreground), then reset the
// current colour to the window's.
void HILIGHTMENU();
// With only the restore flag: paint them in the foreground they had before.
struct RestoreHotLetters {};
inline constexpr RestoreHotLetters kRestoreHotLetters{};
void HILIGHTMENU(RestoreHotLetters);
// The remembered list (for tests).
const std::string& HotLettersRemembered();

// When the field ACCEPT edits next is menuField and the remembered entry is
// 1..regions: CommandWord := the screen text at the entry's region, cut to the
// region's width; the menu then starts with its bar on that entry.
void PERSISTMENU(const HitMap& hitMap, const screen::Window& window, int menuField, int remembered);

// When ClickedItem is 1..regions: paint the entry's region in fore/back, and
// MenuRow/MenuCol := one row below and one column right of its first cell.
void REHILIGHT(const HitMap& hitMap, const screen::Window& window, int fore, int back);

// Marks the check boxes of the window: a region with entry 1 that is the last
// one, or whose next region does not have entry 2 (fields 1 to 32).
void INITTOGGLE(const HitMap& hitMap);
bool IsCheckBox(int field);

// Keeps check box or clicked menu field n and its variable in step (after
// every accept step): a check box takes the variable on a fresh start (field 1
// completed), flips on Space or a click and selects itself again, and gives
// its state to the variable; a menu field clicked with the mouse takes the
// clicked entry's text (CommandWord) and is displayed.
void ASSIGNMENU(int field, const screen::Var& variable);

// A pull-down menu: its window, click regions (its entries), hot letters, and
// the procedures of its entries; `remembered` is the pull-down's own variable
// holding the entry chosen last (0 at start, kept for the whole run).
// `keepsWindow`: the window stays open, with the chosen entry marked
// (REHILIGHT 15, 0), while the entry's procedure runs (a second level opens
// beside it); otherwise it closes first.
struct PullDown {
  const screen::ScreenDef* def = nullptr;
  HitMap hitMap;
  std::string hotLetters;
  std::vector<std::function<void()>> entries;  // entry n runs entries[n - 1]
  std::int16_t* remembered = nullptr;
  bool keepsWindow = false;
  // Runs after the window opened (REPORTS reads DEFAULTS there); may be empty.
  std::function<void()> onOpen;
};

// The pull-down pattern: nothing when MenuRow is 0; otherwise fit and open the
// window at MenuRow/MenuCol (option byte 131), and loop on the menu field
// until an entry is chosen (its procedure runs), Esc / cancel, or Left/Right
// (PANMENU opens the neighbour, RefreshRequest := 1). The window's menu field
// is field 1 with CommandWord as its variable.
void RunPullDown(const PullDown& menu);

}  // namespace skelmar
