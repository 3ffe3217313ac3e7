#include "services/service_list.h"

#include <cstdint>
#include <string>

#include "ui/hit_regions.h"
#include "ui/lists/engine.h"
#include "ui/lists/form_list.h"
#include "services/addservice.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"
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

// The highlight index: the repeat index of the list block.
std::uint8_t gHighlight = 1;

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(22, 43).Hue(0x1F).Help("SERLIST");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 21, 42),                                // rows 1 to 21, columns 1 to 42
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
void Add(Browse<ServiceEntry>& b) { browse::FormAdd(b, SERLIST, ADDSERVICE); }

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

void Delete(Browse<ServiceEntry>& b) { browse::FormDelete(b, ADDSERVICE); }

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
  browse::FormListSettings(c, kOptions);
  auto change = [openedWith](Browse<ServiceEntry>& b) { Change(b, openedWith); };
  c.keys = browse::FormListKeys<ServiceEntry>(Add, change, Delete);
  return c;
}

}  // namespace

const screen::ScreenDef& ServiceListScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap ServiceListHitMap() {
  const screen::ScreenDef& def = ServiceListScreen();
  // clang-format off
  return {
      ButtonRegion(def, "  Add  ", 2), ButtonRegion(def, " Change ", 2),
      ButtonRegion(def, " Delete ", 2),
      // row col field              item            height width
      { 4,  4, browse::kListField, regions::kList, 15,    30},  // list area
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
