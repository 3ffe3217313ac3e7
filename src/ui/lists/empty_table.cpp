#include "ui/lists/empty_table.h"

#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "ui/bailout.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar::browse {

namespace {

constexpr int kAddCode = 9;
constexpr int kCommandWordCode = 12;
constexpr int kCancelCode = 4;
constexpr int kQuitCode = 6;
constexpr int kOptions = 35;  // shadow column and row, shadow style 32

// The Add button with its shadow, in screen coordinates: a click there adds.
constexpr int kButtonTop = 14, kButtonBottom = 16, kButtonLeft = 35, kButtonRight = 47;

// The command word, upper case, leading blanks removed.
void TakeCommandWord() {
  CommandWordUpper = text::UpperAscii(text::TrimLeft(CommandWord.str()));
}

// Puts HotKeySwitch back however the window is left.
struct HotKeySwitchGuard {
  char saved = HotKeySwitch;
  HotKeySwitchGuard() { HotKeySwitch = 'N'; }
  ~HotKeySwitchGuard() { HotKeySwitch = saved; }
};

}  // namespace

const screen::ScreenDef& EmptyTableScreen() {
  using namespace screen;
  // clang-format off
  static const ScreenDef def = Screen(11, 27).At(8, 29).Hue(0x4F).Items({
      Text(2, 4, "This table is empty."),
      Text(3, 4, "Press INS to add"),
      Text(4, 4, "the first record."),
      Text(5, 4, "Press ESC to exit."),
      Text(8, 10, "  Add  ").Hue(0x70),
      Text(8, 17, "\xDC").Hue(0x40),
      Text(9, 11, "\xDF\xDF\xDF\xDF\xDF\xDF\xDF").Hue(0x40),
      SeeThrough(1, 27, 11, 1),
      SeeThrough(11, 1, 1, 27),
  });
  // clang-format on
  return def;
}

int EMPTYTABLE(const screen::Window& browse, HitMap& hitMap) {
  const screen::Rect at = browse.rect();
  for (;;) {
    {
      HotKeySwitchGuard hotKeys;
      HitMap none;
      MouseRow = 0;
      MouseCol = 0;
      screen::Window window = OPENSCREEN(EmptyTableScreen(), kOptions, none);
      SETCLMGROUP(hitMap, at.row, at.col);
      MOUSEASK();
    }
    LastKey = static_cast<std::int16_t>(screen::KeyCode());
    TakeCommandWord();
    SHADOW(hitMap, 0, at.row, at.col, at.rows, at.cols);

    const bool onButton = MouseRow >= kButtonTop && MouseRow <= kButtonBottom &&
                          MouseCol >= kButtonLeft && MouseCol <= kButtonRight;
    if (LastKey == keys::Ins || LastKey == kAddCode || CommandWordUpper == "ADD" || onButton) {
      LastKey = kAddCode;
      return 0;
    }
    // Help (F1, or the menu bar's Help) shows the list's help, then the
    // window again.
    if (LastKey == keys::F(1) || (LastKey == kCommandWordCode && CommandWordUpper == "HELP")) {
      screen::Help();
      continue;
    }
    if (LastKey == kCommandWordCode) return 1;
    if (LastKey == keys::Esc || LastKey == keys::CtrlEsc || LastKey == kCancelCode) return 2;
    if (LastKey == kQuitCode) RestartAtBailout();
    CHIRP();
  }
}

}  // namespace skelmar::browse
