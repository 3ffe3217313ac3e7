// Inside the screen service: the state shared by the window and drawing code
// (screen.cpp) and ACCEPT with its field editors (accept.cpp). Not for use
// outside src/platform/screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/screen.h"

namespace skelmar::screen::detail {

// An open window.
struct WindowState {
  std::uint32_t id = 0;
  const ScreenDef* def = nullptr;
  Rect rect;
  std::vector<Cell> saved;  // the cells the window covers, row by row
  int hue = 0x07;           // the window hue

  // What closing restores.
  int prevHue = 0x07;
  bool prevCursorVisible = false;
  int prevCursorRow = 1, prevCursorCol = 1;
  Area prevArea;

  // Per flat item: resolved normal hue; per menu option likewise.
  std::vector<int> itemHue;
  std::vector<std::vector<int>> optionHue;

  // Fields (index n - 1).
  std::vector<bool> edited;            // reached by the cursor since the window opened
  std::vector<int> menuChoice;         // menus: entry chosen last (0: none)
  std::vector<std::string> multiText;  // multi-line: text last shown or edited

  int next = 1;  // NEXTFIELD
  int last = 0;  // FIELD
  bool complete = false;
  int choice = 0;
  int redirect = 0;  // a field selected while ACCEPT runs

  // Called by the list bar with each key it reads (OnListKey).
  std::function<void(int key)> listKeyHook;
};

struct Service {
  std::vector<std::unique_ptr<WindowState>> stack;
  std::uint32_t nextId = 1;
  int hue = 0x07;
  Area area;
  std::vector<std::pair<int, int>> alerts;
  bool insert = true;
  bool inAccept = false;
  std::function<void(const std::string&)> helpHook;
  Var messageVar;  // SetMessageLine
};

Service& Svc();
WindowState* Top();

// Keyboard internals (keyboard.cpp).
bool OfferHotKey(int key);
void ResetKeyboard();
void SetKeyCode(int key);

// Geometry and drawing helpers (screen.cpp).
const Item& FieldItem(const WindowState& w, int n);
int FieldFlat(const WindowState& w, int n);
int Repetitions(const WindowState& w, int flat);  // of the block holding flat (1 outside)
int RepeatIndex(const WindowState& w, int flat);  // current repetition (1 outside)
// Screen position of a flat item at repetition rep.
std::pair<int, int> ItemPos(const WindowState& w, int flat, int rep);
std::pair<int, int> FieldPos(const WindowState& w, int n);  // at the current repetition
int FieldWidth(const WindowState& w, int n);
int SelectedHue(const WindowState& w, int flat);
int ModifiedHue(const Item& it, int base);

void PutText(int row, int col, std::string_view text, int hue);
void PutAttr(int row, int col, int count, int hue);
std::string ScreenText(int row, int col, int len);

// Fields.
void DrawField(WindowState& w, int n, bool selected);
std::string EntryText(const WindowState& w, int n);  // formatted value of an entry
bool StoreEntryText(WindowState& w, int n, const std::string& text);
void UpdateField(WindowState& w, int n);

// Multi-line layout: start offsets of the lines of text in a field of
// rows x cols (word wrap or hard breaks); false when it needs more rows.
bool LayoutLines(const std::string& text, int rows, int cols, bool wrap,
                 std::vector<std::pair<int, int>>& lines);
void DrawMultiLine(WindowState& w, int n, const std::string& text, int hue);

void SetArea(int row, int col, int width);

// The repeat block a flat item belongs to (nullptr outside one).
const Item* RepeatBlock(const WindowState& w, int flat);
// Menus: the entry the variable names (0: none); one entry drawn.
int MenuEntryOfVar(const WindowState& w, int n);
void DrawMenuOption(WindowState& w, int n, int k, bool selected);
std::string MenuOptionValue(const Item& menu, const MenuOption& o);
// The window's message line (the display item showing the variable of
// SetMessageLine): shows text centred in it instead of the variable, or the
// variable again for "". False when the window has none.
bool ShowMessageLine(WindowState& w, std::string_view text);
// Display items; with inBlocks false only those outside repeat blocks.
void DrawDisplays(WindowState& w, bool inBlocks);
// The text of a multi-line field's variable, cut to what the field holds.
std::string MultiVarText(const Item& it);
int MultiCapacity(const Item& it);

}  // namespace skelmar::screen::detail
