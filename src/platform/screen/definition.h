// Screen definitions: a window described as data, a header and an ordered
// list of items, written so that it reads like the layout tables:
//
//   const ScreenDef kUserFields = Screen(12, 51).At(10, 16).Hue(0x1F).Items({
//       Text(2, 17, "User Defined Fields"),
//       Text(4, 5, "User Field 1........"),
//       Entry(4, 25, "@s20", DEF.USER1).Hue(0x71).Selected(0x70).Help("USER1DEF").LeftJustify(),
//       ...
//       SeeThrough(1, 51, 12, 1),
//   });
//
// Rows and columns of items are relative to the window and count from 1.
// Hues are attribute bytes (background x 16 + foreground, +8 bright, +128
// blink); an item without a hue inherits the colour on the screen at its
// position when the window opens (after the window area has been blanked in
// the window's hue, and after the items before it were drawn).
//
// Fields are the items of kinds Entry, Menu, Pause, Point and MultiLine. They
// are numbered 1, 2, 3 ... in definition order (members of a repeat block
// count where the block stands). Display items show a value; they are not
// fields.
//
// A definition refers to its variables by address (Var): declare definitions
// over variables that live as long as the program (record buffers, globals).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/picture.h"
#include "platform/screen/var.h"

namespace skelmar::screen {

constexpr int kInherit = -1;  // hue: inherited from the screen beneath

// A window position coordinate: a constant, or a variable read when the
// window opens (MenuRow, MenuCol).
struct Coord {
  Coord(int v) : value(v) {}
  Coord(const std::int16_t* v) : var(v) {}
  int get() const { return var ? *var : value; }
  int value = 0;
  const std::int16_t* var = nullptr;
};

enum class ItemKind : std::uint8_t {
  Text,       // literal characters
  Display,    // shows a variable; not a field
  Paint,      // blanks an area in its hue (or, see-through, keeps it)
  Repeat,     // a block of members drawn and edited once per repetition
  Entry,      // an input field (no picture: a marker that completes at once)
  Menu,       // a field of menu entries (one entry: a check box)
  Pause,      // a field that waits for one key
  Point,      // the bar of a list inside a repeat block
  MultiLine,  // a field of several lines edited as one text
};

// Entry and multi-line attributes (bit set).
enum Attr : std::uint16_t {
  kRequired = 1,       // not left forward while blank (text) or zero (number/date)
  kUpper = 2,          // letters stored as capitals; value upper-cased at start
  kLeftJustify = 4,    // leading blanks removed on completion; multi-line: word wrap
  kNumLock = 8,        // NumLock while edited (kept; a terminal has nothing to switch)
  kAutoAdvance = 16,   // moving past the end completes the field
  kInsertMode = 32,    // always edited in insert mode
  kOverwriteMode = 64,  // always edited in overwrite mode
  kNoNegative = 128,    // number: a minus is refused (a frequency)
  kReplaceFirst = 256   // text: the first character typed replaces the value (numbers
                        // and dates always do); a cursor key first keeps it for editing
};

// One entry of a menu field.
struct MenuOption {
  std::string text;
  int row = 1, col = 1;        // relative to the window
  int selectedHue = kInherit;  // colour of the bar on it; kInherit: the field's
  char hot = 0;                // hot letter (case-insensitive), 0 for none

  // clang-format off
  MenuOption& Selected(int hue) { selectedHue = hue; return *this; }
  MenuOption& Hot(char letter)  { hot = letter; return *this; }
  // clang-format on
};

struct Item {
  ItemKind kind = ItemKind::Text;
  int row = 1, col = 1;
  int hue = kInherit;
  int selectedHue = kInherit;  // fields: colour while under the cursor
  bool bright = false, blink = false, reverse = false;

  std::string text;         // Text: the characters; Pause: the prompt
  Picture picture;          // Display, Entry, Menu (how the chosen entry is stored)
  int width = 0;            // Display without picture: columns
  int rows = 0, cols = 0;   // Paint, Point, MultiLine; Repeat: rows down, columns across
  bool seeThrough = false;  // Paint
  Var var;
  std::string help;  // fields: help topic for F1
  std::uint16_t attrs = 0;
  std::vector<MenuOption> options;  // Menu

  // Repeat block
  int rowStep = 1, colStep = 0;
  Var index;  // the repeat index variable (1-based)
  std::vector<Item> members;

  // --- Builders (chain on the item) ---
  // clang-format off
  Item& Hue(int h)                  { hue = h; return *this; }
  Item& Selected(int h)             { selectedHue = h; return *this; }
  Item& Bright()                    { bright = true; return *this; }
  Item& Blink()                     { blink = true; return *this; }
  Item& Reverse()                   { reverse = true; return *this; }
  Item& Help(std::string_view id)   { help = id; return *this; }
  Item& Required()                  { attrs |= kRequired; return *this; }
  Item& Upper()                     { attrs |= kUpper; return *this; }
  Item& LeftJustify()               { attrs |= kLeftJustify; return *this; }
  Item& WordWrap()                  { attrs |= kLeftJustify; return *this; }  // multi-line name of it
  Item& NumLock()                   { attrs |= kNumLock; return *this; }
  Item& AutoAdvance()               { attrs |= kAutoAdvance; return *this; }
  Item& Insert()                    { attrs |= kInsertMode; return *this; }
  Item& Overwrite()                 { attrs |= kOverwriteMode; return *this; }
  Item& NoNegative()                { attrs |= kNoNegative; return *this; }
  Item& ReplaceFirst()              { attrs |= kReplaceFirst; return *this; }
  Item& Pic(std::string_view p)     { picture = Picture::Of(p); width = picture.width; return *this; }
  // Repeat blocks only.
  Item& Step(int rowStepValue, int colStepValue = 0) { rowStep = rowStepValue; colStep = colStepValue; return *this; }
  Item& Index(Var v)                { index = v; return *this; }
  Item& Items(std::initializer_list<Item> list) { members.assign(list); return *this; }
  // clang-format on

  bool isField() const {
    return kind == ItemKind::Entry || kind == ItemKind::Menu || kind == ItemKind::Pause ||
           kind == ItemKind::Point || kind == ItemKind::MultiLine;
  }
  bool has(Attr a) const { return (attrs & a) != 0; }
};

// --- Item builders ---
Item Text(int row, int col, std::string_view text);
Item Display(int row, int col, std::string_view picture, Var v);
Item Display(int row, int col, int width, Var v);
Item Paint(int row, int col, int rows, int cols);
Item SeeThrough(int row, int col, int rows, int cols);  // a see-through paint
// A repeat block of rowsDown x colsAcross repetitions; repetition k (1-based)
// is k-th down the first column, then down the next (row step, column step
// apart). Its members give their positions for repetition 1.
Item Repeat(int rowsDown, int colsAcross = 1);
Item Entry(int row, int col, std::string_view picture, Var v);
Item Entry(int row, int col);  // no picture: not editable, completes at once
Item Menu(int row, int col, Var v, std::initializer_list<MenuOption> options);
MenuOption Option(std::string_view text, int row, int col);
Item Pause(int row, int col, std::string_view prompt = "");
Item Point(int row, int col, int rows, int cols);
Item MultiLine(int row, int col, int rows, int cols, Var v);

// Window frames, rows x cols from (row, col), at least 2 x 2. The frame is one
// item, a block of one repetition whose members are its texts: the top row,
// one character each side on every row between, the bottom row. Unless a hue
// is given, each text takes the colour beneath its first character.
//   BlockFrame: full block, upper half blocks, full block; full-block sides;
//               full block, lower half blocks, full block.
//   BoxFrame:   single-line box characters (corners, horizontal, vertical).
Item BlockFrame(int row, int col, int rows, int cols, int hue = kInherit);
Item BoxFrame(int row, int col, int rows, int cols, int hue = kInherit);

// A flattened item: the definition's items in order, with repeat members
// right after their block.
struct FlatItem {
  const Item* item = nullptr;
  int repeat = -1;  // index into ScreenDef::flat() of the block it belongs to, or -1
};

class ScreenDef {
 public:
  int rows = 0, cols = 0;  // 0 rows: the whole screen
  std::optional<Coord> posRow, posCol;
  std::optional<int> hue;  // nullopt: the colour in force
  std::string help;
  bool seeThrough = false;

  // clang-format off
  ScreenDef& At(Coord row, Coord col)  { posRow = row; posCol = col; return *this; }
  ScreenDef& Hue(int h)                { hue = h; return *this; }
  ScreenDef& Help(std::string_view id) { help = id; return *this; }
  ScreenDef& SeeThrough()              { seeThrough = true; return *this; }
  // clang-format on
  ScreenDef& Items(std::initializer_list<Item> list);

  const std::vector<Item>& items() const { return items_; }
  const std::vector<FlatItem>& flat() const { return flat_; }
  // Fields in number order: fieldItem(n) for n = 1 .. fieldCount().
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  const FlatItem& field(int n) const { return flat_[fields_[n - 1]]; }
  int fieldFlatIndex(int n) const { return fields_[n - 1]; }

  ScreenDef() = default;
  ScreenDef(const ScreenDef& o) { *this = o; }
  ScreenDef& operator=(const ScreenDef& o);

 private:
  void flatten();
  std::vector<Item> items_;
  std::vector<FlatItem> flat_;
  std::vector<int> fields_;
};

ScreenDef Screen(int rows, int cols);

}  // namespace skelmar::screen
