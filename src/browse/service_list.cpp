#include "browse/service_list.h"

#include <cstdint>
#include <string>

#include "browse/engine.h"
#include "forms/addservice.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "shell/globals.h"
#include "shell/mouse_layer.h"
#include "shell/window_helpers.h"
#include "store/records.h"

namespace skelmar {

namespace {

using browse::Browse;

// A page entry: the two columns and the record number.
struct ServiceEntry {
  FixedString<20> SERV;
  FixedString<5> ABVR;
  std::uint32_t recno = 0;
};

constexpr int kRows = 15;
constexpr int kOptions = 3;  // shadow column and row
constexpr int kSelectMode = 4;
constexpr int kAddCode = events::kAdd;
constexpr int kChangeCode = events::kChange;
constexpr int kDeleteCode = events::kDelete;

// The highlight index: the repeat index of the list block.
std::uint8_t gHighlight = 1;

constexpr char kFull = static_cast<char>(219);
constexpr char kUpperHalf = static_cast<char>(223);
constexpr char kLowerHalf = static_cast<char>(220);

std::string FrameRow(char fill, int inner) { return kFull + std::string(inner, fill) + kFull; }

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(22, 43).Hue(0x1F).Help("SERLIST");
  // clang-format off
  def.Items({
      Text(1, 1, FrameRow(kUpperHalf, 40)),
      Repeat(19, 2).Step(1, 41).Items({
          Text(2, 1, std::string(1, kFull)),       // sides: columns 1 and 42, rows 2 to 20
      }),
      Text(21, 1, FrameRow(kLowerHalf, 40)),
      Text(2, 16, "Service List"),
      Text(3, 5, "Service"),        Text(3, 28, "Service Code"),
      Text(19, 8, "  Add  "),       Text(19, 18, " Change "),   Text(19, 29, " Delete "),
      Entry(19, 37),                                           // 1 start
      Entry(19, 37),                                           // 2 anchor
      Repeat(kRows).Step(1).Index(gHighlight).Items({
          Point(4, 4, 1, 30).Selected(0x70),                   // 3 the list
      }),
      SeeThrough(1, 43, 22, 1),
      SeeThrough(22, 1, 1, 43),
  });
  // clang-format on
  return def;
}

screen::Var Serv(ServiceEntry& e) { return screen::Var(e.SERV); }
screen::Var Abvr(ServiceEntry& e) { return screen::Var(e.ABVR); }

bool ReadFailed() { return !files::Error().empty(); }

// Add: a blank service, or (gray *) a copy of the highlighted one.
void Add(Browse<ServiceEntry>& b) {
  if (LastKey == keys::KeypadStar) {
    b.CurrentRecord();
  } else {
    SERLIST.Clear();
    SERLIST.Get(0);
  }
  FormAction = 1;
  ADDSERVICE();
  if (FormAction != 0) return;
  TargetRecord = SERLIST.Pointer();
  if (b.scrollBar()) b.scrollBar()->SetRecordCount(SERLIST.Records());
  b.PageAround();
}

// Change, or in select mode the choice of the highlighted service.
void Change(Browse<ServiceEntry>& b, std::int16_t openedWith) {
  b.CurrentRecord();
  const bool readOk = !ReadFailed();
  if (openedWith == kSelectMode && LastKey == keys::Enter) {
    // Only a service that could be read is handed back.
    if (readOk) {
      FormAction = 0;
      b.Leave();
    }
    return;
  }
  if (readOk) {
    FormAction = 2;
    ADDSERVICE();
    // A cancelled form leaves what was typed in the buffer: the page is built
    // around the service as it is stored.
    if (FormAction != 0 && SERLIST.Pointer() != 0) SERLIST.Get(SERLIST.Pointer());
  }
  TargetRecord = SERLIST.Pointer();
  b.PageAround();
}

void Delete(Browse<ServiceEntry>& b) {
  b.CurrentRecord();
  if (ReadFailed()) return;
  FormAction = 3;
  ADDSERVICE();
  if (FormAction != 0) return;
  if (b.scrollBar()) b.scrollBar()->RecordDeleted();
  RefreshRequest = 0;
  b.Refresh();
}

// LastKey 12 with a command word, Space on the list: the list has no words of
// its own, so the hot-key handlers decide and an unhandled word chirps.
void Commands(Browse<ServiceEntry>& b) {
  if (LastField == browse::kListField) {
    screen::Update();
    b.CurrentRecord();
  }
  std::int16_t handled = 0;
  GLOBALHOT2(handled);
  GLOBALHOT(handled);
  b.Refresh();
  screen::Select(browse::kListField);
  if (handled == 0) CHIRP();
}

browse::BrowseConfig<ServiceEntry> Config(std::int16_t openedWith) {
  browse::BrowseConfig<ServiceEntry> c;
  c.file = &SERLIST;
  c.key = &SerlistRecord::SLIST;
  c.rows = kRows;
  c.list = {4, 4, kRows, 30};
  c.highlight = &gHighlight;
  // clang-format off
  c.columns = {
      {5,  "@s20", Serv},
      {28, "@s5",  Abvr},
  };
  // clang-format on
  c.makeEntry = [](ServiceEntry& e) {
    e.SERV = SER.SERV;
    e.ABVR = SER.ABVR;
  };
  c.restoreKey = [](const ServiceEntry& e) { SER.SERV = e.SERV; };
  c.escStaysOpen = 0;
  c.scrollBar = browse::ScrollBarConfig{kOptions, -1};
  c.alertKeys = {kAddCode,       kChangeCode,     kDeleteCode,
                 keys::CtrlLeft, keys::CtrlRight, keys::KeypadStar};
  c.commands = Commands;
  auto change = [openedWith](Browse<ServiceEntry>& b) { Change(b, openedWith); };
  // clang-format off
  c.keys = {
      {keys::Ins,        Add},
      {kAddCode,         Add},
      {keys::KeypadStar, Add},
      {keys::Enter,      change},
      {keys::CtrlEnter,  change},
      {kChangeCode,      change},
      {keys::Del,        Delete},
      {kDeleteCode,      Delete},
  };
  // clang-format on
  return c;
}

}  // namespace

const screen::ScreenDef& ServiceListScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap ServiceListHitMap() {
  // clang-format off
  return {
      // row col field             item              height width
      {19,  8, regions::kButton,  0,                2,     7},   // Add
      {19, 18, regions::kButton,  0,                2,     8},   // Change
      {19, 29, regions::kButton,  0,                2,     8},   // Delete
      { 4,  4, browse::kListField, regions::kList,  15,    30},  // list area
  };
  // clang-format on
}

void SERVLOOK() {
  const std::int16_t openedWith = FormAction;
  HitMap hitMap = ServiceListHitMap();
  screen::Window window = OPENSCREEN(ServiceListScreen(), kOptions, hitMap);
  gHighlight = 1;
  Browse<ServiceEntry> list(Config(openedWith));
  list.Run(window, hitMap);
}

}  // namespace skelmar
