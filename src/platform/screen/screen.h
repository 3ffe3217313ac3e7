// The screen service: windows opened from screen definitions, ACCEPT with its
// field numbering and editing, and direct drawing.
//
// Windows stack. The window opened last is the current one; every operation
// below works on it (field numbers, positions relative to it). With no window
// open, drawing positions are screen positions and field operations do
// nothing (and return 0).
//
// Positions given to the drawing operations (Show, Blank, Colour, Scroll,
// SetCursor, HueAt) are relative to the current window, from 1. Row/Col/Rows/
// Cols report screen coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/screen/definition.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/picture.h"
#include "platform/screen/var.h"
#include "platform/screen/virtual_screen.h"

namespace skelmar::screen {

// A rectangle on the screen (row, col of its top-left cell, from 1).
struct Rect {
  int row = 1, col = 1, rows = 0, cols = 0;
  bool operator==(const Rect&) const = default;
};

// The placement rule. rows x cols is the window's size (0 rows: the whole
// screen). anchorRow, anchorCol, offset: for a window with a position R, C
// they are R - 1, C, 0; without one, the row, column and width of the screen
// area last used (LastArea()).
//   top  = A + 1 when 25 - A >= r; else (25 - r) div 2 + 1 when A - 1 < r;
//          else A - r.
//   left = E + W when 81 - E - W >= c; else (80 - c) div 2 + 1 when E < c;
//          else E - c + 1 (E limited to 1..80).
Rect PlaceWindow(int rows, int cols, int anchorRow, int anchorCol, int offset);

// The screen area last used (the field last edited, or the last Show, Blank,
// Colour or Scroll), in screen coordinates: row, column and width.
struct Area {
  int row = 1, col = 1, width = 0;
};
Area LastArea();

// An open window: the constructor opens it, the destructor closes it.
//
// Opening places the window (PlaceWindow, with the definition's position when
// it has one, read from its variables at this moment), saves what it covers,
// blanks it in the window hue unless the definition is see-through, and draws
// texts, paints, displays and fields (the fields show their variables). The
// window hue becomes the current hue; with no hue in the definition the hue in
// force is the window hue.
//
// Closing restores what the window covered, the hue, the cursor and the
// screen area in force before it opened. Only the current window can close:
// closing a window that others were opened over closes those first (they
// belong to procedures that have already returned). The definition must
// outlive the window.
class Window {
 public:
  Window() = default;
  explicit Window(const ScreenDef& def) { Open(def); }
  ~Window() { Close(); }
  Window(Window&& o) noexcept : id_(o.id_) { o.id_ = 0; }
  Window& operator=(Window&& o) noexcept;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens def (closing what this handle had open first).
  void Open(const ScreenDef& def);
  void Close();
  bool isOpen() const;
  // The window's rectangle on the screen (empty when closed).
  Rect rect() const;
  const ScreenDef* def() const;
  // A procedure the window's list bar calls with every key it reads, before
  // it acts on the key: also with the keys it handles itself (a move within
  // the page) and those it ignores. Kept until the window closes or another
  // is given; empty: none.
  void OnListKey(std::function<void(int key)> hook);

 private:
  std::uint32_t id_ = 0;
};

// Number of open windows.
int OpenWindows();
// The id of the window on top (0: none). Ids are never given twice, so a
// window opened where another closed has an id of its own.
std::uint32_t TopWindowId();
bool WindowIdOpen(std::uint32_t id);

// Closes every window without restoring anything (the restart that abandons
// all running procedures); the open Window handles become empty.
void AbandonWindows();

// Resets the whole service for a test: abandons all windows, clears the
// virtual screen to blanks in 07h, the keyboard buffer, mouse queue, aliases,
// alerts, hooks, insert mode (on), current hue (07h), last area, key counter
// and key code.
void ResetService();

// ---------------------------------------------------------------- ACCEPT ---
//
// Accept edits fields from the selected one (NextField) and returns when a
// field was completed forward, or ended by an armed key or by a list or
// menu key that ends the field; Field() then names it and NextField() is the
// field after it (field 1 after the last). Moving backward does not return:
// Accept edits the nearest earlier field that was edited before (beep and
// field 1 when none). An entry without picture completes at once when the
// cursor reaches it, from either direction. With no fields, Accept returns at
// once with Field() 0.
//
// "Edited before" means the cursor has been on the field since the window
// opened (markers and fields passed in complete mode count). In complete mode
// no key is read and KeyCode() keeps the last key read.
//
// Keys from F1 upwards are offered to the hot-key hook first; F1 not taken
// (and not armed) shows help (the help hook with the field's or the window's
// help id). Armed keys end any field forward without its required test.
//
// Entries: the editing keys of the text entry (Enter/Down forward, Up back
// discarding the typing, Esc restores a changed field or goes back, Left,
// Right, Home, End twice, Ctrl-Left/Right, Backspace, Del, Ins, Ctrl-Home,
// Ctrl-End, keypad *), Ctrl-V and up to three digits for a character code
// 1-255. Number and date entries are typed left to right (the first character
// typed replaces the value); a key the picture cannot take beeps; on
// completion the text is parsed and shown through the picture, and a value
// the variable cannot hold beeps and keeps the cursor in the field.
// Multi-line: the same keys, with Up and Down moving between lines and
// leaving from the first / last one; word wrap with the left-justify
// attribute; a key that would need more rows beeps.
// Menus: Up/Left and Down/Right move the bar (wrapping; on a one-entry menu
// they go back / forward), Home, End, Enter chooses, a hot letter chooses
// that entry, Esc goes back. The variable gets the chosen entry's text (cut
// by the menu's picture); the bar starts on the entry the variable names.
// Pause: Esc and Up go back, any other key forward.
// Point (the list bar): the table of list field behaviour; a row is empty
// when the cells under the bar are all blank; the bar's row is the repeat
// block's index variable and CHOICE.
void Accept();

// The field Accept edits next. A number outside 1..Fields() is ignored.
// Selecting a field ends complete mode. Called while Accept runs (from a hook),
// it takes effect when the field being edited ends: a forward end returns with
// NextField() = field instead of the one after, a backward end edits field.
void Select(int field);
// SELECT(current): the field the cursor is on (NextField) again; this only
// ends complete mode.
void SelectCurrent();
// The field after / before the one the last Accept completed (Field(); before
// any Accept, the selected field). After the last field comes field 1; before
// field 1 stays field 1.
void SelectNext();
void SelectPrevious();
// Complete mode: each field from the selected one completes at once as if
// Enter were pressed, one per Accept, until the last field completed, a field
// is selected, or a field's required test fails (the cursor stays in it and
// it is edited normally).
void Select();
bool CompleteMode();

int Field();      // FIELD: the field the last Accept completed (0: none yet)
int NextField();  // NEXTFIELD
int Fields();     // FIELDS
// CHOICE: the entry under the bar of the menu or point field being edited, or
// of the one edited last (0: none).
int Choice();

// DISPLAY: show the variables' values in the fields first..last. Display()
// shows all fields and all display items (those of a repeat block at the
// repetition its index variable names); Display(n) one field.
void Display();
void Display(int first);
void Display(int first, int last);
// Display items only (not fields), as Display() does them. Accept does this
// for the display items outside repeat blocks each time it starts.
void DisplayItems();
// UPDATE: move the fields' screen text into their variables (a text that the
// picture cannot hold leaves its variable unchanged). Update() all fields.
void Update();
void Update(int first);
void Update(int first, int last);
// ERASE: blank the fields on the screen and their variables (blank / zero).
void Erase();
void Erase(int first);
void Erase(int first, int last);
// CONTENTS: the field's text as it stands on the screen (all its rows, one
// after the other, for multi-line fields; the bar row's cells for a point
// field; the chosen entry's text for a menu).
std::string Contents(int field);

// Position and size of the current window (screen coordinates; 0 with no
// window) and of a field (its screen row and column, its rows and columns).
int Row();
int Col();
int Rows();
int Cols();
int Row(int field);
int Col(int field);
int Rows(int field);
int Cols(int field);

// ALERT: arm a key, or a range of keys, up to 16 entries (more are ignored:
// false; a key or range inside one armed already takes no entry). An armed key ends the field being
// edited as Enter does, without its required test, and Accept returns. Alert() disarms all.
bool Alert(int key);
bool Alert(int low, int high);
void Alert();
bool Alerted(int key);

// The global insert mode (Ins toggles it while editing); on at start.
bool InsertMode();
void SetInsertMode(bool on);

// HELP: show the help topic of the field Accept edits next (or of the window
// when the field has none) through the help hook. Help(topic) shows a topic.
void Help();
void Help(int field);
void ShowHelpTopic(std::string_view topic);
// The variable whose display item is a window's message line (a form's title
// line). When an entry field refuses a key it says why in that line, without
// changing the variable; the line shows the variable again with the next key
// the field takes. An empty Var: no message line (a refusal only beeps).
void SetMessageLine(const Var& v);

// The help hook (the help window); empty: none (F1 then only beeps).
void SetHelpHook(std::function<void(const std::string& topic)> hook);
// The help id F1 would show now (field's, else window's).
std::string HelpId(int field);

// ------------------------------------------------------- direct drawing ---
// SHOW: write text (code page 437 bytes) at row, col in the current hue; with
// a picture, the value formatted by it.
void Show(int row, int col, std::string_view text);
void Show(int row, int col, const Var& v, std::string_view picture);
// BLANK: blank an area in the current hue.
void Blank(int row, int col, int rows, int cols);
// Recolour an area with the current hue (or the given one), keeping the
// characters.
void Colour(int row, int col, int rows, int cols);
void Colour(int row, int col, int rows, int cols, int hue);
// SCROLL: move the text of an area up (count > 0) or down (count < 0) by
// |count| rows, blanking the rows that come free in the current hue.
void Scroll(int row, int col, int rows, int cols, int count);
// Colours: SETHUE (hue byte, or foreground and background), FOREHUE and
// BACKHUE of the current hue.
void SetHue(int hue);
void SetHue(int fore, int back);
int Hue();
int ForeHue();
int BackHue();
// The hue of the current window (07h with none); ResetHue makes it current.
int WindowHue();
void ResetHue();
// The attribute byte on the screen at a window position.
int HueAt(int row, int col);
// SETCURSOR: show the text cursor at a window position; HideCursor hides it.
void SetCursor(int row, int col);
void HideCursor();
// BEEP: a tone (the terminal bell).
void Beep(int frequency = 150, int durationCs = 16);

// Reverse of a hue: foreground and background colours swapped, bright and
// blink bits kept.
int ReverseHue(int hue);

}  // namespace skelmar::screen
