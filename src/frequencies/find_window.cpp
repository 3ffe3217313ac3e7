#include "frequencies/find_window.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "store/records.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

// ------------------------------------------------------------ the filter ---

struct Filter {
  bool on = false;
  EntryMatch match;
  int viewOrder = 0;  // the order its list is built for
  KeyOrderList list;
  std::size_t total = 0;
};
Filter gFilter;

FixedString<78> gLine = [] {
  FixedString<78> s;
  s.clear();
  return s;
}();
std::string gLineText(78, ' ');

const Key& KeyOf(int viewOrder) {
  static const Key* const keys[5] = {&ScandataRecord::BY_NAME, &ScandataRecord::BY_BANK,
                                     &ScandataRecord::BY_STATE, &ScandataRecord::BY_SERVICE,
                                     &ScandataRecord::BY_FREQ};
  return *keys[viewOrder - 1];
}

void ShowLine() {
  if (!gFilter.on) {
    gLine.clear();
  } else {
    char text[96];
    std::snprintf(text, sizeof text,
                  "Filter: %zu of %zu \xFA Ctrl-S changes, Esc in the find window clears it",
                  gFilter.list.Live(), gFilter.total);
    const std::string t(text);
    const std::size_t pad = t.size() < 78 ? (78 - t.size()) / 2 : 0;
    gLine = std::string(pad, ' ') + t;
  }
  gLineText = std::string(gLine.view());
}

// The entries of the order that match (or are kept), into `list`; the count
// of the whole order into `total`.
void Build(const EntryMatch& match, int viewOrder, const std::vector<std::uint32_t>& keep,
           KeyOrderList& list, std::size_t& total) {
  const EntryMatcher matches(match);
  ScandataRecord rec;
  FixedString<120> memo;
  std::memset(&rec, ' ', sizeof rec);
  memo.clear();
  std::vector<int> fields = matches.Fields();
  // SQLite leaves out what cannot match; the matcher decides. Entries kept
  // in view are read whatever they hold.
  files::KeyedFile::Contains narrow;
  if (!keep.empty() || !matches.Narrowing(&narrow)) narrow = {};
  const bool bankOrder = viewOrder == 2;  // its browse leaves bank 0 out
  if (bankOrder)
    for (std::size_t i = 0; i < kScandataDef.fields.size(); ++i)
      if (std::strcmp(kScandataDef.fields[i].name, "BANK") == 0)
        fields.push_back(static_cast<int>(i));
  KeyOrderList kept;  // a set of the kept numbers, found in constant time
  for (std::uint32_t r : keep) kept.Append(r);
  list.Free();
  total = 0;
  // The whole order's count, from its index (the Bank order's list leaves
  // bank 0 out).
  total = SCANDATA.KeyRecords(KeyOf(viewOrder), bankOrder);
  SCANDATA.ReadAll(KeyOf(viewOrder), fields, narrow, &rec, &memo, [&](std::uint32_t recno) {
    if (bankOrder && rec.BANK == 0) return true;
    if (matches(rec, memo) || (!keep.empty() && kept.IndexOf(recno))) list.Append(recno);
    return true;
  });
}

// --------------------------------------------------------- the window ---

constexpr int kEntryHue = 0x71;
constexpr int kMessageHue = 0x1E;

FixedString<30> gText;
FixedString<12> gWhere;
Decimal gFrom, gTo;
char gMonitored = ' ';
FixedString<56> gMessage;

// The entries of the "Look in" menu, in the order of MatchField.
constexpr const char* kWhere[kMatchFields] = {
    "Every field", "Name",         "Service",      "City",    "County",
    "State",       "User field 1", "User field 2", "Remarks",
};

constexpr int kTextField = 2, kWhereField = 3, kMonitoredField = 6, kStopField = 7;

screen::ScreenDef MakeWindow() {
  using namespace screen;
  ScreenDef def = Screen(15, 64).At(5, 9).Hue(0x1F).Help("FINDWIN");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 15, 64),
      Text( 2, 25, "Find in the list"),
      Text( 3,  4, "Text to find...."),
      Text( 5,  4, "Look in"),
      Text( 9,  4, "From MHz...."),
      Text( 9, 32, "To MHz......"),
      Text(14,  8, "  Help  "), Text(14, 28, "   Ok   "), Text(14, 48, " Cancel "),
      Display(12, 4, "@s56", gMessage).Hue(kMessageHue),
      //    row col  picture  variable                                      no.
      Entry(14, 60),                                                       // 1 start
      Entry(3, 21, "@s30", gText).Hue(kEntryHue).LeftJustify(),            // 2 the text
      Menu(5, 3, gWhere, {                                                 // 3 where to look
          Option(kWhere[0],  5, 20), Option(kWhere[1],  5, 38), Option(kWhere[2], 5, 56),
          Option(kWhere[3],  6, 20), Option(kWhere[4],  6, 38), Option(kWhere[5], 6, 56),
          Option(kWhere[6],  7, 20), Option(kWhere[7],  7, 38), Option(kWhere[8], 7, 56),
      }).Pic("@s12"),
      Entry(9, 17, "@n9.4", gFrom).Hue(kEntryHue).NoNegative(),            // 4 from
      Entry(9, 45, "@n9.4", gTo).Hue(kEntryHue).NoNegative(),              // 5 to
      Menu(11, 3, Var(), {                                                 // 6 a check box
          Option("Only monitored", 11, 20),
      }),
      Entry(11, 40),                                                       // 7 stop: apply
  });
  // clang-format on
  return def;
}

MatchField WhereChosen() {
  const std::string w = gWhere.str();
  for (int i = 0; i < kMatchFields; ++i)
    if (w == kWhere[i]) return static_cast<MatchField>(i);
  return MatchField::Every;
}

EntryMatch Typed() {
  EntryMatch m;
  m.text = gText.str();
  m.field = WhereChosen();
  if (!gFrom.zero()) m.fromUnits = gFrom.units();
  if (!gTo.zero()) m.toUnits = gTo.units();
  m.monitored = gMonitored == 'X' || gMonitored == 'x';
  return m;
}

void Load(const EntryMatch& m) {
  gText = m.text;
  gWhere = kWhere[static_cast<int>(m.field)];
  gFrom.clear();
  gTo.clear();
  if (m.fromUnits) gFrom.setUnits(*m.fromUnits);
  if (m.toUnits) gTo.setUnits(*m.toUnits);
  gMonitored = m.monitored ? 'X' : ' ';
  gMessage.clear();
}

}  // namespace

// ------------------------------------------------------------- filter ---

bool FilterOn() { return gFilter.on; }

KeyOrderList* FilterFor(int viewOrder) {
  if (!gFilter.on) return nullptr;
  if (gFilter.viewOrder != viewOrder) {
    Build(gFilter.match, viewOrder, {}, gFilter.list, gFilter.total);
    gFilter.viewOrder = viewOrder;
    if (gFilter.list.Live() == 0) {
      // None of its entries is in this order (the Bank order leaves out
      // those without a bank): the filter ends and the whole list shows,
      // rather than an empty list.
      ClearFilter();
      return nullptr;
    }
    ShowLine();
  }
  return &gFilter.list;
}

const EntryMatch& FilterMatch() { return gFilter.match; }
std::size_t FilterShown() { return gFilter.on ? gFilter.list.Live() : 0; }
std::size_t FilterTotal() { return gFilter.total; }

bool ApplyFilter(const EntryMatch& match, int viewOrder, const std::vector<std::uint32_t>& keep) {
  KeyOrderList list;
  std::size_t total = 0;
  Build(match, viewOrder, keep, list, total);
  if (list.Live() == 0) return false;
  gFilter.list.Free();
  gFilter.on = true;
  gFilter.match = match;
  gFilter.viewOrder = viewOrder;
  gFilter.list = std::move(list);
  gFilter.total = total;
  ShowLine();
  return true;
}

void RefreshFilter(int viewOrder, const std::vector<std::uint32_t>& keep) {
  if (!gFilter.on) return;
  Build(gFilter.match, viewOrder, keep, gFilter.list, gFilter.total);
  gFilter.viewOrder = viewOrder;
  if (gFilter.list.Live() == 0) ClearFilter();
  ShowLine();
}

void FilterDeleted(std::uint32_t recno) {
  if (!gFilter.on) return;
  if (gFilter.list.MarkGone(recno) && gFilter.total > 0) --gFilter.total;
  if (gFilter.list.Live() == 0) ClearFilter();
  ShowLine();
}

void ClearFilter() {
  gFilter.on = false;
  gFilter.list.Free();
  gFilter.total = 0;
  gFilter.viewOrder = 0;
  ShowLine();
}

const std::string& FilterLine() { return gLineText; }
FixedString<78>& FilterLineVar() { return gLine; }

// ------------------------------------------------------------- window ---

const screen::ScreenDef& FindWindowScreen() {
  static const screen::ScreenDef def = MakeWindow();
  return def;
}

HitMap FindWindowHitMap() {
  const screen::ScreenDef& def = FindWindowScreen();
  HitMap m = {ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "),
              ButtonRegion(def, " Cancel "), FieldRegion(def, kTextField)};
  for (const HitRegion& r : MenuRegions(def, kWhereField)) m.push_back(r);
  m.push_back(FieldRegion(def, 4));
  m.push_back(FieldRegion(def, 5));
  m.push_back(EntryRegion(def, kMonitoredField, 1));  // the check box
  return m;
}

FindResult FindWindow(int viewOrder) {
  Load(gFilter.on ? gFilter.match : EntryMatch{});
  HitMap hitMap = FindWindowHitMap();
  screen::Window window = OPENSCREEN(FindWindowScreen(), 0, hitMap);
  INITTOGGLE(hitMap);
  screen::Display();
  std::int16_t jump = 0;
  for (;;) {
    DialogStepStart(hitMap);
    DirectJump = 0;
    EscStaysOpen = 0;
    ToggleStates[kMonitoredField - 1] = gMonitored;
    BULLET(screen::Row(), screen::Col(), 2);
    const int r = ACCEPT_TEST(jump);
    if (r == 1) {
      // Esc at the top clears the filter; Ctrl-Esc and Cancel leave it.
      if (LastKey == keys::Esc) {
        ClearFilter();
        return FindResult::Cleared;
      }
      return FindResult::Cancelled;
    }
    if (r == 2) continue;
    ToggleStates[kMonitoredField - 1] = gMonitored;
    ASSIGNMENU(kWhereField, screen::Var(gWhere));
    ASSIGNMENU(kMonitoredField, screen::Var(gMonitored));
    if (LastKey == events::kCommand) {
      DialogCommandWord();
      continue;
    }
    const bool apply =
        LastField == kStopField || (LastField == kTextField && LastKey == keys::Enter);
    if (!apply) continue;
    if (jump != 0 && LastField == kStopField) continue;
    screen::Update();
    const EntryMatch typed = Typed();
    if (typed.empty()) {  // a find of nothing: the whole list
      ClearFilter();
      return FindResult::Cleared;
    }
    if (ApplyFilter(typed, viewOrder)) return FindResult::Applied;
    gMessage = kNoMatchText;
    screen::DisplayItems();
    screen::Select(kTextField);
  }
}

}  // namespace skelmar
