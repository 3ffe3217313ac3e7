#include "ui/forms/accept_step.h"

#include <algorithm>

#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "ui/bailout.h"
#include "ui/globals.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"

namespace skelmar {

namespace {

// Codes of the mouse and hot-key layer and of the keyboard that every screen
// arms for its accept step.
constexpr int kMouseMovedCursor = 3;
constexpr int kCancel = 4;  // 5 (look up the code in this field) lies in the range 3..6
constexpr int kQuit = 6;
constexpr int kHotKeyEvent = events::kCommand;
constexpr int kArmedUnhandled = 14;

// InAccept is 1 exactly while ACCEPT runs, also when ACCEPT is left by an
// exception (the end of a scripted run, a restart at BAILOUT).
struct InAcceptScope {
  InAcceptScope() { InAccept = 1; }
  ~InAcceptScope() { InAccept = 0; }
  InAcceptScope(const InAcceptScope&) = delete;
  InAcceptScope& operator=(const InAcceptScope&) = delete;
};

// LEFT(UPPER(text)): capitals, leading blanks removed.
void SetCommandWordUpper() {
  CommandWordUpper = text::UpperAscii(text::TrimLeft(CommandWord.str()));
}

}  // namespace

int ACCEPT_TEST(std::int16_t& jump, int, int, int menuMode) {
  // 1. The item before the ACCEPT.
  ItemBeforeAccept = static_cast<std::int16_t>(menuMode == 1 ? -1 : screen::Choice());

  // 2. The special keys.
  screen::Alert(keys::CtrlEnter);
  screen::Alert(keys::CtrlEsc);
  screen::Alert(kHotKeyEvent);
  screen::Alert(kMouseMovedCursor, kQuit);
  screen::Alert(kArmedUnhandled);

  // 3. Keys taken so far: unchanged after the ACCEPT means no keystroke.
  const std::uint32_t keysBefore = screen::KeysTaken();

  // 4. One ACCEPT.
  FieldBeforeAccept = static_cast<std::int16_t>(screen::NextField());
  {
    InAcceptScope scope;
    screen::Accept();
    LastField = static_cast<std::int16_t>(screen::Field());
  }

  // 5. Hot letters forgotten; the command word in capitals.
  HILIGHTMENU(std::string());
  SetCommandWordUpper();

  // 6. A pending jump reached.
  if (jump != 0 && (screen::Field() >= jump || screen::NextField() >= jump)) {
    screen::SelectCurrent();
    screen::Select(jump);
    jump = 0;
  }

  // 7. The key that ended the ACCEPT, 0 when none was taken.
  LastKey = static_cast<std::int16_t>(screen::KeysTaken() == keysBefore ? 0 : screen::KeyCode());

  // 8. The mouse moved the field cursor: the caller loops.
  if (ClickedItem == -1) {
    AcceptRedone = 1;
    screen::SelectCurrent();
    return 2;
  }
  AcceptRedone = 0;

  // 9. The item chosen.
  if (ClickedItem == 0 && screen::Choice() != 0)
    ClickedItem = static_cast<std::int16_t>(screen::Choice());

  // 10. A real keystroke cancels a pending jump.
  if (LastKey != 0) jump = 0;

  // 11. Mouse jumps.
  const int field = screen::Field();
  if (ClickedField >= 1 && ClickedField <= field) {
    screen::Update(field);
    screen::Display(field);
    screen::Select(ClickedField);
  } else {
    if (LastKey != NoUpdateKey) screen::Update(field);
    if (ClickedField >= field + 2 && ClickedField <= screen::Fields()) {
      screen::Select(field);
      screen::Select();
      jump = ClickedField;
    }
  }

  // 12. Quit: the program ends at once.
  if (LastKey == kQuit) RestartAtBailout();

  // 13. Ctrl-Enter (Ok): every field from the next one through its checks.
  if (LastKey == keys::CtrlEnter) {
    screen::Update();
    screen::SelectNext();
    screen::Select();
    return 0;
  }

  // 14. Leave: Ctrl-Esc, cancel, or Esc at the top of the screen.
  if (LastKey == keys::CtrlEsc || LastKey == kCancel ||
      (LastKey == keys::Esc && field < 3 && EscStaysOpen == 0))
    return 1;

  // 15.
  return 0;
}

void DialogStepStart(const HitMap& hitMap) {
  screen::Alert();
  screen::Display();
  SETCLMGROUP(hitMap, screen::Row(), screen::Col());
  ClearAcceptStep();
}

void DialogCommandWord() {
  std::int16_t handled = 0;
  GLOBALHOT2(handled);
  GLOBALHOT(handled);
  screen::Select(LastField);
  if (handled == 0) CHIRP();
}

}  // namespace skelmar
