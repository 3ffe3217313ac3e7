#include "viewer/viewer_dialogs.h"

#include <functional>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar::viewer {

namespace {

constexpr int kEntryHue = 0x71;

// The variables the definitions point at; each dialog copies its caller's
// values in and back out.
FixedString<25> gFindText;
char gFindDirection = 'F';
char gFindCase = ' ';
std::int32_t gJumpLine = 0;
std::int32_t gProgressLine = 0;

HitRegion Region(int row, int col, int field, int item, int height, int width) {
  return HitRegion{static_cast<std::uint8_t>(row),    static_cast<std::uint8_t>(col),
                   static_cast<std::uint8_t>(field),  static_cast<std::uint8_t>(item),
                   static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width)};
}

screen::ScreenDef MakeFind() {
  using namespace screen;
  ScreenDef def = Screen(11, 44).At(3, 3).Hue(0x3F).Help("MTVFIND");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 44),
      Text(3, 4, "Search For:"),
      Text(4, 4, "Direction:"),
      Text(8, 8, "Help          Ok         Cancel"),
      //    row col  picture  variable                                no.
      Entry(8, 40),                                                 // 1 stop
      Entry(3, 15, "@s25", gFindText).Hue(kEntryHue).LeftJustify(), // 2 the search text
      Menu(4, 3, gFindDirection, {                                  // 3 the direction
          Option("Forward", 4, 19),
          Option("Backward", 4, 31),
      }).Pic("@s1"),
      Menu(5, 3, Var(), {                                           // 4 the case flag (a check box)
          Option("Case Sensitive", 5, 19),
      }),
      Entry(5, 33),                                                 // 5 stop
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeJump() {
  using namespace screen;
  ScreenDef def = Screen(9, 42).At(3, 2).Hue(0x6F).Help("JUMP");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 9, 42),
      Text(3, 4, "Jump To Line:"),
      Text(6, 6, "Help          Ok         Cancel"),
      Entry(7, 39),                                                           // 1 stop
      Entry(3, 18, "@n7", gJumpLine).Hue(kEntryHue).NumLock().Overwrite(),    // 2 the line
      Entry(3, 25),                                                           // 3 stop
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeCopies() {
  using namespace screen;
  ScreenDef def = Screen(9, 47).At(9, 18).Hue(0x3F).Help("MTVCOPIE");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 9, 47),
      Text(3, 10, "Number of Copies to Print:"),
      Text(6, 7,  "  Help  "),
      Text(6, 20, "   Ok   "),
      Text(6, 33, " Cancel "),
      Entry(6, 41),                                                 // 1 stop
      Entry(3, 36, "@n3", ReportPage).Hue(kEntryHue).Overwrite(),   // 2 copies
      Entry(3, 39),                                                 // 3 stop
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeProgress() {
  using namespace screen;
  ScreenDef def = Screen(9, 40).At(9, 22).Hue(0x4F);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 9, 40),
      Text(2, 11, "Searching line:"),
      Display(2, 26, "@n7", gProgressLine).Hue(0x70),
      Text(4, 10, "Press any Key to Quit"),
      Text(6, 20, "Ok"),
  });
  // clang-format on
  return def;
}

// The common cycle of the three dialogs. `passes` runs before each accept
// step (MTVFIND's marks), `after` after it (its menus kept in step with their
// variables). `waitForJump`: a pending jump to another field goes on editing.
void RunDialog(const screen::ScreenDef& def, HitMap hitMap, bool waitForJump,
               const std::function<void()>& pass = {}, const std::function<void()>& after = {}) {
  DialogCancelled = 1;
  screen::Window window = OPENSCREEN(def, 0, hitMap);
  INITTOGGLE(hitMap);
  screen::Display();
  const int last = screen::Fields();
  std::int16_t jump = 0;
  for (;;) {
    screen::Alert();
    screen::Display();
    SETCLMGROUP(hitMap, screen::Row(), screen::Col());
    ClearAcceptStep();
    DirectJump = 0;
    EscStaysOpen = 0;
    if (pass) pass();
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return;
    if (r == 2) continue;
    if (after) after();
    if (LastKey == events::kCommand) {
      std::int16_t handled = 0;
      GLOBALHOT2(handled);
      GLOBALHOT(handled);
      if (handled == 0) CHIRP();
      screen::Select(LastField);
      continue;
    }
    if (LastField == last) {
      if (waitForJump && jump != 0) continue;
      DialogCancelled = 0;
      return;
    }
  }
}

}  // namespace

const screen::ScreenDef& FindScreen() {
  static const screen::ScreenDef def = MakeFind();
  return def;
}
const screen::ScreenDef& JumpScreen() {
  static const screen::ScreenDef def = MakeJump();
  return def;
}
const screen::ScreenDef& CopiesScreen() {
  static const screen::ScreenDef def = MakeCopies();
  return def;
}
const screen::ScreenDef& SearchProgressScreen() {
  static const screen::ScreenDef def = MakeProgress();
  return def;
}
std::int32_t& SearchProgressLine() { return gProgressLine; }

HitMap FindHitMap() {
  // clang-format off
  return {
      //     row col field             item                 height width
      Region(8,  8,  regions::kButton, 0,                   1,     4),    // Help
      Region(8,  22, regions::kButton, 0,                   1,     2),    // Ok
      Region(8,  33, regions::kButton, 0,                   1,     6),    // Cancel
      Region(3,  15, 2,                0,                   1,     25),   // the search text
      Region(4,  19, 3,                1,                   1,     7),    // Forward
      Region(4,  31, 3,                2,                   1,     8),    // Backward
      Region(5,  19, 4,                1,                   1,     14),   // Case Sensitive
  };
  // clang-format on
}

HitMap JumpHitMap() {
  // clang-format off
  return {
      Region(6,  6,  regions::kButton, 0, 1, 4),    // Help
      Region(6,  20, regions::kButton, 0, 1, 2),    // Ok
      Region(6,  31, regions::kButton, 0, 1, 6),    // Cancel
      Region(3,  18, 2,                0, 1, 7),    // the line
  };
  // clang-format on
}

HitMap CopiesHitMap() {
  // clang-format off
  return {
      Region(6,  7,  regions::kButton, 0, 1, 8),    // Help
      Region(6,  20, regions::kButton, 0, 1, 8),    // Ok
      Region(6,  33, regions::kButton, 0, 1, 8),    // Cancel
      Region(3,  36, 2,                0, 1, 3),    // copies
  };
  // clang-format on
}

void MTVFIND(FixedString<25>& text, char& caseFlag, char& direction) {
  gFindText = text;
  gFindDirection = direction == 'B' ? 'B' : 'F';
  gFindCase = caseFlag == 'X' || caseFlag == 'x' ? 'X' : ' ';
  const auto pass = [] {
    ToggleStates[3] = gFindCase;
    BULLET(screen::Row(), screen::Col(), 2);
  };
  const auto after = [] {
    ToggleStates[3] = gFindCase;
    ASSIGNMENU(3, screen::Var(gFindDirection));
    ASSIGNMENU(4, screen::Var(gFindCase));
    if (gFindDirection != 'B') gFindDirection = 'F';
  };
  RunDialog(FindScreen(), FindHitMap(), true, pass, after);
  if (DialogCancelled == 0) {
    text = gFindText;
    caseFlag = gFindCase == 'X' ? 'X' : ' ';
    direction = gFindDirection;
  }
}

void MTVJMP(std::int32_t& line) {
  gJumpLine = line;
  RunDialog(JumpScreen(), JumpHitMap(), false);
  if (DialogCancelled == 0) line = gJumpLine;
}

void MTVCOPY() {
  ReportPage = 1;
  RunDialog(CopiesScreen(), CopiesHitMap(), true);
}

}  // namespace skelmar::viewer
