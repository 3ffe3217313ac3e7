#include "reports/report_menus.h"

#include <cstdint>
#include <string>

#include "reports/report_procs.h"
#include "store/records.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/menus.h"

namespace skelmar {

namespace {

constexpr int kMenuHue = 0x70;  // black on light grey
constexpr int kBarHue = 0x0F;   // the bar: white on black

// clang-format off
const ReportMenuLayout kReportsMenu = {"REPORTS", 8, 22, {
    // entry                 hot  row col
    {" Bank Report",         'B', 2,  3},
    {" Name Report",         'N', 3,  3},
    {" State Reports",       'S', 4,  3},
    {" SerVice Reports",     'V', 5,  6},
    {" Frequency Reports",   'F', 6,  3},
}};
const ReportMenuLayout kBankMenu = {"BANKREPT", 5, 20, {
    {" Standard Report",     'S', 2,  3},
    {" Pocket Size",         'P', 3,  3},
}};
const ReportMenuLayout kStateMenu = {"STATEREPT", 5, 20, {
    {" All States",          'A', 2,  3},
    {" Select State",        'S', 3,  3},
}};
const ReportMenuLayout kServiceMenu = {"SERVREPTS", 6, 21, {
    {" All Services",        'A', 2,  3},
    {" Selected Service",    'S', 3,  3},
    {" Service Codes",       'C', 4, 11},
}};
const ReportMenuLayout kFrequencyMenu = {"FREQREPS", 5, 22, {
    {" All Frequencies",     'A', 2,  3},
    {" Seleted Frequency",   'S', 3,  3},
}};
// clang-format on

std::int16_t gRemembered[5] = {};

int IndexOf(ReportMenu menu) { return static_cast<int>(menu); }

// A single-line box around the entries (the window less its shadow column
// and row), the entries from row 2, column 2, each padded to the box's inner
// width, and the shadow strips see-through.
screen::ScreenDef MakeScreen(const ReportMenuLayout& layout) {
  using namespace screen;
  const int boxRows = layout.rows - 1, boxCols = layout.cols - 1;
  ScreenDef def = Screen(layout.rows, layout.cols).At(&MenuRow, &MenuCol).Hue(kMenuHue);
  def.Help(layout.help);
  Item menu = Menu(2, 2, CommandWord, {});
  int row = 2;
  for (const ReportMenuEntry& e : layout.entries) {
    std::string text = e.text;
    text.resize(static_cast<std::size_t>(boxCols - 2), ' ');
    menu.options.push_back(Option(text, row++, 2).Selected(kBarHue).Hot(e.hot));
  }
  def.Items({
      BoxFrame(1, 1, boxRows, boxCols),
      menu,  // field 1
      SeeThrough(1, layout.cols, layout.rows, 1),
      SeeThrough(layout.rows, 1, 1, layout.cols - 1),
  });
  return def;
}

PullDown MakePullDown(ReportMenu which, std::vector<std::function<void()>> entries) {
  const ReportMenuLayout& layout = ReportMenuLayoutOf(which);
  PullDown m;
  m.def = &ReportMenuScreen(which);
  m.hitMap = ReportMenuHitMap(which);
  std::string hot;
  for (const ReportMenuEntry& e : layout.entries) {
    hot += static_cast<char>(e.hotRow);
    hot += static_cast<char>(e.hotCol);
  }
  m.hotLetters = hot;
  m.entries = std::move(entries);
  m.remembered = &gRemembered[IndexOf(which)];
  m.keepsWindow = true;
  return m;
}

}  // namespace

const ReportMenuLayout& ReportMenuLayoutOf(ReportMenu menu) {
  switch (menu) {
    case ReportMenu::Reports:
      return kReportsMenu;
    case ReportMenu::Bank:
      return kBankMenu;
    case ReportMenu::State:
      return kStateMenu;
    case ReportMenu::Service:
      return kServiceMenu;
    case ReportMenu::Frequency:
      break;
  }
  return kFrequencyMenu;
}

const screen::ScreenDef& ReportMenuScreen(ReportMenu menu) {
  static const screen::ScreenDef defs[5] = {
      MakeScreen(kReportsMenu), MakeScreen(kBankMenu),      MakeScreen(kStateMenu),
      MakeScreen(kServiceMenu), MakeScreen(kFrequencyMenu),
  };
  return defs[IndexOf(menu)];
}

HitMap ReportMenuHitMap(ReportMenu menu) { return MenuRegions(ReportMenuScreen(menu), 1); }

void REPORTS() {
  static const PullDown menu = [] {
    PullDown m =
        MakePullDown(ReportMenu::Reports, {BANKREPT, RPT_NAME, STATEREPT, SERVREPTS, FREQREPS});
    // The settings record (user field labels, printer control codes) as it
    // is now; a failed read leaves the buffer as it was.
    m.onOpen = [] { DEFAULTS.Get(1); };
    return m;
  }();
  RunPullDown(menu);
}

void BANKREPT() {
  static const PullDown menu = MakePullDown(ReportMenu::Bank, {BANKSTD, BANKPOCKET});
  RunPullDown(menu);
}

void STATEREPT() {
  static const PullDown menu = MakePullDown(ReportMenu::State, {RPT_STATE, PRSELSTATE});
  RunPullDown(menu);
}

void SERVREPTS() {
  static const PullDown menu = MakePullDown(ReportMenu::Service, {RPT_SERVICE, PRSEL_SERV, PRINSC});
  RunPullDown(menu);
}

void FREQREPS() {
  static const PullDown menu = MakePullDown(ReportMenu::Frequency, {RPT_FREQ, PRSELFREQ});
  RunPullDown(menu);
}

int ReportMenuRemembered(ReportMenu menu) { return gRemembered[IndexOf(menu)]; }

void ResetReportMenus() {
  for (std::int16_t& r : gRemembered) r = 0;
}

}  // namespace skelmar
