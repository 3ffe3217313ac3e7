#include "frequencies/frequency_browses.h"

#include <cstdint>
#include <string>

#include "ui/lists/engine.h"
#include "ui/lists/reads.h"
#include "frequencies/tagging.h"
#include "frequencies/find_window.h"
#include "frequencies/addbank.h"
#include "frequencies/set_tagged.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "reports/report_menus.h"
#include "reports/report_procs.h"
#include "scanner_menu/scanner_menu.h"
#include "utilities/util_menu.h"
#include "ui/window_helpers.h"
#include "store/records.h"

namespace skelmar {

namespace {

using browse::Browse;

// A page entry: the columns of a row, the tag mark, and for the State order
// the county and city its key restore needs.
struct FreqEntry {
  std::uint8_t BANK = 0;
  std::uint8_t CHANNEL = 0;
  FixedString<30> NAME;
  Decimal FREQ;
  FixedString<2> STATE;
  FixedString<5> SERVABVR;
  FixedString<1> TAG;
  FixedString<20> COUNTY;
  FixedString<20> CITY;
  std::uint32_t recno = 0;

  FreqEntry() {
    NAME.clear();
    FREQ.clear();
    STATE.clear();
    SERVABVR.clear();
    TAG.clear();
    COUNTY.clear();
    CITY.clear();
  }
};

constexpr int kRows = 16;
constexpr int kListRow = 7, kListCol = 3, kListWidth = 77;
constexpr int kTagCol = 76, kTagWidth = 3;
constexpr int kBottomRow = 24;

// clang-format off
constexpr int kWindowHue = 0x70;  // black on light grey
constexpr int kFrameHue  = 0x1F;  // white on blue
constexpr int kRow23Hue  = 0x7F;  // white on light grey
constexpr int kBarHue    = 0x0F;  // white on black
// clang-format on

constexpr char kFull = '\xDB';
constexpr char kUpperHalf = '\xDF';
constexpr char kLowerHalf = '\xDC';

// The highlight index: the repeat index of the list block.
std::uint8_t gHighlight = 1;

// The locator display items of the bottom lines.
FixedString<30> gJumpName;
std::uint8_t gJumpBank = 0;
FixedString<2> gJumpState;
FixedString<5> gJumpService;
Decimal gJumpFreq;

FrequencyForm gForm = nullptr;

void RunForm() { gForm ? gForm() : ADDBANK(); }

// ------------------------------------------------------- the five orders ---

void RestoreName(const FreqEntry& e) { SCA.NAME = e.NAME; }
void RestoreBank(const FreqEntry& e) {
  SCA.BANK = e.BANK;
  SCA.CHANNEL = e.CHANNEL;
}
void RestoreState(const FreqEntry& e) {
  SCA.STATE = e.STATE;
  SCA.COUNTY = e.COUNTY;
  SCA.CITY = e.CITY;
  SCA.NAME = e.NAME;
}
void RestoreService(const FreqEntry& e) {
  SCA.SERVABVR = e.SERVABVR;
  SCA.NAME = e.NAME;
}
void RestoreFreq(const FreqEntry& e) {
  SCA.FREQ = e.FREQ;
  SCA.NAME = e.NAME;
}

bool BankZero() { return SCA.BANK == 0; }

// What the five browses differ in.
struct Order {
  const Key* key;
  void (*restore)(const FreqEntry&);
  bool (*skip)();          // record filter: true when the entry is left out
  screen::Var keyField;    // the locator's key field
  const char* sortText;    // row 24 from column 3
  int jumpCol;             // "Jump to" ...
  int dots;                // ... followed by dots up to the locator display
  int locCol, locWidth;    // the locator display
  const char* locPicture;  // "" for a text display
  screen::Var locVar;
  const char* help;
};

const Order& OrderOf(int viewOrder) {
  // clang-format off
  static const Order orders[5] = {
    // key                         restore         skip      key field                sort text            jump dots  locator          picture   display item            help
    {&ScandataRecord::BY_NAME,    RestoreName,    nullptr,  screen::Var(SCA.NAME),     "Sort by Name",      32,  10,  49, 30, "",       screen::Var(gJumpName),    "NAMETAB"},
    {&ScandataRecord::BY_BANK,    RestoreBank,    BankZero, screen::Var(SCA.BANK),     "Sort by Bank",      59,  11,  77,  2, "@n2",    screen::Var(gJumpBank),    "BANKTAB"},
    {&ScandataRecord::BY_STATE,   RestoreState,   nullptr,  screen::Var(SCA.STATE),    "Sort by State",     60,  10,  77,  2, "",       screen::Var(gJumpState),   "STATETAB"},
    {&ScandataRecord::BY_SERVICE, RestoreService, nullptr,  screen::Var(SCA.SERVABVR), "Sort by Service",   57,  10,  74,  5, "",       screen::Var(gJumpService), "SERVTAB"},
    {&ScandataRecord::BY_FREQ,    RestoreFreq,    nullptr,  screen::Var(SCA.FREQ),     "Sort by Frequency", 53,  10,  70,  9, "@n9.4",  screen::Var(gJumpFreq),    "FREQTAB"},
  };
  // clang-format on
  return orders[viewOrder - 1];
}

// -------------------------------------------------------------- screen ---

std::string FrameRow(char fill) { return kFull + std::string(78, fill) + kFull; }

screen::ScreenDef MakeScreen(const Order& o) {
  using namespace screen;
  const std::string dots(static_cast<std::size_t>(o.dots), '.');
  ScreenDef def = Screen(25, 80).At(1, 1).Hue(kWindowHue).Help(o.help);
  // clang-format off
  def.Items({
      // Colours: rows 2-6, column 1 (rows 2-24), column 80 (rows 7-25), rows 23, 24, 25.
      Paint( 2,  2,  5, 79).Hue(kFrameHue),
      Paint( 2,  1, 23,  1).Hue(kFrameHue),
      Paint( 7, 80, 19,  1).Hue(kFrameHue),
      Paint(23,  2,  1, 78).Hue(kRow23Hue),
      Paint(24,  2,  1, 78).Hue(kFrameHue),
      Paint(25,  1,  1, 80).Hue(kFrameHue),
      // Row 1: the menu bar.
      Text( 1,  2, "Add"),   Text( 1,  7, "Change"),    Text( 1, 15, "Delete"),
      Text( 1, 23, "Reports"), Text( 1, 32, "Utilities"), Text( 1, 69, "Quit"), Text( 1, 75, "Help"),
      // Rows 2-5: the frame and the order selector.
      Text( 2,  1, FrameRow(kUpperHalf)),
      Text( 3,  1, std::string(1, kFull)),  Text( 3, 80, std::string(1, kFull)),
      Text( 4,  4, "   Name   "), Text( 4, 19, "   Bank   "), Text( 4, 34, "   State   "),
      Text( 4, 50, "  serVice  "), Text( 4, 65, " Frequency "),
      Text( 5,  1, std::string(1, kFull)),  Text( 5, 80, std::string(1, kFull)),
      // Row 5: the filter's line, blank while no filter is on.
      Display( 5,  2, "@s78", FilterLineVar()),
      // Row 6: the column headings.
      Text( 6,  3, "Bank"), Text( 6,  9, "Channel"), Text( 6, 18, "Name"), Text( 6, 50, "Frequency"),
      Text( 6, 61, "State"), Text( 6, 68, "Service"), Text( 6, 76, "Tag"),
      // Rows 23-25: the frame and the bottom line.
      Text(23,  1, std::string(1, kFull)),  Text(23,  2, std::string(78, kLowerHalf)),
      Text(23, 80, std::string(1, kFull)),
      Text(kBottomRow, 3, o.sortText),      Text(kBottomRow, o.jumpCol, "Jump to" + dots),
      Text(25,  1, FrameRow(kLowerHalf)),
      // The fields: start, locator anchor, the list.
      Entry(kBottomRow, 79),
      Entry(kBottomRow, 79),
      Repeat(kRows).Step(1).Index(gHighlight).Items({
          Point(kListRow, kListCol, 1, kListWidth).Selected(kBarHue),
      }),
  });
  // clang-format on
  return def;
}

// -------------------------------------------------------------- a page ---

void MakeEntry(FreqEntry& e) {
  e.BANK = SCA.BANK;
  e.CHANNEL = SCA.CHANNEL;
  e.NAME = SCA.NAME;
  e.FREQ = SCA.FREQ;
  e.STATE = SCA.STATE;
  e.SERVABVR = SCA.SERVABVR;
  e.COUNTY = SCA.COUNTY;
  e.CITY = SCA.CITY;
}

void Tag(FreqEntry& e) {
  TagMark = MTAGGED(SCANDATA, TagList);
  e.TAG = TagMark;
}

std::vector<browse::Column<FreqEntry>> Columns() {
  // clang-format off
  return {
      { 4, "@n2",   [](FreqEntry& e) { return screen::Var(e.BANK); }},
      {11, "@n3",   [](FreqEntry& e) { return screen::Var(e.CHANNEL); }},
      {18, "@s30",  [](FreqEntry& e) { return screen::Var(e.NAME); }},
      {50, "@n9.4", [](FreqEntry& e) { return screen::Var(e.FREQ); }},
      {62, "@s2",   [](FreqEntry& e) { return screen::Var(e.STATE); }},
      {69, "@s5",   [](FreqEntry& e) { return screen::Var(e.SERVABVR); }},
      {kTagCol, "@s3", [](FreqEntry& e) { return screen::Var(e.TAG); }},
  };
  // clang-format on
}

// ------------------------------------------------------------ commands ---

bool Cancelled() { return LastKey == keys::CtrlEsc || LastKey == events::kCancel; }

int ViewOrderOf(const Order& o) { return static_cast<int>(&o - &OrderOf(1)) + 1; }

// The order of the browse running (for the filter).
int gViewOrder = 1;

// Add: a blank entry, or for keypad * a copy of the highlighted one.
void Add(Browse<FreqEntry>& b) {
  if (LastKey == keys::KeypadStar) {
    b.CurrentRecord();
  } else {
    SCANDATA.Clear(files::Fill::Blank);
    browse::io::Get(SCANDATA, 0);  // no current record
  }
  FormAction = 1;
  RunForm();
  if (FormAction != 0) return;  // cancelled: nothing changes
  TargetRecord = SCANDATA.Pointer();
  if (FilterOn()) {
    // The new entry stays in view under the filter.
    RefreshFilter(gViewOrder, {TargetRecord});
    browse::io::Get(SCANDATA, TargetRecord);
  }
  b.PageAround();
}

// Runs the form with `action` over each tagged entry (the highlighted one
// when none is tagged), in the order of tagging, until the user cancels a
// form. Entries that can no longer be read are passed over. Returns the
// record numbers the form wrote (or deleted).
std::vector<std::uint32_t> OverTags(Browse<FreqEntry>& b, std::int16_t action) {
  std::vector<std::uint32_t> written;
  b.CurrentRecord();
  MTAGCHECK(SCANDATA, TagList);
  for (std::size_t i = 1; i <= TagList.Records(); ++i) {
    TagList.Get(i);
    const std::uint32_t recno = TagList.entry;
    browse::io::Get(SCANDATA, recno);
    if (files::ErrorCode() != 0) continue;
    FormAction = action;
    RunForm();
    if (FormAction == 0) written.push_back(recno);
    if (Cancelled()) break;
  }
  return written;
}

void Change(Browse<FreqEntry>& b) {
  std::vector<std::uint32_t> written = OverTags(b, 2);
  const std::uint32_t target = SCANDATA.Pointer();  // the entry handled last
  UntagAll();
  if (FilterOn() && !written.empty()) {
    // Keys may have changed: the filter's order is found again, the changed
    // entries kept in view.
    if (target != 0) written.push_back(target);
    RefreshFilter(gViewOrder, written);
  }
  // A cancelled form leaves what was typed in the buffer: the page is built
  // around the entry as it is stored.
  if (target != 0) browse::io::Get(SCANDATA, target);
  TargetRecord = target;
  b.PageAround();
}

void Delete(Browse<FreqEntry>& b) {
  for (std::uint32_t recno : OverTags(b, 3)) FilterDeleted(recno);
  UntagAll();
  RefreshRequest = 0;  // the whole page, from its first entry; the bar keeps its row
  b.Refresh();
}

// Set Tagged over the tags in this browse's order; what it wrote is shown
// from the page's first entry on.
void SetTagged(const Order& o) {
  FormAction = 2;
  SETTAGGED(*o.key);
  if (FormAction == 0) RefreshRequest = 0;
}

// The order words of the selector and the order each asks for.
struct OrderWord {
  const char* word;
  std::uint8_t viewOrder;
};
// clang-format off
constexpr OrderWord kOrderWords[] = {
    {"NAME", 1}, {"BANK", 2}, {"STATE", 3}, {"SERVICE", 4}, {"FREQUENCY", 5},
};
// clang-format on

// Ctrl-S: the find window. A new filter shows its first page; clearing it
// shows the whole list around the highlighted entry.
void Find(Browse<FreqEntry>& b) {
  b.CurrentRecord();
  const std::uint32_t highlighted = b.table().Records() ? SCANDATA.Pointer() : 0;
  const FindResult r = FindWindow(gViewOrder);
  screen::DisplayItems();
  if (r == FindResult::Applied) {
    b.FirstPage();
  } else if (r == FindResult::Cleared) {
    if (highlighted != 0) browse::io::Get(SCANDATA, highlighted);
    TargetRecord = highlighted;
    if (highlighted != 0)
      b.PageAround();
    else
      b.FirstPage();
  }
  screen::Select(browse::kListField);
}

// LastKey 12 with a command word, or Space on the list.
void Commands(Browse<FreqEntry>& b, const Order& o) {
  if (LastField == browse::kListField) {
    screen::Update();
    if (b.table().Records() == 0)
      browse::io::Get(SCANDATA, 0);  // nothing highlighted: no current record
    else
      b.CurrentRecord();
  }
  std::int16_t handled = 0;
  GLOBALHOT2(handled);
  GLOBALHOT(handled);
  if (LastKey == events::kCommand && CommandWordUpper == "CTRL_S") {
    Find(b);
    return;
  }
  const int tag = MTAGKEY(SCANDATA, handled, TagList);
  // Under a filter, tag all tags the entries shown. The Bank order's filter
  // (bank 0) is its key's first component.
  if (tag == 1 && FilterOn())
    TAGALL(*FilterFor(gViewOrder));
  else if (tag == 1)
    TAGALL(SCANDATA, *o.key, /*skipFirstEmpty=*/o.skip == BankZero);
  if (tag != 2) {
    if (LastKey == events::kCommand) {
      for (const OrderWord& w : kOrderWords) {
        if (CommandWordUpper == w.word) {
          ViewOrder = w.viewOrder;
          handled = 1;
        }
      }
      if (CommandWordUpper == "REPORTS") {
        REPORTS();
        handled = 1;
      } else if (CommandWordUpper == "UTILITIES") {
        RunUtilMenu({CHECKLIST, [&o] { SetTagged(o); }, RunScannerMenu});
        handled = 1;
      } else if (CommandWordUpper == "CTRL_E" && TagList.Records() > 0) {
        SetTagged(o);
        handled = 1;
      }
    }
    if (ViewOrder != 0) {
      // The main loop starts the browse of that order (this one again when it
      // is the same), and that browse keeps the tags.
      OrderSwitched = 1;
      b.Leave();
      return;
    }
  }
  b.Refresh();
  screen::Select(browse::kListField);
  if (handled == 0) CHIRP();
}

browse::BrowseConfig<FreqEntry> Config(const Order& o) {
  browse::BrowseConfig<FreqEntry> c;
  c.file = &SCANDATA;
  c.key = o.key;
  c.rows = kRows;
  c.list = {kListRow, kListCol, kRows, kListWidth};
  c.highlight = &gHighlight;
  c.columns = Columns();
  c.makeEntry = MakeEntry;
  c.restoreKey = o.restore;
  if (o.skip) c.skip = o.skip;
  c.escStaysOpen = 1;
  c.locator = browse::LocatorConfig{
      o.keyField, browse::LocatorDisplay{kBottomRow, o.locCol, o.locWidth, o.locPicture, o.locVar}};
  c.alertKeys = {events::kAdd,   events::kChange, events::kDelete,
                 keys::CtrlLeft, keys::CtrlRight, keys::KeypadStar};
  c.tag = Tag;
  c.clickCheck = [] { MTAGBUTTON(kTagCol, kTagWidth, kListRow, kRows); };
  c.commands = [&o](Browse<FreqEntry>& b) { Commands(b, o); };
  c.subset = [&o] { return FilterFor(ViewOrderOf(o)); };
  // clang-format off
  c.keys = {
      {keys::Ins,        Add},
      {events::kAdd,     Add},
      {keys::KeypadStar, Add},
      {keys::Enter,      Change},
      {keys::CtrlEnter,  Change},
      {events::kChange,  Change},
      {keys::Del,        Delete},
      {events::kDelete,  Delete},
  };
  // clang-format on
  return c;
}

// One frequency browse, from its start to the way out.
void RunBrowse(int viewOrder) {
  const Order& o = OrderOf(viewOrder);
  const std::uint8_t switched = OrderSwitched;
  HitMap hitMap = FrequencyBrowseHitMap();
  screen::Window window = OPENSCREEN(FrequencyBrowseScreen(viewOrder), 0, hitMap);
  const CommandKeyScope setTaggedKey({keys::Ctrl('E')});  // Ctrl-E: Set Tagged
  if (switched == 0) UntagAll();  // tags survive an order switch only
  if (switched == 0) ClearFilter();  // and so does a filter
  gViewOrder = viewOrder;
  FilterFor(viewOrder);  // a filter finds its entries in this order
  CommandKeyScope findKey({keys::Ctrl('S')});
  gHighlight = 1;
  Browse<FreqEntry> browse(Config(o));
  browse.Run(window, hitMap);
}

}  // namespace

const screen::ScreenDef& FrequencyBrowseScreen(int viewOrder) {
  static const screen::ScreenDef screens[5] = {
      MakeScreen(OrderOf(1)), MakeScreen(OrderOf(2)), MakeScreen(OrderOf(3)),
      MakeScreen(OrderOf(4)), MakeScreen(OrderOf(5)),
  };
  return screens[viewOrder - 1];
}

const HitMap& FrequencyBrowseHitMap() {
  // The five screens differ only below the list; the regions are the first's.
  static const HitMap map = [] {
    const screen::ScreenDef& def = FrequencyBrowseScreen(1);
    HitMap m;
    for (const char* word : {"Add", "Change", "Delete", "Reports", "Utilities", "Quit", "Help"})
      m.push_back(MenuBarRegion(def, word));
    for (const char* order : {"   Name   ", "   Bank   ", "   State   ", "  serVice  ", " Frequency "})
      m.push_back(ButtonRegion(def, order, 2));
    // row col field              item            height width
    m.push_back({7, 3, browse::kListField, regions::kList, 16, 77});  // the list area
    return m;
  }();
  return map;
}

void SetFrequencyForm(FrequencyForm form) { gForm = form; }

void NAMELIST() { RunBrowse(1); }
void BANKNAME() { RunBrowse(2); }
void STATELIST() { RunBrowse(3); }
void SERVICELIST() { RunBrowse(4); }
void FREQLIST() { RunBrowse(5); }

}  // namespace skelmar
