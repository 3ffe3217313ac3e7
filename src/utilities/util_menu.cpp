#include "utilities/util_menu.h"

#include <cstdint>
#include <string>

#include "printers/printer_lists.h"
#include "services/service_list.h"
#include "platform/screen/screen.h"
#include "ui/hit_regions.h"
#include "utilities/userfields.h"
#include "ui/globals.h"

namespace skelmar {

namespace {

// The entry chosen last; kept for the whole run.
std::int16_t gRemembered = 0;

// The entries handed in by the caller, while the menu runs.
const UtilMenuMore* gMore = nullptr;

struct HandedIn {
  explicit HandedIn(const UtilMenuMore& more) { gMore = &more; }
  ~HandedIn() { gMore = nullptr; }
  HandedIn(const HandedIn&) = delete;
  HandedIn& operator=(const HandedIn&) = delete;
};

// Single-line box characters (code page 437).
constexpr char kTopLeft = static_cast<char>(218);
constexpr char kTopRight = static_cast<char>(191);
constexpr char kBottomLeft = static_cast<char>(192);
constexpr char kBottomRight = static_cast<char>(217);
constexpr char kHorizontal = static_cast<char>(196);
constexpr char kVertical = static_cast<char>(179);

constexpr int kBarHue = 0x0F;
constexpr int kScannerEntry = 7;

// Gives 23 columns, a corner on each side of 21 line characters, so the sides drawn at columns 1
// and 23 meet the corners.
std::string BoxRow(char left, char right) { return left + std::string(21, kHorizontal) + right; }

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(10, 24).At(&MenuRow, &MenuCol).Hue(0x70);
  // clang-format off
  def.Items({
      Text(1, 1, BoxRow(kTopLeft, kTopRight)),
      Repeat(7, 2).Step(1, 22).Items({
          Text(2, 1, std::string(1, kVertical)),     // sides: columns 1 and 23, rows 2 to 8
      }),
      Text(9, 1, BoxRow(kBottomLeft, kBottomRight)),
      Menu(2, 2, CommandWord, {                                                // 1
          Option(" Service Code List  ", 2, 2).Selected(kBarHue).Hot('S'),
          Option(" User Fields        ", 3, 2).Selected(kBarHue).Hot('U'),
          Option(" Choose Printer     ", 4, 2).Selected(kBarHue).Hot('C'),
          Option(" Printer Controls   ", 5, 2).Selected(kBarHue).Hot('P'),
          Option(" Check list         ", 6, 2).Selected(kBarHue).Hot('L'),
          Option(" Set Tagged         ", 7, 2).Selected(kBarHue).Hot('T'),
          Option(" Scanner            ", 8, 2).Selected(kBarHue).Hot('N'),
      }),
      SeeThrough(1, 24, 10, 1),
      SeeThrough(10, 1, 1, 23),
  });
  // clang-format on
  return def;
}

// Where the menu's window opened (screen row and column of its corner).
int gOpenRow = 0, gOpenCol = 0;

// The Scanner entry's pull-down opens as a second level would: one row below
// and one column right of the entry (the menu's window has closed by then).
void Scanner() {
  if (!gMore || !gMore->scanner) return;
  const HitRegion entry = UtilMenuHitMap()[kScannerEntry - 1];
  MenuRow = static_cast<std::int16_t>(gOpenRow + entry.row);
  MenuCol = static_cast<std::int16_t>(gOpenCol + entry.column);
  gMore->scanner();
}

}  // namespace

const screen::ScreenDef& UtilMenuScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap UtilMenuHitMap() {
  return MenuRegions(UtilMenuScreen(), 1);
}

void RunUtilMenu(const UtilMenuMore& more) {
  static const PullDown menu = [] {
    PullDown m;
    m.def = &UtilMenuScreen();
    m.hitMap = UtilMenuHitMap();
    m.hotLetters = HotLetterList({{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 9}, {7, 7}, {8, 6}});
    // clang-format off
    m.entries = {
        [] { SERVLOOK(); },
        [] { USERFIELDS(); },
        [] { CHOSEPRT(); },
        [] { PRTCONTROL(); },
        [] { if (gMore && gMore->checkList) gMore->checkList(); },
        [] { if (gMore && gMore->setTagged) gMore->setTagged(); },
        [] { Scanner(); },
    };
    // clang-format on
    m.remembered = &gRemembered;
    m.keepsWindow = false;
    m.onOpen = [] {
      gOpenRow = screen::Row();
      gOpenCol = screen::Col();
    };
    return m;
  }();
  HandedIn handedIn(more);
  RunPullDown(menu);
}

void UTILMENU() { RunUtilMenu(UtilMenuMore{}); }

int UtilMenuRemembered() { return gRemembered; }
void ResetUtilMenu() { gRemembered = 0; }

}  // namespace skelmar
