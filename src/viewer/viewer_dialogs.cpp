#include "viewer/viewer_dialogs.h"

#include <functional>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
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
    DialogStepStart(hitMap);
    DirectJump = 0;
    EscStaysOpen = 0;
    if (pass) pass();
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return;
    if (r == 2) continue;
    if (after) after();
    if (LastKey == events::kCommand) {
      DialogCommandWord();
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
  const screen::ScreenDef& def = FindScreen();
  return {
      ButtonRegion(def, "Help"), ButtonRegion(def, "Ok"), ButtonRegion(def, "Cancel"),
      FieldRegion(def, 2),     // the search text
      EntryRegion(def, 3, 1),  // Forward
      EntryRegion(def, 3, 2),  // Backward
      EntryRegion(def, 4, 1),  // Case Sensitive
  };
}

HitMap JumpHitMap() {
  const screen::ScreenDef& def = JumpScreen();
  return {
      ButtonRegion(def, "Help"), ButtonRegion(def, "Ok"), ButtonRegion(def, "Cancel"),
      FieldRegion(def, 2),  // the line
  };
}

HitMap CopiesHitMap() {
  const screen::ScreenDef& def = CopiesScreen();
  return {
      ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "), ButtonRegion(def, " Cancel "),
      FieldRegion(def, 2),  // copies
  };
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
