/*
 * Runs pull-down menus and supplies their parts: coloured hot letters, the preselected entry,
 * check boxes and the assignment of a picked entry to a variable. RunPullDown opens the window and
 * loops: it records the hot letters, preselects the remembered entry and waits in ACCEPT_TEST,
 * until an entry is chosen or the menu is left. The hot-letter list is shared by the HILIGHTMENU
 * overloads, so it must be recorded before it is painted or restored. INITTOGGLE must likewise
 * have marked the check boxes before ASSIGNMENU is called.
 */
#include "ui/menus.h"

#include <algorithm>

#include "platform/screen/keys.h"
#include "platform/screen/virtual_screen.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

// What HILIGHTMENU keeps between calls.
struct HotLetterState {
  std::string list;   // (row, column) byte pairs
  int originRow = 0;  // the window's row and column minus 1
  int originCol = 0;
  std::vector<int> savedFore;  // per pair: the foreground found when painted (-1: none)
};

HotLetterState& Hot() {
  static HotLetterState s;
  return s;
}

// Pairs in the list: trailing pairs whose row byte is a blank are padding
// (no window has a row 32), and an odd last byte is no pair.
int PairCount(const std::string& list) {
  int n = static_cast<int>(list.size()) / 2;
  while (n > 0 && list[static_cast<std::size_t>(2 * (n - 1))] == ' ') --n;
  return n;
}

// Changes only the foreground half of each cell's attribute, directly in the virtual screen.
// Restoring also resets the saved colour to -1, so a second restore in a row changes nothing.
void PaintHotLetters(bool restore) {
  HotLetterState& h = Hot();
  const int pairs = PairCount(h.list);
  h.savedFore.resize(static_cast<std::size_t>(pairs), -1);
  for (int i = 0; i < pairs; ++i) {
    // The origin is one less than the window's place because pairs count from 1: a window at row 5
    // with pair row 2 gives screen row 6. The unsigned cast keeps bytes above 127 from turning
    // negative.
    const int row =
        h.originRow + static_cast<std::uint8_t>(h.list[static_cast<std::size_t>(2 * i)]);
    const int col =
        h.originCol + static_cast<std::uint8_t>(h.list[static_cast<std::size_t>(2 * i + 1)]);
    if (!screen::VirtualScreen::inside(row, col)) continue;
    screen::Cell& cell = screen::Vs().at(row, col);
    const int back = cell.attr & 0xF0;
    int& saved = h.savedFore[static_cast<std::size_t>(i)];
    int fore;
    if (restore) {
      if (saved < 0) continue;  // never painted: nothing to put back
      fore = saved;
      saved = -1;
    } else {
      // A letter still painted from before keeps the colour it had then.
      if (saved < 0 || (cell.attr & 0x0F) != (HotLetterHue & 0x0F)) saved = cell.attr & 0x0F;
      fore = HotLetterHue & 0x0F;
    }
    cell.attr = static_cast<std::uint8_t>(back | fore);
  }
}

// Discards the saved colours with the old list, so letters painted from that list must be restored
// before another is recorded.
void Remember(std::string_view list) {
  HotLetterState& h = Hot();
  h.list.assign(list.begin(), list.end());
  h.savedFore.assign(static_cast<std::size_t>(PairCount(h.list)), -1);
}

}  // namespace

std::string HotLetterList(std::initializer_list<std::pair<int, int>> cells) {
  std::string s;
  for (auto [r, c] : cells) {
    // 32 bytes hold 16 pairs; further cells are dropped.
    if (s.size() >= 32) break;
    s += static_cast<char>(r);
    s += static_cast<char>(c);
  }
  return s;
}

// Keeps the origin of the last window given, so this suits a new list for that same window.
void HILIGHTMENU(std::string_view list) { Remember(list); }

void HILIGHTMENU(std::string_view list, const screen::Window& window) {
  Remember(list);
  const screen::Rect at = window.rect();
  Hot().originRow = at.row - 1;
  Hot().originCol = at.col - 1;
}

void HILIGHTMENU() {
  if (!Hot().list.empty()) PaintHotLetters(false);
  screen::ResetHue();
}

void HILIGHTMENU(RestoreHotLetters) {
  if (!Hot().list.empty()) PaintHotLetters(true);
  screen::ResetHue();
}

const std::string& HotLettersRemembered() { return Hot().list; }

// Copies the remembered entry's text from the screen into CommandWord, so the window must already
// be drawn. It acts only when the menu field is next, and a remembered value of 0 or beyond the
// hit map leaves CommandWord alone.
void PERSISTMENU(const HitMap& hitMap, const screen::Window& window, int menuField,
                 int remembered) {
  if (screen::NextField() != menuField) return;
  if (remembered < 1 || remembered > static_cast<int>(hitMap.size())) return;
  const HitRegion& g = hitMap[static_cast<std::size_t>(remembered - 1)];
  const screen::Rect at = window.rect();
  const int row = at.row + g.row - 1;
  const int col = at.col + g.column - 1;
  std::string text;
  for (int c = col; c < col + g.width; ++c)
    if (screen::VirtualScreen::inside(row, c))
      text += static_cast<char>(screen::Vs().at(row, c).ch);
  CommandWord = text;
}

void REHILIGHT(const HitMap& hitMap, const screen::Window& window, int fore, int back) {
  if (ClickedItem < 1 || ClickedItem > static_cast<int>(hitMap.size())) return;
  const HitRegion& g = hitMap[static_cast<std::size_t>(ClickedItem - 1)];
  const screen::Rect at = window.rect();
  screen::SetHue(fore, back);
  // One row below and one column right of the entry's first cell: window row 5 and region row 2
  // give 7, while the entry itself is on row 6.
  MenuRow = static_cast<std::int16_t>(at.row + g.row);
  MenuCol = static_cast<std::int16_t>(at.col + g.column);
  screen::Colour(g.row, g.column, 1, g.width);
  screen::ResetHue();
}

void INITTOGGLE(const HitMap& hitMap) {
  std::fill(std::begin(FormState.CheckBoxMarks), std::end(FormState.CheckBoxMarks), 0);
  for (std::size_t i = 0; i < hitMap.size(); ++i) {
    const HitRegion& g = hitMap[i];
    if (g.item != 1) continue;
    // A check box is a group of one: item 1 not followed by an item 2. This relies on a group's
    // regions standing in item order in the hit map.
    const bool single = i + 1 == hitMap.size() || hitMap[i + 1].item != 2;
    if (single && g.field >= 1 && g.field <= 32) FormState.CheckBoxMarks[g.field - 1] = 1;
  }
}

// The range test also protects ASSIGNMENU, which indexes ToggleStates only after this returns
// true.
bool IsCheckBox(int field) {
  return field >= 1 && field <= 32 && FormState.CheckBoxMarks[field - 1] != 0;
}

void ASSIGNMENU(int field, const screen::Var& variable) {
  if (IsCheckBox(field)) {
    char& state = ToggleStates[field - 1];
    // Completion of field 1 loads the state from the variable, before any toggle below, so a
    // toggle starts from the stored value.
    if (LastField == 1) {
      const std::string v = variable.text();
      state = v.empty() ? ' ' : v[0];
    }
    if ((LastField == field && LastKey == ' ') || ClickedField == field) {
      state = (state == 'X' || state == 'x') ? ' ' : 'X';
      screen::Select(field);
    }
    variable.setText(std::string(1, state));
    return;
  }
  // For other fields, a click on one of the field's items stores the text held in CommandWord.
  if (ClickedItem >= 1 && ClickedItem <= 40 && ClickedField == field) {
    variable.setText(CommandWord.str());
    screen::Display(field);
  }
}

void RunPullDown(const PullDown& menu) {
  CommandWord.clear();
  if (MenuRow == 0 || !menu.def) return;
  ADJUSTWINDOW(*menu.def);
  // A copy, so whatever the calls below change in the regions does not reach the caller's menu.
  HitMap hitMap = menu.hitMap;
  screen::Window window = OPENSCREEN(*menu.def, 3 | open_options::kPullDown, hitMap);
  // Each return from here on sets this back to 0; a new exit must do the same.
  PullDownOpen = 1;
  if (menu.onOpen) menu.onOpen();

  screen::Alert();
  screen::Display();
  WindowRows = static_cast<std::int16_t>(screen::Rows());
  WindowCols = static_cast<std::int16_t>(screen::Cols());
  SETCLMGROUP(hitMap, screen::Row(), screen::Col());
  screen::Alert(events::kMenuPick);
  screen::Alert(NoUpdateKey);
  screen::Alert(keys::Esc);
  screen::Alert(keys::Left);
  screen::Alert(keys::Right);

  std::int16_t unused = 0;
  // Without a place to remember the entry, writes land in the local, whose initial 0 makes
  // PERSISTMENU preselect nothing.
  std::int16_t& remembered = menu.remembered ? *menu.remembered : unused;
  const int entries = static_cast<int>(menu.entries.size());
  for (;;) {
    ClearAcceptStep();
    HILIGHTMENU(menu.hotLetters, window);
    PERSISTMENU(hitMap, window, 1, remembered);
    std::int16_t jump = 0;
    const int result = ACCEPT_TEST(jump, 0, 0, 1);
    if (result == 1) {
      PullDownOpen = 0;
      return;
    }
    if (result == 2) continue;
    if (LastKey == keys::Left || LastKey == keys::Right) {
      PANMENU(LastKey);
      RefreshRequest = 1;
      PullDownOpen = 0;
      return;
    }
    if (LastKey == NoUpdateKey) {
      // The next round's PERSISTMENU picks this up and puts that entry's text into CommandWord.
      remembered = ClickedItem;
      screen::Select(1);
      continue;
    }
    // A click takes precedence over the keyboard choice; a number outside the entries returns to
    // the menu field.
    const int chosen = ClickedItem != 0 ? ClickedItem : screen::Choice();
    if (chosen < 1 || chosen > entries) {
      screen::Select(1);
      continue;
    }
    if (menu.keepsWindow) {
      // REHILIGHT reads ClickedItem, which is still 0 after a keyboard choice and would leave the
      // entry uncoloured.
      ClickedItem = static_cast<std::int16_t>(chosen);
      REHILIGHT(hitMap, window, 15, 0);
    } else {
      window.Close();
    }
    GHOSTLAST();
    // Stored before the entry runs, so the choice is already in place while the entry's own
    // screens are open.
    remembered = static_cast<std::int16_t>(chosen);
    // The keys armed here (Left and Right above all) are the pull-down's: the
    // entry's own screens arm theirs, even while this window stays drawn.
    screen::Alert();
    // An entry without a handler just ends the menu.
    if (menu.entries[static_cast<std::size_t>(chosen - 1)])
      menu.entries[static_cast<std::size_t>(chosen - 1)]();
    PullDownOpen = 0;
    return;
  }
}

}  // namespace skelmar
