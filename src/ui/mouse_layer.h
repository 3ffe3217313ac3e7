// The mouse and hot-key layer: click regions, the word under a click, drop
// shadows, check-box and radio marks, the scroll bar, and the keys that the
// layer turns into events and command words.
//
// The layer works on the screen service's queues. Mouse reports wait in the
// mouse queue until CHECKBUTTON (run by the idle hook while the program waits
// for a key) turns them into keystrokes. What a click or a hot key means is
// delivered as a key code; the values that go with it (CommandWord,
// ClickedField, ClickedItem, MouseRow, MouseCol, MenuRow, MenuCol) are set at
// the moment that key is taken from the keyboard buffer, so a key stuffed
// behind others still arrives with its own values.
//
// Events (key codes that never come from the keyboard itself):
//   3  the layer moved the field cursor during an ACCEPT (ClickedItem -1);
//      only with DirectJump set: every screen clears it, and then a click on
//      a field is event 14 with ClickedField (the accept step does the jump)
//   4  cancel        5  lookup        6  quit          7  pointer moved onto
//   another entry of an open pull-down (ClickedItem)   8  an entry of an open
//   pull-down was clicked (ClickedField 1, ClickedItem, CommandWord)
//   9 10 11  add, change, delete     12  command word waiting (CommandWord)
//   14 a click on a field, a menu entry, a list area or the scroll bar, or
//      anywhere while the program waits outside an ACCEPT: the values above
//      say what was clicked
// The help topic KEYS (help/MAINHELP.HLP) and the README list every key and
// click and what the layer makes of it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/files/fixed.h"
#include "ui/hit_map.h"

namespace skelmar {

// ---------------------------------------------------------------- events ---
namespace events {
// clang-format off
constexpr int kMouseJump = 3;
constexpr int kCancel    = 4;
constexpr int kLookup    = 5;
constexpr int kQuit      = 6;
constexpr int kHover     = 7;   // the value of NoUpdateKey as delivered
constexpr int kMenuPick  = 8;
constexpr int kAdd       = 9;
constexpr int kChange    = 10;
constexpr int kDelete    = 11;
constexpr int kCommand   = 12;
constexpr int kClick     = 14;
// clang-format on
}  // namespace events

// Codes of the click regions beyond field numbers (region field byte / item byte).
namespace regions {
// clang-format off
constexpr int kMenuBar   = 99;  // field byte: a word of the menu bar
constexpr int kButton    = 96;  // field byte or item byte: a button word
constexpr int kList      = 91;  // item byte: a list area
constexpr int kScrollBar = 90;  // ClickedField of a click on the scroll bar
constexpr int kBoxLabel  = 97;  // item byte: the label of a check box (acts as the box)
// clang-format on
}  // namespace regions

// --------------------------------------------------------- shared blocks ---

// A clickable caption and the keystroke it puts into the keyboard buffer
// (high byte BIOS scan code, low byte character).
struct HotButton {
  FixedString<7> caption;
  std::uint16_t keystroke = 0;
};
struct HotButtonTableBlock {
  HotButton entries[32];
  // The keystroke of a caption (upper case, as the word is looked up); 0 when
  // the table does not have it.
  std::uint16_t find(std::string_view upperWord) const;
};
extern HotButtonTableBlock HotButtonTable;

// The layer's state and settings. Of the settings, NoUpdateKey, HotLetterHue,
// HotKeySwitch, CacheSwitch and SkipFileOpening are globals of their own
// (ui/globals.h); the accept-step and form-state blocks the layer reads
// are AcceptStep and FormState there.
struct MouseLayerStateBlock {
  std::string checkOff = "[ ]";
  std::string checkOn = "[X]";
  std::string radioOff = "( )";
  std::string radioOn = "(\x07)";
  std::int16_t screenRows = 25;
  std::int16_t screenCols = 80;
  std::uint8_t keepScreenAtStart = 0;  // 0: the first MOUSERESET clears the screen
  std::uint8_t shadowHue = 0x08;       // shadow colour of the next window (OPENSCREEN copies it)
  std::int16_t idleFlag = 0;           // 1 while the idle hook runs
  std::uint8_t marksShown = 0;         // 1 after BULLET: the idle hook redraws the marks
  std::int16_t started = 0;            // 1 once MOUSERESET started the layer
};
extern MouseLayerStateBlock MouseLayerState;

// Three colour schemes of 30 bytes for the layer's own drawings: monochrome,
// colour, black-and-white. Byte 15 is the shadow colour of the window being
// opened, byte 16 the scroll-bar colour, byte 17 the marks' colour (0: the
// colour on the screen).
struct ColourSchemeBlock {
  std::uint8_t schemes[3][30] = {};
  int active = 1;  // the colour scheme (a terminal always has colour)
  std::uint8_t& at(int index) { return schemes[active][index]; }
};
extern ColourSchemeBlock ColourScheme;
constexpr int kSchemeShadowHue = 15;

// CPU values for the software-interrupt call (46 bytes in all).
struct CpuRegsBlock {
  std::uint32_t EAX = 0, EBX = 0, ECX = 0, EDX = 0;
  std::uint8_t rest[30] = {};
  std::uint8_t AL() const { return static_cast<std::uint8_t>(EAX & 0xFF); }
};
extern CpuRegsBlock CpuRegs;

// The software-interrupt extension: a terminal has no interrupts to call, so
// WINT leaves CpuRegs unchanged (the environment checks then find nothing).
void WINTSETUP(CpuRegsBlock& regs);
void WINT(int interrupt);

// The graphic mouse cursor: text mode only. Switching it on reports failure
// (0); switching it off does nothing.
int GraphicCursorOn(const std::uint8_t (&table)[15]);
void GraphicCursorOff();

// ----------------------------------------------------------------- calls ---

// Starts the layer at the first call: takes the colour scheme, installs its
// key translation in the screen service, leaves EgaVgaPresent 0 (a terminal
// has no EGA or VGA) and sets SkipFileOpening to 0 unless a file "DEBUG"
// exists in the current directory. Later calls (the exit hook) restart it
// with the regions forgotten.
void MOUSERESET();
// Ends the layer: forgets regions, scroll bar, pending words, and removes its
// key translation.
void MOUSEEXIT2();
bool MouseLayerRunning();
// Forgets everything (a fresh run; for tests). The layer is then not started.
void ResetMouseLayer();

void MOUSESHOW();
void MOUSEHIDE();
bool MousePointerShown();

// The hit map becomes the click regions of the open window, whose top-left
// cell is at screen row, col. The regions are copied. A hit map with menu-bar
// words (code 99) is also remembered as the menu bar (PANMENU, F10, Alt keys)
// for as long as it is handed over again or its window stays open.
void SETCLMGROUP(const HitMap& hitMap, int row, int col);
// The current click regions and their origin (for tests and the menus).
const HitMap& ClickRegions();
int ClickOriginRow();
int ClickOriginCol();

// Draws the drop shadow of the window at row, col of rows x cols: option bit 1
// the last column, bit 2 the last row. The shadow cells keep their characters
// and take the shadow colour: 00h for a pull-down (bit 128), otherwise byte 15
// of the colour scheme (08h, dark grey on black, unless OPENSCREEN copied
// another). The top cell of the shadow column and the first cell of the shadow
// row are left as they are, so the shadow falls down and to the right. Then the
// hit map becomes the click regions (SETCLMGROUP) - except that with bit 32 an
// empty hit map leaves the regions of the window beneath in force.
void SHADOW(const HitMap& hitMap, int options, int row, int col, int rows, int cols);

// Turns the pending mouse reports into keystrokes (see the event list above).
void CHECKBUTTON();
// The same, returning how many reports it took from the queue.
int HandleMouseReports();

// Puts a 2-byte BIOS keystroke into the keyboard buffer as the key code the
// program sees (KeystrokeCode).
void KEYSTUFF(std::uint16_t keystroke);
// The key code of a BIOS keystroke (high byte scan code, low byte character):
// 0050h.. see the table in mouse_layer.cpp. 0 when the keystroke is unknown.
int KeystrokeCode(std::uint16_t keystroke);

// Draws the check-box and radio marks of the open window at row, col: each
// check box of the click regions (INITTOGGLE's marks) shows the check-box
// glyph of its ToggleStates entry, each entry of a menu with several entries
// a radio glyph (on for the entry the field holds). A one-cell region is the
// mark's own cell (the glyph is centred on it); otherwise the glyph stands in
// the four columns before the region. The third value is accepted for the
// callers that pass it and selects nothing.
void BULLET(int row, int col, int = 0);
// Draws the marks again where BULLET drew them last. The marks belong to the
// window that was on top when BULLET drew them: while another window is open
// over it they are left alone (the window over them would show them through),
// and once it has closed they are forgotten.
void REBULLET();

// The scroll bar description (13 bytes in the original layout).
struct ScrollBarDesc {
  std::uint8_t topRow = 0;       // screen row of the upper end (the up arrow)
  std::uint8_t column = 0;       // screen column
  std::uint8_t bottomRow = 0;    // screen row of the lower end (the down arrow)
  std::uint8_t trackLength = 0;  // rows the thumb moves over
  std::uint8_t thumbRow = 0;     // screen row of the thumb; a click leaves the clicked row here
  std::uint8_t colour = 0x70;
  std::int32_t recordCount = 0;
  std::uint8_t state = 0;
  std::int16_t columnAdjust = 0;
};
// Draws the bar: an up arrow on the top row, a down arrow on the bottom row,
// the track between them and the thumb on its row (kept within the track).
// The layer keeps the description: a click on the track is ClickedField 90
// (event 14) with the clicked row left in thumbRow; a click on an arrow is the
// key Up or Down. Handing over a new hit map forgets the bar.
void SCROLLBAR(ScrollBarDesc& bar);

// A short error sound (the terminal bell).
void CHIRP();
// Forgets a pending double click.
void CLEARDOUBLE();
// The keyboard shift state as far as a terminal reports it: a terminal tells
// the Shift key only with a mouse click, so this is bits 0 and 1 (both Shift
// keys) when Shift was held at the click delivered last, else 0.
std::uint8_t ShiftState();
// Left (265) or Right (266) from an open pull-down: the neighbouring pull-down
// of the menu bar opens next. The neighbour is the next menu-bar word (in that
// direction, round the ends) that is not a caption of HotButtonTable - those
// are commands, not pull-downs; a command-word event for it is stuffed with
// MenuRow/MenuCol below it.
void PANMENU(int key);
// Called after a pull-down entry was chosen; nothing to do in text mode.
void GHOSTLAST();
// 1 when the file exists, else 0.
int EXISTFILE(std::string_view name);
// The layer's global hot-key procedure: leaves the flag unchanged.
void GLOBALHOT(std::int16_t& handled);
// The program's own: sets the flag to 0.
void GLOBALHOT2(std::int16_t& handled);
// Shows the pointer, waits for one key (ASK), hides the pointer; returns the key.
int MOUSEASK();
// The exit hook: MOUSEEXIT2, graphic cursor off, cursor off, MOUSERESET again.
void MOUSEEXIT();

// ------------------------------------------------ keys as command words ---
// F4 arrives as the lookup event 5.
// While the layer runs, these keys arrive as event 12 with CommandWord set to
// their name ("CTRL_T" ...), unless HotKeySwitch is "N". Ctrl-T, Ctrl-F4,
// Ctrl-A and Ctrl-U are named from the start; the others only while a screen
// enables them.
std::string CommandKeyName(int key);  // "" when the key has no name
bool CommandKeyEnabled(int key);
void EnableCommandKey(int key, bool on);

// Enables command keys for as long as it lives (the viewer's CTRL_S ...).
class CommandKeyScope {
 public:
  explicit CommandKeyScope(std::initializer_list<int> keys);
  ~CommandKeyScope();
  CommandKeyScope(const CommandKeyScope&) = delete;
  CommandKeyScope& operator=(const CommandKeyScope&) = delete;

 private:
  int keys_[16] = {};
  bool was_[16] = {};
  int count_ = 0;
};

// The key that shows the lowest free memory seen: Ctrl-F12, and Alt-M where
// no word of the screen has the hot letter M.
bool IsMemoryKey(int key);
// Set when the memory key was pressed; the idle hook shows the box and clears it.
bool TakeMemoryRequest();
// True once after the layer moved the field cursor itself (a click on another
// field while DirectJump is set); the idle hook then stuffs event 3.
bool TakeLayerCursorMove();

}  // namespace skelmar
