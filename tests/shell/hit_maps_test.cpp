// Every click region of every window lands on the item it names: a field's
// region covers the field's cells, a menu entry's its text, a button's its
// caption, a menu-bar word a word of the top line, and no region leaves its
// window. Most regions are read off the screens (ui/hit_regions.h); list
// areas, check boxes, the viewer's lines and the progress window's button
// are still written by hand, and this is where they are held to their
// screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frequencies/addbank.h"
#include "frequencies/set_tagged.h"
#include "frequencies/find_window.h"
#include "frequencies/frequency_browses.h"
#include "output/report_pause.h"
#include "platform/screen/definition.h"
#include "printers/addprinter.h"
#include "printers/printer_lists.h"
#include "reports/filter_prompts.h"
#include "reports/report_menus.h"
#include "scanner_menu/scanner_menu.h"
#include "services/addservice.h"
#include "services/service_list.h"
#include "ui/lists/engine.h"
#include "ui/mouse_layer.h"
#include "utilities/userfields.h"
#include "utilities/util_menu.h"
#include "viewer/viewer.h"
#include "viewer/viewer_dialogs.h"

namespace skelmar::testing {
namespace {

using screen::Item;
using screen::ItemKind;
using screen::ScreenDef;

struct Window {
  const char* name;
  std::function<const ScreenDef&()> screen;
  std::function<HitMap()> hitMap;
};

std::string TrimRight(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The characters the Text items put at (row, col) over width cells, a
// Display item's cells as 'D' (its text is a variable's), '\0' where none.
std::string TextAt(const ScreenDef& def, int row, int col, int width) {
  std::string cells(static_cast<std::size_t>(width), '\0');
  for (const screen::FlatItem& f : def.flat()) {
    const Item& it = *f.item;
    if (f.repeat >= 0 || it.row != row) continue;
    std::string text;
    if (it.kind == ItemKind::Text)
      text = it.text;
    else if (it.kind == ItemKind::Display)
      text.assign(static_cast<std::size_t>(it.picture.width ? it.picture.width : it.width), 'D');
    for (int c = 0; c < width; ++c) {
      const int at = col + c - it.col;
      if (at >= 0 && at < static_cast<int>(text.size()))
        cells[static_cast<std::size_t>(c)] = text[static_cast<std::size_t>(at)];
    }
  }
  return cells;
}

// A blank between words (the no-break space too) or no text at all.
bool Gap(char c) { return c == ' ' || c == '\xFF' || c == '\0'; }

// Columns a field occupies.
int FieldWidth(const Item& it) {
  if (it.kind == ItemKind::MultiLine || it.kind == ItemKind::Point) return it.cols;
  return it.picture.width;
}

// What is wrong with region r of the window, or "" when it lands on its item.
std::string Check(const ScreenDef& def, const HitRegion& r) {
  if (r.height == 0 || r.width == 0) return "it is empty";
  if (r.row < 1 || r.column < 1 || r.row + r.height - 1 > def.rows ||
      r.column + r.width - 1 > def.cols)
    return "it leaves the window of " + std::to_string(def.rows) + " x " + std::to_string(def.cols);
  if (r.field == regions::kButton || r.field == regions::kMenuBar) {
    // A caption: text on its first row (a taller region takes the button's
    // shadow row beneath), on a menu bar one word with a gap either side.
    const std::string cells = TextAt(def, r.row, r.column, r.width);
    if (cells.find('\0') != std::string::npos || TrimRight(cells).empty())
      return "the row under it is not all text: \"" + cells + "\"";
    if (r.field == regions::kMenuBar) {
      const std::string around = TextAt(def, r.row, r.column - 1, r.width + 2);
      if (Gap(cells.front()) || Gap(cells.back()) || !Gap(around.front()) || !Gap(around.back()))
        return "it is not one word: \"" + around + "\"";
    }
    return "";
  }
  if (r.field == 0) return "";  // an area the window handles itself
  if (r.field > def.fieldCount()) return "there is no field " + std::to_string(r.field);
  const Item& field = *def.field(r.field).item;
  if (r.item == regions::kList) {
    if (field.kind != ItemKind::Point) return "field " + std::to_string(r.field) + " is no list";
    return "";
  }
  if (field.kind == ItemKind::Menu && r.item != 0) {
    const int n = r.item == regions::kBoxLabel ? 1 : r.item;
    if (n > static_cast<int>(field.options.size()))
      return "field " + std::to_string(r.field) + " has no entry " + std::to_string(n);
    const screen::MenuOption& o = field.options[static_cast<std::size_t>(n - 1)];
    const int len = static_cast<int>(TrimRight(o.text).size());
    if (r.row != o.row) return "entry " + std::to_string(n) + " is on row " + std::to_string(o.row);
    if (r.item != regions::kBoxLabel && r.column == o.col && r.width == len) return "";
    // A check box: the box, one cell left of its label, and the label's area
    // holding the label.
    if (field.options.size() == 1 && r.item == 1 && r.width == 1 && r.column < o.col) return "";
    if (r.item == regions::kBoxLabel && r.column <= o.col && r.column + r.width >= o.col + len)
      return "";
    return "entry " + std::to_string(n) + " \"" + o.text + "\" is at column " +
           std::to_string(o.col) + ", " + std::to_string(len) + " wide";
  }
  if (r.item != 0) return "item " + std::to_string(r.item) + " of a field that is no menu";
  if (r.row != field.row || r.column != field.col || r.width != FieldWidth(field) ||
      (field.kind == ItemKind::MultiLine && r.height != field.rows))
    return "field " + std::to_string(r.field) + " is at row " + std::to_string(field.row) +
           ", column " + std::to_string(field.col) + ", " + std::to_string(FieldWidth(field)) +
           " wide";
  return "";
}

TEST(HitMaps, EveryRegionLandsOnItsItem) {
  // (Not yet here: the report destination's windows, output/destination.h.)
  // clang-format off
  const std::vector<Window> windows = {
      {"Utilities menu",    UtilMenuScreen,     UtilMenuHitMap},
      {"user fields",       UserFieldsScreen,   UserFieldsHitMap},
      {"service form",      AddServiceScreen,   AddServiceHitMap},
      {"service list",      ServiceListScreen,  ServiceListHitMap},
      {"printer form",      AddPrinterScreen,   AddPrinterHitMap},
      {"printer controls",  PrinterControlScreen, PrinterControlHitMap},
      {"printer choice",    ChoosePrinterScreen, ChoosePrinterHitMap},
      {"frequency form",    AddBankScreen,      [] { return AddBankHitMap(); }},
      {"set tagged",        SetTaggedScreen,    SetTaggedHitMap},
      {"set tagged asks",   SetTaggedAskScreen, SetTaggedAskHitMap},
      {"name browse",       [] () -> const ScreenDef& { return FrequencyBrowseScreen(1); },
                            [] { return FrequencyBrowseHitMap(); }},
      {"find window",       FindWindowScreen,   FindWindowHitMap},
      {"progress",          output::ProgressScreen, output::ProgressHitMap},
      {"viewer",            viewer::ViewerScreen, viewer::ViewerHitMap},
      {"search",            viewer::FindScreen, viewer::FindHitMap},
      {"jump",              viewer::JumpScreen, viewer::JumpHitMap},
      {"copies",            viewer::CopiesScreen, viewer::CopiesHitMap},
      {"scanner menu",      ScannerMenuScreen,  ScannerMenuHitMap},
      {"scanner port",      ScannerPortScreen,  ScannerPortHitMap},
      {"scanner note",      ScannerNoteScreen,  ScannerNoteHitMap},
      {"scanner asks",      ScannerAskScreen,   ScannerAskHitMap},
  };
  // clang-format on
  std::vector<Window> all = windows;
  for (FilterPrompt p : {FilterPrompt::State, FilterPrompt::Service, FilterPrompt::Frequency})
    all.push_back({"filter prompt", [p]() -> const ScreenDef& { return FilterPromptScreen(p); },
                   [p] { return FilterPromptHitMap(p); }});
  for (ReportMenu m : {ReportMenu::Reports, ReportMenu::Bank,
                                ReportMenu::State, ReportMenu::Service,
                                ReportMenu::Frequency})
    all.push_back({"report menu", [m]() -> const ScreenDef& { return ReportMenuScreen(m); },
                   [m] { return ReportMenuHitMap(m); }});

  for (const Window& w : all) {
    const ScreenDef& def = w.screen();
    const HitMap map = w.hitMap();
    EXPECT_FALSE(map.empty()) << w.name;
    for (std::size_t i = 0; i < map.size(); ++i) {
      const HitRegion& r = map[i];
      const std::string wrong = Check(def, r);
      EXPECT_EQ(wrong, "") << w.name << ", region " << i + 1 << " {" << int(r.row) << ", "
                           << int(r.column) << ", field " << int(r.field) << ", item "
                           << int(r.item) << ", " << int(r.height) << " x " << int(r.width)
                           << "}";
    }
  }
}

}  // namespace
}  // namespace skelmar::testing
