#include "printers/printer_lists.h"

#include <cstdint>
#include <string>
#include <utility>

#include "ui/hit_regions.h"
#include "ui/lists/engine.h"
#include "ui/lists/form_list.h"
#include "printers/addprinter.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"
#include "store/records.h"

namespace skelmar {

namespace {

using browse::Browse;

// A page entry: the printer's name and its record number.
struct PrinterEntry {
  FixedString<40> PRINTERNAME;
  std::uint32_t recno = 0;
};

constexpr int kControlRows = 15;
constexpr int kChooseRows = 17;
constexpr int kOptions = 3;  // shadow column and row

// The highlight indexes: the repeat indexes of the two list blocks.
std::uint8_t gControlRow = 1;
std::uint8_t gChooseRow = 1;

// Set when Enter chose a printer during this run of the choice list: the list
// is then left with FormAction 2 (each pass of the list restores the value it
// was opened with).
bool gChosen = false;

screen::ScreenDef MakeControlScreen() {
  using namespace screen;
  ScreenDef def = Screen(22, 51).Hue(0x1F).Help("PRTHELP");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 21, 50),                                // rows 1 to 21, columns 1 to 50
      Text(2, 16, "Printer Control Codes"),
      Text(19, 12, "  Add  "),      Text(19, 22, " Change "),   Text(19, 33, " Delete "),
      Entry(19, 45),                                           // 1 start
      Entry(19, 45),                                           // 2 anchor
      Repeat(kControlRows).Step(1).Index(gControlRow).Items({
          Point(4, 5, 1, 42).Selected(0x70),                   // 3 the list
      }),
      SeeThrough(1, 51, 22, 1),
      SeeThrough(22, 1, 1, 51),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeChooseScreen() {
  using namespace screen;
  ScreenDef def = Screen(22, 51).Hue(0x1F).Help("PRTHELP1");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 21, 50),                                // rows 1 to 21, columns 1 to 50
      Text(2, 19, "Select Printer"),
      Entry(2, 45),                                            // 1 start
      Entry(2, 45),                                            // 2 anchor
      Repeat(kChooseRows).Step(1).Index(gChooseRow).Items({
          Point(4, 5, 1, 42).Selected(0x70),                   // 3 the list
      }),
      SeeThrough(1, 51, 22, 1),
      SeeThrough(22, 1, 1, 51),
  });
  // clang-format on
  return def;
}

screen::Var Name(PrinterEntry& e) { return screen::Var(e.PRINTERNAME); }

bool ReadFailed() { return files::ErrorCode() != 0; }

// --- Printer Controls ---

// Add: a blank printer, or (keypad *) a copy of the highlighted one.
void Add(Browse<PrinterEntry>& b) { browse::FormAdd(b, PRTCTL, ADDPRINTER); }

void Change(Browse<PrinterEntry>& b) {
  b.CurrentRecord();
  if (ReadFailed()) return;
  FormAction = 2;
  ADDPRINTER();
  if (FormAction != 0) return;
  TargetRecord = PRTCTL.Pointer();
  b.PageAround();
}

void Delete(Browse<PrinterEntry>& b) { browse::FormDelete(b, ADDPRINTER); }

// --- Choose Printer ---

// The printer of the bar becomes the printer of the reports: its four
// sequences are copied into the settings record.
void Choose(Browse<PrinterEntry>& b) {
  b.CurrentRecord();
  if (ReadFailed()) return;
  FormAction = 2;
  gChosen = true;
  DEFAULTS.Get(1);
  if (ReadFailed()) return;  // no settings record: nothing to rewrite
  DEF.CONDON = PRT.CPRESSON;
  DEF.CONDOFF = PRT.CPRESSOFF;
  DEF.LINE8 = PRT.LINES8;
  DEF.LINE6 = PRT.LINES6;
  DEFAULTS.Put();
  if (ReadFailed()) STOP(files::Error());
}

void SwitchedOff(Browse<PrinterEntry>&) { CHIRP(); }

// --- Both lists ---

browse::BrowseConfig<PrinterEntry> Config(int rows, std::uint8_t* highlight) {
  browse::BrowseConfig<PrinterEntry> c;
  c.file = &PRTCTL;
  c.key = &PrtctlRecord::PRNTNXD;
  c.rows = rows;
  c.list = {4, 5, rows, 42};
  c.highlight = highlight;
  c.columns = {{6, "@s40", Name}};
  c.makeEntry = [](PrinterEntry& e) { e.PRINTERNAME = PRT.PRINTERNAME; };
  c.restoreKey = [](const PrinterEntry& e) { PRT.PRINTERNAME = e.PRINTERNAME; };
  browse::FormListSettings(c, kOptions);
  return c;
}

}  // namespace

const screen::ScreenDef& PrinterControlScreen() {
  static const screen::ScreenDef def = MakeControlScreen();
  return def;
}

HitMap PrinterControlHitMap() {
  const screen::ScreenDef& def = PrinterControlScreen();
  // clang-format off
  return {
      ButtonRegion(def, "  Add  ", 2), ButtonRegion(def, " Change ", 2),
      ButtonRegion(def, " Delete ", 2),
      // row col field              item            height width
      { 4,  5, browse::kListField, regions::kList, 15,    42},  // list area
  };
  // clang-format on
}

const screen::ScreenDef& ChoosePrinterScreen() {
  static const screen::ScreenDef def = MakeChooseScreen();
  return def;
}

HitMap ChoosePrinterHitMap() {
  // clang-format off
  return {
      // row col field              item            height width
      { 4,  5, browse::kListField, regions::kList, 17,    42},  // list area
  };
  // clang-format on
}

void PRTCONTROL() {
  browse::BrowseConfig<PrinterEntry> c = Config(kControlRows, &gControlRow);
  c.keys = browse::FormListKeys<PrinterEntry>(Add, Change, Delete);
  HitMap hitMap = PrinterControlHitMap();
  screen::Window window = OPENSCREEN(PrinterControlScreen(), kOptions, hitMap);
  gControlRow = 1;
  Browse<PrinterEntry> list(std::move(c));
  list.Run(window, hitMap);
}

void CHOSEPRT() {
  browse::BrowseConfig<PrinterEntry> c = Config(kChooseRows, &gChooseRow);
  // Enter chooses; adding and deleting are switched off.
  c.keys = browse::FormListKeys<PrinterEntry>(SwitchedOff, Choose, SwitchedOff);
  HitMap hitMap = ChoosePrinterHitMap();
  screen::Window window = OPENSCREEN(ChoosePrinterScreen(), kOptions, hitMap);
  gChooseRow = 1;
  gChosen = false;
  Browse<PrinterEntry> list(std::move(c));
  list.Run(window, hitMap);
  if (gChosen) FormAction = 2;
}

}  // namespace skelmar
