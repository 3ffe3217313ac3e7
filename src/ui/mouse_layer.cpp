#include "ui/mouse_layer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/host/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/virtual_screen.h"
#include "platform/term/backend.h"
#include "platform/text/ascii.h"
#include "ui/globals.h"
#include "ui/menus.h"

namespace skelmar {

namespace {

// Words stand in capitals because the screen text is put into capitals before the lookup.
struct Caption {
  const char* word;
  std::uint16_t keystroke;
};

// clang-format off
// The clickable captions and the keystrokes they put into the keyboard buffer.
constexpr Caption kCaptions[] = {
  {"ADD",     0x0009}, {"CHANGE",  0x000A}, {"DELETE",  0x000B}, {"COPY",    0x372A},
  {"OK",      0x1C0A}, {"YES",     0x1C0A}, {"ACCEPT",  0x1C0A},
  {"SELECT",  0x1C0D}, {"VIEW",    0x1C0D},
  {"CANCEL",  0x0004}, {"NO",      0x0004}, {"EXIT",    0x0004}, {"DONE",    0x0004},
  {"F3",      0x0004}, {"F3_KEY",  0x0004},
  {"QUIT",    0x0006},
  {"HELP",    0x3B00}, {"F1",      0x3B00}, {"F1_KEY",  0x3B00},
  {"F2",      0x0118}, {"F2_KEY",  0x0118},
  {"F4",      0x0005}, {"LOOKUP",  0x0005}, {"F4_KEY",  0x0005},
  {"CTRL_F1", 0x5E00},
  {"ESC",     0x011B}, {"SKIP",    0x011B},
  {"PGUP",    0x4900}, {"PGDN",    0x5100},
  {"TAG",     0x1414}, {"TAG_ALL", 0x1E01}, {"UNTAG",   0x1615},
};
// MakeHotButtons copies exactly 32 entries by index, so the table must not change size without it.
static_assert(std::size(kCaptions) == 32);

// BIOS keystrokes (scan code, character) that are not a plain character, a
// Ctrl letter or an Alt letter, and the key codes the program sees for them.
struct Stroke {
  std::uint16_t keystroke;
  int code;
};
// KeystrokeCode searches this table before its general rules, so an entry here wins: 0x1C0D gives
// Enter, although its low byte 0x0D would otherwise become Ctrl-M.
constexpr Stroke kStrokes[] = {
  {0x011B, keys::Esc},       {0x1C0D, keys::Enter},     {0xE00D, keys::Enter},
  {0x1C0A, keys::CtrlEnter}, {0xE00A, keys::CtrlEnter}, {0x0E08, keys::Backspace},
  {0x0E7F, keys::CtrlBackspace}, {0x0F09, keys::Tab},   {0x0F00, keys::ShiftTab},
  {0x372A, keys::KeypadStar}, {0x4A2D, keys::KeypadMinus}, {0x4E2B, keys::KeypadPlus},
  {0x0118, keys::CtrlEsc},   // the F2 caption: the Esc key with Ctrl-X, Ctrl-Esc
  {0x4700, keys::Home},      {0x4800, keys::Up},        {0x4900, keys::PgUp},
  {0x4B00, keys::Left},      {0x4D00, keys::Right},     {0x4F00, keys::End},
  {0x5000, keys::Down},      {0x5100, keys::PgDn},      {0x5200, keys::Ins},
  {0x5300, keys::Del},       {0x7300, keys::CtrlLeft},  {0x7400, keys::CtrlRight},
  {0x7500, keys::CtrlEnd},   {0x7600, keys::CtrlPgDn},  {0x7700, keys::CtrlHome},
  {0x8400, keys::CtrlPgUp},  {0x7200, keys::CtrlPrtSc},
  {0x8500, keys::F(11)},     {0x8600, keys::F(12)},
  {0x8900, keys::CtrlF(11)}, {0x8A00, keys::CtrlF(12)},
  {0x8B00, keys::AltF(11)},  {0x8C00, keys::AltF(12)},
  {0x8700, keys::ShiftF(11)}, {0x8800, keys::ShiftF(12)},
};

// Scan codes of the letter keys, A to Z (for Alt letters).
constexpr std::uint8_t kLetterScan[26] = {
  0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
  0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Keys named as command words.
struct NamedKey {
  int key;
  const char* name;
  // First value of the key's switch in Layer::named. A key that starts false arrives under its own
  // code until EnableCommandKey or a CommandKeyScope turns it on.
  bool onAtStart;
};
constexpr NamedKey kNamedKeys[] = {
  {keys::Ctrl('T'), "CTRL_T",  true},  {keys::CtrlF(4), "CTRL_F4", true},
  {keys::Ctrl('A'), "CTRL_A",  true},  {keys::Ctrl('U'), "CTRL_U", true},
  {keys::Ctrl('S'), "CTRL_S",  false}, {keys::Ctrl('N'), "CTRL_N", false},
  {keys::Ctrl('V'), "CTRL_V",  false}, {keys::Ctrl('J'), "CTRL_J", false},
  {keys::Ctrl('P'), "CTRL_P",  false}, {keys::Ctrl('E'), "CTRL_E", false},
  {keys::Ctrl('C'), "CTRL_C",  false},
};
// clang-format on
constexpr std::size_t kNamedCount = std::size(kNamedKeys);

constexpr int kMemoryKey = keys::CtrlF(12);
// Unlike kMemoryKey, this one counts as a memory request only after AltKey has found no word with
// the hot letter M.
constexpr int kMemoryKeyAlt = keys::Alt('M');
constexpr int kBarKey = keys::F(10);
constexpr int kLookupKey = keys::F(4);
// Longest gap between two TimeOfDay readings that still makes a double click; a gap of exactly 40
// counts.
constexpr std::uint32_t kDoubleClickCs = 40;

// A key the layer stuffed with the values that go with it. In the keyboard
// buffer it stands as kEventBase + its sequence number.
constexpr int kEventBase = 0x100000;
// The slots form a ring, so an event is lost once 64 newer ones have been stuffed before its key
// was taken.
constexpr std::size_t kEventSlots = 64;

// The flags word, menu and click each guard a group of values. Apply copies a group to the shared
// variables when its flag is set and leaves those variables alone otherwise.
struct LayerEvent {
  // Tells whether the slot still holds the event a key refers to. Numbering starts at 1, so 0
  // marks a slot not yet used.
  std::uint32_t seq = 0;
  int key = 0;
  bool word = false;
  std::string text;
  bool menu = false;
  std::int16_t menuRow = 0, menuCol = 0;
  bool click = false;
  std::int16_t field = 0, item = 0, row = 0, col = 0;
  bool shift = false;
};

struct Layer {
  bool running = false;
  // Survives MOUSEEXIT2, so the one-time part of MOUSERESET is not repeated when the layer is
  // stopped and started again.
  bool everStarted = false;
  bool pointer = false;

  // Region positions are relative to the window, and the origin is the screen cell of its row 1,
  // column 1. Both are replaced together by SETCLMGROUP.
  HitMap regions;
  int originRow = 1, originCol = 1;

  // The menu bar: the last hit map with menu-bar words, while its window is open.
  HitMap bar;
  int barRow = 1, barCol = 1;
  // Number of open windows when the bar was handed over, -1 for no bar. BarValid compares it with
  // the present number.
  int barDepth = -1;
  int barWord = -1;  // index in bar of the word chosen last

  // The scroll bar handed over last, with the window depth it belongs to.
  ScrollBarDesc* scroll = nullptr;
  int scrollDepth = -1;

  std::array<LayerEvent, kEventSlots> events{};
  std::uint32_t nextSeq = 1;

  // True while the last click may still become the first half of a double click.
  bool doubleArmed = false;
  std::uint32_t lastClickTime = 0;
  int lastClickRow = 0, lastClickCol = 0;

  // The entry last seen under the pointer, 0 for none. It keeps small moves within one entry from
  // stuffing an event each time.
  int hoverItem = 0;

  bool marksDrawn = false;
  int marksRow = 1, marksCol = 1;
  std::uint32_t marksWindow = 0;  // the window on top when BULLET drew the marks: theirs

  std::array<bool, kNamedCount> named{};

  // While this is set, Translate passes every key except the layer's own events to WalkKey.
  bool walking = false;
  int walkIndex = 0;
  // Attributes of the marked word's cells before they were reversed, from left to right.
  std::vector<std::uint8_t> walkSaved;

  // Stays set until TakeMemoryRequest collects it, because the key itself is swallowed.
  bool memoryRequest = false;
  bool movedCursor = false;

  bool clickShift = false;  // Shift held at the click being handled
  bool shiftState = false;  // Shift held at the click last delivered

  Layer() {
    for (std::size_t i = 0; i < kNamedCount; ++i) named[i] = kNamedKeys[i].onAtStart;
  }
};

// The object is built on the first call, so its use does not depend on the order in which static
// objects are initialised.
Layer& L() {
  static Layer layer;
  return layer;
}

// ------------------------------------------------------------- helpers ---

bool WordChar(std::uint8_t c) { return std::isalnum(c) || c == '_'; }

// A rectangle of screen cells. The end row and column are exclusive: col 10 with cols 3 covers
// columns 10 to 12.
struct Span {
  int row, col, rows, cols;
  bool contains(int r, int c) const {
    return r >= row && r < row + rows && c >= col && c < col + cols;
  }
};

// Both positions count from 1, hence the - 1: origin row 5 and region row 1 give screen row 5. A
// height or width of 0 is taken as 1, so each region covers at least one cell.
Span RegionSpan(const HitRegion& g, int originRow, int originCol) {
  return Span{originRow + g.row - 1, originCol + g.column - 1, std::max<int>(1, g.height),
              std::max<int>(1, g.width)};
}

bool IsWordRegion(const HitRegion& g) {
  return g.field == regions::kMenuBar || g.field == regions::kButton || g.item == regions::kButton;
}

// The screen text of a span's first row.
std::string SpanText(const Span& s) {
  // Cells off the screen are skipped, so the text can be shorter than the span. Blanks are kept.
  std::string t;
  for (int c = s.col; c < s.col + s.cols; ++c)
    if (screen::VirtualScreen::inside(s.row, c))
      t += static_cast<char>(screen::Vs().at(s.row, c).ch);
  return t;
}

// The word at (r, c) within the span, or the first word of the span when the
// cell holds none. Cut to the 20 characters a command word holds.
struct Word {
  // Empty when the span held no word; row and col are then 0 and mean nothing.
  std::string text;
  int row = 0, col = 0;
};
// From a cell inside a word it walks left to the word's start and then right to its end, without
// leaving the span. Callers that want the first word pass s.col - 1, a column outside the span,
// which forces the search from the top left.
Word WordIn(const Span& s, int r, int c) {
  auto cell = [](int row, int col) -> std::uint8_t {
    return screen::VirtualScreen::inside(row, col) ? screen::Vs().at(row, col).ch : ' ';
  };
  Word w;
  int row = r, start = -1;
  if (s.contains(r, c) && WordChar(cell(r, c))) {
    start = c;
    while (start > s.col && WordChar(cell(r, start - 1))) --start;
  } else {
    // The break below leaves the column loop only; the start < 0 test is what ends the row loop
    // once a word is found.
    for (int rr = s.row; rr < s.row + s.rows && start < 0; ++rr)
      for (int cc = s.col; cc < s.col + s.cols; ++cc)
        if (WordChar(cell(rr, cc))) {
          row = rr;
          start = cc;
          break;
        }
  }
  if (start < 0) return w;
  int end = start;
  while (end + 1 < s.col + s.cols && WordChar(cell(row, end + 1))) ++end;
  // The cut applies to the text alone; w.col still gives the true start of the word.
  for (int cc = start; cc <= end && w.text.size() < 20; ++cc)
    w.text += static_cast<char>(cell(row, cc));
  w.row = row;
  w.col = start;
  return w;
}

// The hot letter of a word for Alt: a capital after its first letter in a
// word that is not all capitals ("serVice": V), else its first letter.
char HotLetterOf(const std::string& word) {
  if (word.empty()) return 0;
  bool lower = std::any_of(word.begin(), word.end(),
                           [](char ch) { return std::islower(static_cast<unsigned char>(ch)); });
  if (lower)
    for (std::size_t i = 1; i < word.size(); ++i)
      if (std::isupper(static_cast<unsigned char>(word[i]))) return word[i];
  return text::UpperAscii(word[0]);
}

bool BarValid() {
  const Layer& l = L();
  // Greater or equal, because pull-downs open on top of the bar's window and must still reach it.
  // Fewer windows than at the hand-over means that the bar's window has closed.
  return l.barDepth >= 0 && !l.bar.empty() && screen::OpenWindows() >= l.barDepth;
}

bool ScrollValid() {
  const Layer& l = L();
  // Equality here, unlike the bar: a window opened over the scroll bar covers it, so clicks must
  // not reach it then.
  return l.scroll && screen::OpenWindows() == l.scrollDepth;
}

int NamedIndex(int key) {
  for (std::size_t i = 0; i < kNamedCount; ++i)
    if (kNamedKeys[i].key == key) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- events ---

void StuffEvent(LayerEvent e) {
  // Event 1 goes to slot 1 and into the buffer as 0x100001. Event 65 uses slot 1 again, and
  // Translate notices from seq that event 1 is gone.
  Layer& l = L();
  e.seq = l.nextSeq++;
  // Keeps kEventBase + seq within the range of int. Numbering restarts at 1, not at the unused
  // mark 0.
  if (l.nextSeq >= 0x7FFFFFFF - kEventBase) l.nextSeq = 1;
  l.events[e.seq % kEventSlots] = e;
  screen::StuffKey(kEventBase + static_cast<int>(e.seq));
}

// A key named as a command word arrives as event 12.
int NameKey(int key) {
  // With HotKeySwitch at 'N' each key keeps its own code and CommandWord is left alone.
  if (HotKeySwitch == 'N') return key;
  int i = NamedIndex(key);
  if (i < 0 || !L().named[static_cast<std::size_t>(i)]) return key;
  CommandWord = kNamedKeys[i].name;
  return events::kCommand;
}

// What choosing a word means: its caption's keystroke, or event 12 with the
// word. A menu-bar word also places the next pull-down below itself.
LayerEvent WordEvent(const Word& w, bool menuBar) {
  LayerEvent e;
  std::uint16_t ks = HotButtonTable.find(text::UpperAscii(w.text));
  if (ks) {
    e.key = KeystrokeCode(ks);
  } else {
    e.key = events::kCommand;
    e.word = true;
    e.text = w.text;
  }
  if (menuBar) {
    e.menu = true;
    e.menuRow = static_cast<std::int16_t>(w.row + 1);
    e.menuCol = static_cast<std::int16_t>(w.col);
  }
  return e;
}

// Applies an event's values; returns the key it delivers.
int Apply(const LayerEvent& e) {
  // CommandWord and the other shared variables are written here, when the key is taken, and not
  // when the event was stuffed; two waiting events therefore cannot overwrite each other's values.
  if (e.word) CommandWord = e.text;
  if (e.menu) {
    MenuRow = e.menuRow;
    MenuCol = e.menuCol;
  }
  if (e.click) {
    ClickedField = e.field;
    ClickedItem = e.item;
    MouseRow = e.row;
    MouseCol = e.col;
    L().shiftState = e.shift;
  }
  // A caption's key still passes through NameKey. TAG gives 0x1414, thus Ctrl-T, and comes out as
  // event 12 with CTRL_T in CommandWord as long as that name is switched on.
  return e.word ? e.key : NameKey(e.key);
}

// The words of the menu bar, in order.
Word BarWord(int index) {
  // The index must lie within the bar; callers check it or take it from a loop over the bar.
  const Layer& l = L();
  const HitRegion& g = l.bar[static_cast<std::size_t>(index)];
  Span s = RegionSpan(g, l.barRow, l.barCol);
  return WordIn(s, s.row, s.col - 1);
}

int BarIndexOf(const HitRegion* g) {
  const Layer& l = L();
  // Compares addresses, so the pointer must come from l.bar itself; an equal region in l.regions
  // is not found.
  for (std::size_t i = 0; i < l.bar.size(); ++i)
    if (&l.bar[i] == g) return static_cast<int>(i);
  return -1;
}

// Remembers the word of the menu bar with this text as the one chosen last
// (for PANMENU).
void RememberBarWord(const std::string& text) {
  // Matches by text because the caller's region belongs to the current hit map, while barWord
  // indexes the separate copy in l.bar. If two words read the same, the later one is remembered.
  Layer& l = L();
  if (!BarValid()) return;
  for (std::size_t i = 0; i < l.bar.size(); ++i)
    if (BarWord(static_cast<int>(i)).text == text) l.barWord = static_cast<int>(i);
}

// Chooses word `index` of the menu bar: remembers it and gives its event.
LayerEvent ChooseBarWord(int index) {
  L().barWord = index;
  return WordEvent(BarWord(index), true);
}

// --------------------------------------------------------- the bar walk ---

void WalkPaint(bool on) {
  // Painting on saves the attributes and reverses them; painting off writes the saved ones back.
  // Painting off has to come before walkIndex changes, or the old colours would land on a
  // different word.
  Layer& l = L();
  if (!BarValid() || l.walkIndex < 0 || l.walkIndex >= static_cast<int>(l.bar.size())) return;
  Span s = RegionSpan(l.bar[static_cast<std::size_t>(l.walkIndex)], l.barRow, l.barCol);
  if (on) l.walkSaved.clear();
  std::size_t k = 0;
  for (int c = s.col; c < s.col + s.cols; ++c, ++k) {
    if (!screen::VirtualScreen::inside(s.row, c)) continue;
    auto& cell = screen::Vs().at(s.row, c);
    if (on) {
      l.walkSaved.push_back(cell.attr);
      cell.attr = static_cast<std::uint8_t>(screen::ReverseHue(cell.attr));
    } else if (k < l.walkSaved.size()) {
      cell.attr = l.walkSaved[k];
    }
  }
}

void WalkStop() {
  WalkPaint(false);
  L().walking = false;
}

// Index of the bar word with this hot letter, -1 for none.
int BarWordByLetter(char letter) {
  // Expects a capital letter. The first word with that hot letter wins.
  const Layer& l = L();
  for (std::size_t i = 0; i < l.bar.size(); ++i)
    if (l.bar[i].field == regions::kMenuBar &&
        HotLetterOf(BarWord(static_cast<int>(i)).text) == letter)
      return static_cast<int>(i);
  return -1;
}

// Gives -1 when the walk has used up the key, otherwise the key to deliver.
int WalkKey(int key) {
  Layer& l = L();
  int n = static_cast<int>(l.bar.size());
  if (!BarValid() || n == 0) {
    // The bar's window is gone, so nothing is repainted; the walk ends and the key goes through.
    l.walking = false;
    return key;
  }
  switch (key) {
    case keys::Left:
    case keys::Right:
    case keys::ShiftTab:
    case keys::Tab:
      WalkPaint(false);
      // Adding n - 1 steps back without a negative remainder: with five words, Left from index 0
      // gives (0 + 4) % 5 = 4, the last word.
      l.walkIndex = (key == keys::Left || key == keys::ShiftTab) ? (l.walkIndex + n - 1) % n
                                                                 : (l.walkIndex + 1) % n;
      WalkPaint(true);
      return -1;
    case keys::Home:
    case keys::End:
      WalkPaint(false);
      l.walkIndex = key == keys::Home ? 0 : n - 1;
      WalkPaint(true);
      return -1;
    case keys::Enter:
    case keys::Down: {
      int i = l.walkIndex;
      WalkStop();
      return Apply(ChooseBarWord(i));
    }
    case keys::Esc:
    case kBarKey:
      WalkStop();
      return -1;
    default:
      break;
  }
  // A letter chooses a word with or without Alt and in either case: 'f', 'F' and Alt-F all look
  // for F.
  char letter = 0;
  if (key >= keys::Alt('A') && key <= keys::Alt('Z'))
    letter = static_cast<char>('A' + key - keys::Alt('A'));
  if (key >= 'a' && key <= 'z') letter = static_cast<char>(key - 'a' + 'A');
  if (key >= 'A' && key <= 'Z') letter = static_cast<char>(key);
  WalkStop();
  if (letter) {
    int i = BarWordByLetter(letter);
    if (i >= 0) return Apply(ChooseBarWord(i));
  }
  return key;
}

// ------------------------------------------------------------ Alt keys ---

// Alt with a letter chooses the word of the current menu bar or button row
// with that hot letter; from an open pull-down, a word of the menu bar closes
// it first (cancel, then the word).
int AltKey(int key) {
  // Returning the key unchanged tells Translate that no word took it.
  Layer& l = L();
  char letter = static_cast<char>('A' + key - keys::Alt('A'));
  bool onBar = false;
  for (const HitRegion& g : l.regions) {
    if (!IsWordRegion(g)) continue;
    Span s = RegionSpan(g, l.originRow, l.originCol);
    Word w = WordIn(s, s.row, s.col - 1);
    if (g.field == regions::kMenuBar) onBar = true;
    if (!w.text.empty() && HotLetterOf(w.text) == letter) {
      // PANMENU needs to know from which word Left and Right start.
      if (g.field == regions::kMenuBar) RememberBarWord(w.text);
      return Apply(WordEvent(w, g.field == regions::kMenuBar));
    }
  }
  // No bar word among the current regions means that they belong to the pull-down, so the bar is
  // searched through its own copy.
  if (!onBar && PullDownOpen && BarValid()) {
    int i = BarWordByLetter(letter);
    if (i >= 0) {
      // The word waits in the keyboard buffer while the cancel is returned at once, so the open
      // pull-down closes before the next one is asked for.
      StuffEvent(ChooseBarWord(i));
      return events::kCancel;
    }
  }
  return key;
}

// The layer's key translation (the screen service runs it on every key taken).
int Translate(int key) {
  // The order of the tests matters. The layer's own events come first, so a click is delivered
  // even during a bar walk; the walk comes next, so that F10 and Alt letters reach it and are not
  // handled below. A result of -1 means there is no key to deliver.
  Layer& l = L();
  if (key >= kEventBase) {
    std::uint32_t seq = static_cast<std::uint32_t>(key - kEventBase);
    const LayerEvent& e = l.events[seq % kEventSlots];
    if (e.seq != seq) return -1;  // overtaken: nothing to deliver
    LayerEvent copy = e;
    return Apply(copy);
  }
  if (l.walking) return WalkKey(key);
  if (key == kMemoryKey) {
    l.memoryRequest = true;
    return -1;
  }
  if (key == kLookupKey) return events::kLookup;
  if (key == kBarKey) {
    if (PullDownOpen) return events::kCancel;
    bool onBar = std::any_of(l.regions.begin(), l.regions.end(),
                             [](const HitRegion& g) { return g.field == regions::kMenuBar; });
    // F10 starts the walk only when the bar belongs to the current hit map; elsewhere it is passed
    // on as an ordinary key.
    if (!onBar || !BarValid()) return key;
    l.walking = true;
    l.walkIndex = 0;
    WalkPaint(true);
    return -1;
  }
  if (key >= keys::Alt('A') && key <= keys::Alt('Z')) {
    int k = AltKey(key);
    if (k != key) return k;
    if (key == kMemoryKeyAlt) {  // Alt-M when no word has the letter M
      l.memoryRequest = true;
      return -1;
    }
  }
  return NameKey(key);
}

// ------------------------------------------------------------- clicks ---

// The region under a screen cell, nullptr for none.
const HitRegion* RegionAt(const HitMap& map, int originRow, int originCol, int r, int c) {
  // Where regions overlap, the one earlier in the map gets the click.
  for (const HitRegion& g : map)
    if (RegionSpan(g, originRow, originCol).contains(r, c)) return &g;
  return nullptr;
}

LayerEvent ClickEvent(int key, int field, int item, int r, int c) {
  LayerEvent e;
  e.key = key;
  e.click = true;
  e.field = static_cast<std::int16_t>(field);
  e.item = static_cast<std::int16_t>(item);
  e.row = static_cast<std::int16_t>(r);
  e.col = static_cast<std::int16_t>(c);
  // Copied now, because another press may change clickShift before this event is taken from the
  // buffer.
  e.shift = L().clickShift;
  return e;
}

// True means the click is used up. The two end cells act as the Up and Down keys; a click between
// them moves the thumb there and stuffs a kClick event.
bool ScrollBarClick(int r, int c) {
  Layer& l = L();
  if (!ScrollValid()) return false;
  ScrollBarDesc& b = *l.scroll;
  if (c != b.column || r < b.topRow || r > b.bottomRow) return false;
  MouseRow = static_cast<std::int16_t>(r);
  MouseCol = static_cast<std::int16_t>(c);
  if (r == b.topRow) {
    screen::StuffKey(keys::Up);
  } else if (r == b.bottomRow) {
    screen::StuffKey(keys::Down);
  } else {
    int last = std::max<int>(b.topRow + 1, b.bottomRow - 1);
    // Written straight into the caller's descriptor at the time of the click, before the event is
    // delivered. With topRow 5 and bottomRow 15, the thumb stays within rows 6 to 14.
    b.thumbRow = static_cast<std::uint8_t>(std::clamp(r, b.topRow + 1, last));
    StuffEvent(ClickEvent(events::kClick, regions::kScrollBar, 0, r, c));
  }
  return true;
}

bool IsDoubleClick(int r, int c) {
  Layer& l = L();
  std::uint32_t now = host::CurrentClock().TimeOfDay();
  // The readings are unsigned, so the smaller is taken from the larger. When the clock starts
  // again from a low value, the gap comes out large and no double click is seen.
  std::uint32_t gap = now >= l.lastClickTime ? now - l.lastClickTime : l.lastClickTime - now;
  bool dbl = l.doubleArmed && r == l.lastClickRow && c == l.lastClickCol && gap <= kDoubleClickCs;
  // A double click disarms, so its second half cannot start another pair: four quick clicks on one
  // cell give single, double, single, double.
  l.doubleArmed = !dbl;
  l.lastClickTime = now;
  l.lastClickRow = r;
  l.lastClickCol = c;
  return dbl;
}

// The field cursor moved by the layer itself (DirectJump set).
void DirectMove(int field) {
  // No key is stuffed for this move; the flag tells the idle hook, which reads it through
  // TakeLayerCursorMove.
  screen::Select(field);
  L().movedCursor = true;
}

void Click(int r, int c) {
  Layer& l = L();
  MouseRow = static_cast<std::int16_t>(r);
  MouseCol = static_cast<std::int16_t>(c);
  // Called for every left click, even where the result is not used, because it also records time
  // and place for the next one.
  bool dbl = IsDoubleClick(r, c);
  // The scroll bar comes before the regions, so it gets the click where the two overlap.
  if (ScrollBarClick(r, c)) return;

  const HitRegion* g = RegionAt(l.regions, l.originRow, l.originCol, r, c);
  if (!g) {
    if (PullDownOpen && BarValid()) {
      // Outside an open pull-down: it closes; a word of the menu bar opens next.
      const HitRegion* b = RegionAt(l.bar, l.barRow, l.barCol, r, c);
      // The cancel must go into the buffer ahead of the word, so that the open pull-down closes
      // before the chosen one is placed.
      StuffEvent(ClickEvent(events::kCancel, 0, 0, r, c));
      if (b && b->field == regions::kMenuBar) {
        int i = BarIndexOf(b);
        Span s = RegionSpan(*b, l.barRow, l.barCol);
        Word w = WordIn(s, r, c);
        if (!w.text.empty()) {
          l.barWord = i;
          StuffEvent(WordEvent(w, true));
        }
      }
      return;
    }
    // Outside every region: only a plain wait (not an ACCEPT) takes the click.
    if (!InAccept) StuffEvent(ClickEvent(events::kClick, 0, 0, r, c));
    return;
  }

  Span s = RegionSpan(*g, l.originRow, l.originCol);
  if (IsWordRegion(*g)) {
    Word w = WordIn(s, r, c);
    // A word region without a word on the screen swallows the click.
    if (w.text.empty()) return;
    bool menuBar = g->field == regions::kMenuBar;
    if (menuBar) RememberBarWord(w.text);
    LayerEvent e = WordEvent(w, menuBar);
    // The event carries click values as well, with field and item 0, so ClickedField and
    // ClickedItem do not keep an earlier click's region.
    e.click = true;
    e.field = 0;
    e.item = 0;
    e.row = static_cast<std::int16_t>(r);
    e.col = static_cast<std::int16_t>(c);
    e.shift = l.clickShift;
    StuffEvent(e);
    return;
  }
  if (g->item == regions::kList) {
    StuffEvent(ClickEvent(events::kClick, g->field, regions::kList, r, c));
    // The Enter follows the click event in the buffer, so the row is clicked first and then
    // accepted.
    if (dbl) screen::StuffKey(keys::Enter);
    return;
  }
  // A click on a check box's label counts as a click on its one entry.
  int item = g->item == regions::kBoxLabel ? 1 : g->item;
  if (item >= 1 && item <= 40) {
    // An entry of a menu field (a check box: its one entry).
    if (DirectJump && InAccept && g->field != screen::NextField()) {
      // The click is spent on moving the cursor to the field; no entry is chosen by it.
      DirectMove(g->field);
      return;
    }
    LayerEvent e =
        ClickEvent(PullDownOpen ? events::kMenuPick : events::kClick, g->field, item, r, c);
    e.word = true;
    // The first row of the region as it stands on the screen, blanks included; a taller region
    // gives no further rows.
    e.text = SpanText(Span{s.row, s.col, 1, s.cols});
    StuffEvent(e);
    return;
  }
  if (DirectJump && InAccept && g->field >= 1 && g->field != screen::NextField()) {
    DirectMove(g->field);
    return;
  }
  StuffEvent(ClickEvent(events::kClick, g->field, g->item, r, c));
}

// Lets the pointer move the bar of an open pull-down: a newly reached entry is stuffed with
// NoUpdateKey and its number in item. An entry that is already the current choice, or was reported
// last, gives no event.
void Hover(int r, int c) {
  Layer& l = L();
  const HitRegion* g = RegionAt(l.regions, l.originRow, l.originCol, r, c);
  if (!g || g->item < 1 || g->item > 40) return;
  if (g->item == l.hoverItem || g->item == screen::Choice()) {
    l.hoverItem = g->item;
    return;
  }
  l.hoverItem = g->item;
  LayerEvent e;
  e.key = NoUpdateKey;
  e.click = true;
  e.field = 0;
  e.item = g->item;
  e.row = static_cast<std::int16_t>(r);
  e.col = static_cast<std::int16_t>(c);
  StuffEvent(e);
}

// ------------------------------------------------------------- marks ---

void PutGlyph(int row, int col, const std::string& glyph) {
  // Changes characters and leaves attributes, so a mark takes the colours already on the screen.
  // Parts beyond the edge are dropped.
  for (std::size_t i = 0; i < glyph.size(); ++i) {
    int c = col + static_cast<int>(i);
    if (!screen::VirtualScreen::inside(row, c)) continue;
    screen::Vs().at(row, c).ch = static_cast<std::uint8_t>(glyph[i]);
  }
}

void DrawMarks(int row, int col) {
  const HitMap& map = L().regions;
  for (std::size_t i = 0; i < map.size(); ++i) {
    const HitRegion& g = map[i];
    if (g.item < 1 || g.item > 40) continue;
    Span s = RegionSpan(g, row, col);
    std::string glyph;
    if (g.item == 1 && IsCheckBox(g.field)) {
      int n = g.field;
      glyph = ToggleStates[n - 1] == 'X' || ToggleStates[n - 1] == 'x' ? MouseLayerState.checkOn
                                                                       : MouseLayerState.checkOff;
    } else {
      bool several = std::any_of(map.begin(), map.end(), [&](const HitRegion& o) {
        return &o != &g && o.field == g.field && o.item >= 1 && o.item <= 40;
      });
      if (!several) continue;
      bool on = text::SameFolded(text::Trim(SpanText(Span{s.row, s.col, 1, s.cols})),
                                 text::Trim(screen::Contents(g.field)));
      glyph = on ? MouseLayerState.radioOn : MouseLayerState.radioOff;
    }
    int at = s.cols == 1 ? s.col - 1 : s.col - 4;
    PutGlyph(s.row, at, glyph);
  }
}

}  // namespace

// ------------------------------------------------------------ blocks ---

std::uint16_t HotButtonTableBlock::find(std::string_view upperWord) const {
  // The longest captions in the starting table, CTRL_F1 and TAG_ALL, have seven characters. The
  // word must already be in capitals.
  if (upperWord.empty() || upperWord.size() > 7) return 0;
  // An entry with keystroke 0 is passed over, since 0 is also the answer for "not found". With
  // equal captions the first one wins.
  for (const HotButton& b : entries)
    if (b.keystroke && b.caption.str() == upperWord) return b.keystroke;
  return 0;
}

namespace {
HotButtonTableBlock MakeHotButtons() {
  HotButtonTableBlock t;
  for (std::size_t i = 0; i < 32; ++i) {
    t.entries[i].caption.set(kCaptions[i].word);
    t.entries[i].keystroke = kCaptions[i].keystroke;
  }
  return t;
}
ColourSchemeBlock MakeSchemes() {
  // Sets columns 15 to 17 of each scheme and leaves the other values as the block's constructor
  // made them.
  ColourSchemeBlock s;
  // clang-format off
  //                 shadow  scroll bar  marks
  const std::uint8_t v[3][3] = {{0x07, 0x70, 0x00},   // monochrome
                                {0x08, 0x70, 0x00},   // colour
                                {0x07, 0x70, 0x00}};  // black and white
  // clang-format on
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j) s.schemes[k][15 + j] = v[k][j];
  return s;
}
}  // namespace

HotButtonTableBlock HotButtonTable = MakeHotButtons();
MouseLayerStateBlock MouseLayerState;
ColourSchemeBlock ColourScheme = MakeSchemes();
CpuRegsBlock CpuRegs;

void WINTSETUP(CpuRegsBlock&) {}
void WINT(int) {}

int GraphicCursorOn(const std::uint8_t (&)[15]) { return 0; }
void GraphicCursorOff() {}

// Exact entries go first, then the character byte, then the scan code. 0x3B00 has character 0 and
// scan 0x3B, so it gives F1; 0x5E00 gives Ctrl-F1. The result is 0 when nothing matches.
int KeystrokeCode(std::uint16_t keystroke) {
  for (const Stroke& s : kStrokes)
    if (s.keystroke == keystroke) return s.code;
  const int scan = keystroke >> 8;
  const int ch = keystroke & 0xFF;
  if (scan == 0) return ch;  // the layer's own codes (3 .. 14) and plain characters
  // 0x1414 has character 20, the letter T, and gives Ctrl-T whatever its scan code.
  if (ch >= 1 && ch <= 26) return keys::Ctrl(static_cast<char>('A' + ch - 1));
  // 0xE0 is held back because extended keys carry it in place of a character; the scan code
  // decides for them below.
  if (ch >= 32 && ch != 0xE0) return ch;
  if (ch == 0 || ch == 0xE0) {
    if (scan >= 0x3B && scan <= 0x44) return keys::F(scan - 0x3B + 1);
    if (scan >= 0x54 && scan <= 0x5D) return keys::ShiftF(scan - 0x54 + 1);
    if (scan >= 0x5E && scan <= 0x67) return keys::CtrlF(scan - 0x5E + 1);
    if (scan >= 0x68 && scan <= 0x71) return keys::AltF(scan - 0x68 + 1);
    // The digit row runs 1 to 9 and then 0, so 0x78 is Alt-1, 0x80 is Alt-9 and 0x81 is Alt-0.
    if (scan >= 0x78 && scan <= 0x81)
      return keys::Alt(static_cast<char>(scan == 0x81 ? '0' : '1' + scan - 0x78));
    // 0x3200 matches the thirteenth scan code and gives Alt-M.
    for (int i = 0; i < 26; ++i)
      if (kLetterScan[i] == scan) return keys::Alt(static_cast<char>('A' + i));
  }
  return 0;
}

// -------------------------------------------------------------- calls ---

void MOUSERESET() {
  // Forgets regions, bar and scroll bar, but keeps the event slots and their numbering, so events
  // still waiting in the keyboard buffer can be delivered. The switches for named keys are kept
  // too.
  Layer& l = L();
  bool first = !l.everStarted;
  l.everStarted = true;
  l.running = true;
  l.regions.clear();
  l.bar.clear();
  l.barDepth = -1;
  l.barWord = -1;
  l.scroll = nullptr;
  l.walking = false;
  l.movedCursor = false;
  l.doubleArmed = false;
  ColourScheme.active = 1;
  MouseLayerState.started = 1;
  // Without this, the event numbers stuffed by the layer would reach the program as keys.
  screen::SetKeyTranslation(Translate);
  if (first) {
    EgaVgaPresent = 0;
    // Looks for the name DEBUG in the current directory; a directory of that name counts as well.
    SkipFileOpening = EXISTFILE("DEBUG") ? 1 : 0;
    if (MouseLayerState.keepScreenAtStart == 0) screen::Vs().fill(screen::Cell{' ', 0x07});
  }
}

void MOUSEEXIT2() {
  // everStarted is left set, so a later MOUSERESET does not blank the screen again.
  Layer& l = L();
  l.running = false;
  l.regions.clear();
  l.bar.clear();
  l.barDepth = -1;
  l.scroll = nullptr;
  l.walking = false;
  l.pointer = false;
  MouseLayerState.started = 0;
  screen::SetKeyTranslation(nullptr);
}

bool MouseLayerRunning() { return L().running; }

void ResetMouseLayer() {
  // Done while the old state still tells whether the layer runs; the next line wipes that. The
  // fresh Layer also makes the next MOUSERESET count as the first.
  if (L().running) screen::SetKeyTranslation(nullptr);
  L() = Layer{};
  MouseLayerState = MouseLayerStateBlock{};
  HotButtonTable = MakeHotButtons();
  ColourScheme = MakeSchemes();
  CpuRegs = CpuRegsBlock{};
}

void MOUSESHOW() { L().pointer = true; }
void MOUSEHIDE() { L().pointer = false; }
bool MousePointerShown() { return L().pointer; }

// Call it once the window is open, since the bar's depth is read here. A map without bar words
// leaves the earlier bar in place, which is how an open pull-down can still lead to its
// neighbours.
void SETCLMGROUP(const HitMap& hitMap, int row, int col) {
  Layer& l = L();
  l.regions = hitMap;
  l.originRow = row;
  l.originCol = col;
  // A scroll bar belongs to the regions it was shown with, so SCROLLBAR has to be called after
  // this function, and after SHADOW, which calls it.
  l.scroll = nullptr;
  l.hoverItem = 0;
  HitMap bar;
  for (const HitRegion& g : hitMap)
    if (g.field == regions::kMenuBar) bar.push_back(g);
  if (!bar.empty()) {
    // The word chosen last is kept while the same bar is handed over again.
    if (bar != l.bar || row != l.barRow || col != l.barCol) l.barWord = -1;
    l.bar = std::move(bar);
    l.barRow = row;
    l.barCol = col;
    l.barDepth = screen::OpenWindows();
  }
}

const HitMap& ClickRegions() { return L().regions; }
int ClickOriginRow() { return L().originRow; }
int ClickOriginCol() { return L().originCol; }

// Changes attributes and leaves the characters. With row 5, col 10, rows 6 and cols 20, bit 1
// shades column 29 in rows 6 to 10, and bit 2 shades row 10 in columns 11 to 29. Bit 128 uses
// attribute 0 in place of the scheme's hue.
void SHADOW(const HitMap& hitMap, int options, int row, int col, int rows, int cols) {
  const std::uint8_t hue = (options & 128) ? 0x00 : ColourScheme.at(kSchemeShadowHue);
  auto shade = [hue](int r, int c) {
    if (screen::VirtualScreen::inside(r, c)) screen::Vs().at(r, c).attr = hue;
  };
  if ((options & 1) && cols >= 1)
    for (int r = row + 1; r <= row + rows - 1; ++r) shade(r, col + cols - 1);
  if ((options & 2) && rows >= 1)
    for (int c = col + 1; c <= col + cols - 1; ++c) shade(row + rows - 1, c);
  // Bit 32 keeps the regions already in force when no new ones are given; without it an empty map
  // clears them.
  if ((options & 32) && hitMap.empty()) return;
  SETCLMGROUP(hitMap, row, col);
}

void CHECKBUTTON() { HandleMouseReports(); }

// Empties the queue of mouse events and counts them all, including those without effect, such as
// releases and other buttons. Moves matter only while a pull-down is open.
int HandleMouseReports() {
  int handled = 0;
  term::MouseEvent ev;
  while (screen::TakeMouseEvent(ev)) {
    ++handled;
    switch (ev.kind) {
      case term::MouseEvent::Kind::Press:
        if (ev.button == 1) {
          // Must be set before Click, which copies it into the events it stuffs.
          L().clickShift = ev.shift;
          Click(ev.row, ev.col);
        }
        break;
      case term::MouseEvent::Kind::Move:
        if (PullDownOpen) Hover(ev.row, ev.col);
        break;
      case term::MouseEvent::Kind::WheelUp:
        screen::StuffKey(keys::Up);
        break;
      case term::MouseEvent::Kind::WheelDown:
        screen::StuffKey(keys::Down);
        break;
      case term::MouseEvent::Kind::Release:
        break;
    }
  }
  return handled;
}

void KEYSTUFF(std::uint16_t keystroke) {
  int code = KeystrokeCode(keystroke);
  // A keystroke without a matching code gives 0 and is dropped.
  if (code > 0) screen::StuffKey(code);
}

void BULLET(int row, int col, int) {
  Layer& l = L();
  l.marksDrawn = true;
  l.marksRow = row;
  l.marksCol = col;
  l.marksWindow = screen::TopWindowId();
  MouseLayerState.marksShown = 1;
  DrawMarks(row, col);
}

void REBULLET() {
  Layer& l = L();
  if (!l.marksDrawn) return;
  // Their window has closed: the regions and the screen are another window's
  // now, even when as many windows are open again (a pull-down in its place).
  // Marks drawn with no window open belong to the bare screen, which stays.
  if (l.marksWindow != 0 && !screen::WindowIdOpen(l.marksWindow)) {
    l.marksDrawn = false;
    return;
  }
  // A window opened over theirs covers them: they are not drawn through it.
  if (screen::TopWindowId() != l.marksWindow) return;
  DrawMarks(l.marksRow, l.marksCol);
}

void SCROLLBAR(ScrollBarDesc& bar) {
  Layer& l = L();
  // Keeps the address and not a copy, so the caller's descriptor must live as long as clicks can
  // reach the bar. In return, thumb moves show up in it directly.
  l.scroll = &bar;
  l.scrollDepth = screen::OpenWindows();
  const int top = bar.topRow, bottom = bar.bottomRow, col = bar.column;
  if (bottom < top) return;
  const std::uint8_t hue = bar.colour;
  auto put = [&](int r, std::uint8_t ch) {
    if (screen::VirtualScreen::inside(r, col)) screen::Vs().at(r, col) = screen::Cell{ch, hue};
  };
  put(top, 0x1E);                                       // up arrow
  if (bottom > top) put(bottom, 0x1F);                  // down arrow
  for (int r = top + 1; r < bottom; ++r) put(r, 0xB0);  // track
  // Needs at least one row between the arrows, which also keeps the limits of clamp in order. A
  // thumbRow outside the track is drawn at its nearest end, and the descriptor is not changed.
  if (bottom - top >= 2) put(std::clamp<int>(bar.thumbRow, top + 1, bottom - 1), 0xDB);  // thumb
}

void CHIRP() { term::Current().Bell(); }

// The next click then counts as a first one, even on the same cell.
void CLEARDOUBLE() { L().doubleArmed = false; }

void PANMENU(int key) {
  Layer& l = L();
  if (!BarValid() || l.barWord < 0) return;
  int n = static_cast<int>(l.bar.size());
  int step = key == keys::Left ? n - 1 : 1;
  if (key != keys::Left && key != keys::Right) return;
  for (int k = 1, i = (l.barWord + step) % n; k < n; ++k, i = (i + step) % n) {
    Word w = BarWord(i);
    if (w.text.empty() || HotButtonTable.find(text::UpperAscii(w.text))) continue;
    StuffEvent(ChooseBarWord(i));
    return;
  }
}

void GHOSTLAST() {}

int EXISTFILE(std::string_view name) {
  if (name.empty()) return 0;
  std::error_code ec;
  // The overload with an error code does not throw; a failed query counts as "not there".
  return std::filesystem::exists(std::filesystem::path(std::string(name)), ec) ? 1 : 0;
}

void GLOBALHOT(std::int16_t&) {}
void GLOBALHOT2(std::int16_t& handled) { handled = 0; }

// The pointer is off afterwards, even if it was shown before the call.
int MOUSEASK() {
  MOUSESHOW();
  int k = screen::Ask();
  MOUSEHIDE();
  return k;
}

// Ends with MOUSERESET, so the layer is running again with no regions when this returns;
// MOUSEEXIT2 alone is what stops it.
void MOUSEEXIT() {
  MOUSEEXIT2();
  GraphicCursorOff();
  screen::HideCursor();
  MOUSERESET();
}

// ------------------------------------------------ keys as command words ---

std::string CommandKeyName(int key) {
  // Gives the name whether or not the key is switched on; an unlisted key gives an empty string.
  int i = NamedIndex(key);
  return i < 0 ? std::string() : std::string(kNamedKeys[i].name);
}

bool CommandKeyEnabled(int key) {
  int i = NamedIndex(key);
  return i >= 0 && L().named[static_cast<std::size_t>(i)];
}

void EnableCommandKey(int key, bool on) {
  int i = NamedIndex(key);
  // Keys that are not in kNamedKeys are ignored.
  if (i >= 0) L().named[static_cast<std::size_t>(i)] = on;
}

CommandKeyScope::CommandKeyScope(std::initializer_list<int> keys) {
  for (int k : keys) {
    // There is room for 16 keys; further ones keep the state they had.
    if (count_ >= 16) break;
    keys_[count_] = k;
    // Read before the key is switched on, or the old state would be lost.
    was_[count_] = CommandKeyEnabled(k);
    EnableCommandKey(k, true);
    ++count_;
  }
}

CommandKeyScope::~CommandKeyScope() {
  // Runs backwards so that a key listed twice ends up right: if it was off, the saved states are
  // off and on, and undoing the second first leaves it off.
  for (int i = count_ - 1; i >= 0; --i) EnableCommandKey(keys_[i], was_[i]);
}

// 0x03 sets the bits of both Shift keys in the BIOS flag byte. It reflects the click delivered
// last, not the keyboard at this moment.
std::uint8_t ShiftState() { return L().shiftState ? 0x03 : 0x00; }

bool IsMemoryKey(int key) { return key == kMemoryKey || key == kMemoryKeyAlt; }

bool TakeMemoryRequest() {
  // Reading clears the request, so one key press is answered once.
  bool r = L().memoryRequest;
  L().memoryRequest = false;
  return r;
}

// Used by the idle hook: the layer moved the field cursor (DirectJump).
bool TakeLayerCursorMove() {
  // Cleared on reading, so each batch of moves is reported a single time.
  bool r = L().movedCursor;
  L().movedCursor = false;
  return r;
}

}  // namespace skelmar
