// The mouse and hot-key layer: clicks on words, fields, lists and the scroll
// bar, keys named as command words, keyboard access to menu-bar words,
// shadows and marks.
#include "ui/mouse_layer.h"

#include <fstream>

#include "ui/forms/accept_step.h"
#include "platform/screen/keys.h"
#include "ui/bailout.h"
#include "ui/menus.h"
#include "ui/window_helpers.h"
#include "ui/shell_fixture.h"

namespace skelmar {
namespace {

using namespace screen;
using testing::ShellFixture;

std::int16_t gIndex = 1;

// A frequency browse as the main loop shows it: the menu bar, the order
// words, two hidden fields and the list field.
const ScreenDef& BrowseScreen() {
  // clang-format off
  static const ScreenDef def = Screen(0, 80).Hue(0x70).Items({
      Text(1, 2, "Add"), Text(1, 7, "Change"), Text(1, 15, "Delete"), Text(1, 23, "Reports"),
      Text(1, 32, "Utilities"), Text(1, 69, "Quit"), Text(1, 75, "Help"),
      Text(4, 4, "   Name   "), Text(4, 19, "   Bank   "), Text(4, 34, "   State   "),
      Text(4, 50, "  serVice  "), Text(4, 65, " Frequency "),
      Entry(24, 79), Entry(24, 79),
      Repeat(16).Step(1).Index(gIndex).Items({Point(7, 3, 1, 77).Selected(0x0F)}),
  });
  // clang-format on
  return def;
}

HitMap BrowseHits() {
  auto R = [](int r, int c, int f, int i, int h, int w) {
    return HitRegion{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c),
                     static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(i),
                     static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(w)};
  };
  // clang-format off
  return {R(1, 2, 99, 0, 1, 3),   R(1, 7, 99, 0, 1, 6),   R(1, 15, 99, 0, 1, 6),
          R(1, 23, 99, 0, 1, 7),  R(1, 32, 99, 0, 1, 9),  R(1, 69, 99, 0, 1, 4),
          R(1, 75, 99, 0, 1, 4),
          R(4, 4, 96, 0, 2, 10),  R(4, 19, 96, 0, 2, 10), R(4, 34, 96, 0, 2, 11),
          R(4, 50, 96, 0, 2, 11), R(4, 65, 96, 0, 2, 11),
          R(7, 3, 3, 91, 16, 77)};
  // clang-format on
}

class MouseLayerTest : public ShellFixture {
 protected:
  // Opens the browse screen with five rows, hands over its regions and puts
  // the cursor on the list.
  void OpenBrowse() {
    window.Close();
    window.Open(BrowseScreen());
    hits = BrowseHits();
    SETCLMGROUP(hits, 1, 1);
    for (int i = 0; i < 5; ++i) Show(7 + i, 4, "record " + std::to_string(i + 1));
    gIndex = 1;
    Alert(events::kAdd, events::kDelete);  // the browse's own keys
  }
  int Step() {
    ClearAcceptStep();
    Select(3);
    std::int16_t jump = 0;
    return ACCEPT_TEST(jump);
  }

  Window window;
  HitMap hits;
};

TEST_F(MouseLayerTest, ClickOnQuitEndsTheProgram) {
  OpenBrowse();
  backend.click(1, 70);
  EXPECT_THROW(Step(), BailoutRestart);
  EXPECT_EQ(LastKey, events::kQuit);
}

// A click on a word of the menu bar or the order selector: the caption's key
// or event 12 with the word; a menu-bar word places the next pull-down below it.
TEST_F(MouseLayerTest, ClickOnAWordGivesItsKeyOrCommandWord) {
  struct Case {
    int row, col;
    int key;
    const char* upper;
    int menuRow, menuCol;
  };
  // clang-format off
  const Case cases[] = {
      {1, 3,  events::kAdd,     "",          2, 2},
      {1, 9,  events::kChange,  "",          2, 7},
      {1, 16, events::kDelete,  "",          2, 15},
      {1, 25, events::kCommand, "REPORTS",   2, 23},
      {1, 40, events::kCommand, "UTILITIES", 2, 32},
      {4, 9,  events::kCommand, "NAME",      0, 0},
      {5, 52, events::kCommand, "SERVICE",   0, 0},   // a blank cell of the two-row region
      {4, 70, events::kCommand, "FREQUENCY", 0, 0},
      {1, 76, keys::F(1),       "",          2, 75},  // Help: F1 (help shows nothing here)
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row * 100 + c.col);
    OpenBrowse();
    CommandWord.clear();
    backend.click(c.row, c.col);
    if (c.key == keys::F(1)) {
      // F1 is offered to help and does not end the list field: stop the
      // list with Enter after it.
      backend.key(keys::Enter);
      EXPECT_EQ(Step(), 0);
      EXPECT_EQ(LastKey, keys::Enter);
      EXPECT_EQ(MenuRow, c.menuRow);
      continue;
    }
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(LastKey, c.key);
    EXPECT_EQ(LastField, 3);
    if (*c.upper) {
      EXPECT_EQ(CommandWordUpper.str(), c.upper);
    }
    EXPECT_EQ(MenuRow, c.menuRow);
    EXPECT_EQ(MenuCol, c.menuCol);
  }
}

TEST_F(MouseLayerTest, ClickInTheListAreaReportsItsPosition) {
  OpenBrowse();
  backend.click(10, 20);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastField, 3);
  EXPECT_EQ(LastKey, events::kClick);
  EXPECT_EQ(ClickedItem, regions::kList);
  EXPECT_EQ(ClickedField, 3);
  EXPECT_EQ(MouseRow, 10);
  EXPECT_EQ(MouseCol, 20);
}

TEST_F(MouseLayerTest, ShiftClickIsReportedInTheShiftState) {
  OpenBrowse();
  backend.click(8, 20, /*shift=*/true);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ShiftState(), 0x03);
  CLEARDOUBLE();
  backend.click(9, 20);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ShiftState(), 0x00);
}

TEST_F(MouseLayerTest, DoubleClickInTheListAddsEnter) {
  OpenBrowse();
  backend.click(9, 20).click(9, 20);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ClickedItem, regions::kList);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ClickedItem, regions::kList);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, keys::Enter);
}

TEST_F(MouseLayerTest, ClickOnTheScrollBar) {
  OpenBrowse();
  ScrollBarDesc bar;
  bar.topRow = 6;
  bar.column = 79;
  bar.bottomRow = 22;
  bar.trackLength = 14;
  bar.thumbRow = 7;
  SCROLLBAR(bar);
  EXPECT_EQ(Vs().at(6, 79).ch, 0x1E);
  EXPECT_EQ(Vs().at(22, 79).ch, 0x1F);
  EXPECT_EQ(Vs().at(7, 79).ch, 0xDB);
  EXPECT_EQ(Vs().at(8, 79).ch, 0xB0);

  backend.click(15, 79);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ClickedField, regions::kScrollBar);
  EXPECT_EQ(bar.thumbRow, 15);

  // The arrows are Up and Down: the bar moves on.
  gIndex = 1;
  backend.click(22, 79).key(keys::Enter);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, keys::Enter);
  EXPECT_EQ(gIndex, 2);

  // A new hit map forgets the bar: the same click is now a list click.
  SETCLMGROUP(hits, 1, 1);
  backend.click(15, 79);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(ClickedItem, regions::kList);
  EXPECT_EQ(bar.thumbRow, 15);
}

TEST_F(MouseLayerTest, ClickOutsideTheRegionsOnlyEndsAPlainWait) {
  OpenBrowse();
  backend.click(24, 40).key(keys::Enter);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, keys::Enter);  // the click changed nothing in the list

  backend.click(24, 40);
  EXPECT_EQ(MOUSEASK(), events::kClick);
  EXPECT_EQ(MouseRow, 24);
  EXPECT_EQ(MouseCol, 40);
  EXPECT_FALSE(MousePointerShown());
}

// --------------------------------------------------- fields and jumps ---

std::string gName, gCity, gState;

const ScreenDef& FormScreen() {
  // clang-format off
  static const ScreenDef def = Screen(10, 60).At(5, 10).Hue(0x1F).Items({
      Entry(9, 59),
      Entry(2, 10, "@s20", gName),
      Entry(3, 10, "@s20", gCity),
      Entry(4, 10, "@s2", gState),
      Text(8, 10, "  Help  "), Text(8, 25, "   Ok   "), Text(8, 40, " Cancel "),
  });
  // clang-format on
  return def;
}

TEST_F(MouseLayerTest, ClickOnAFieldEndsTheAcceptForTheJump) {
  Window form(FormScreen());
  HitMap map = {R(2, 10, 2, 0, 1, 20), R(3, 10, 3, 0, 1, 20), R(4, 10, 4, 0, 1, 2),
                R(8, 10, 96, 0, 1, 8), R(8, 25, 96, 0, 1, 8), R(8, 40, 96, 0, 1, 8)};
  SETCLMGROUP(map, form.rect().row, form.rect().col);
  Select(2);
  backend.click(5 + 4 - 1, 10 + 10 - 1);  // the State field, two ahead
  std::int16_t jump = 0;
  ClearAcceptStep();
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  EXPECT_EQ(LastKey, events::kClick);
  EXPECT_EQ(ClickedField, 4);
  EXPECT_EQ(jump, 4);  // the accept step passes field 3 on the way

  // The buttons: Ok is Ctrl-Enter, Cancel is 4.
  backend.click(5 + 8 - 1, 10 + 27 - 1);
  ClearAcceptStep();
  jump = 0;
  Select(2);
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  EXPECT_EQ(LastKey, keys::CtrlEnter);
  backend.click(5 + 8 - 1, 10 + 42 - 1);
  ClearAcceptStep();
  Select(2);
  EXPECT_EQ(ACCEPT_TEST(jump), 1);
  EXPECT_EQ(LastKey, events::kCancel);
}

TEST_F(MouseLayerTest, DirectJumpMovesTheCursorWithEvent3) {
  Window form(FormScreen());
  HitMap map = {R(2, 10, 2, 0, 1, 20), R(3, 10, 3, 0, 1, 20), R(4, 10, 4, 0, 1, 2)};
  SETCLMGROUP(map, form.rect().row, form.rect().col);
  Select(2);
  DirectJump = 1;
  backend.click(5 + 4 - 1, 10 + 10 - 1);
  std::int16_t jump = 0;
  EXPECT_EQ(ACCEPT_TEST(jump), 2);
  EXPECT_EQ(LastKey, events::kMouseJump);
  EXPECT_EQ(ClickedItem, -1);
  EXPECT_EQ(NextField(), 4);
}

// ------------------------------------------------------- keys as words ---

TEST_F(MouseLayerTest, KeysArriveAsCommandWords) {
  struct Case {
    int key;
    int code;
    const char* word;
  };
  // clang-format off
  const Case cases[] = {
      {keys::Ctrl('T'), events::kCommand, "CTRL_T"},
      {keys::CtrlF(4),  events::kCommand, "CTRL_F4"},
      {keys::Ctrl('A'), events::kCommand, "CTRL_A"},
      {keys::Ctrl('U'), events::kCommand, "CTRL_U"},
      {keys::Ctrl('S'), keys::Ctrl('S'),  ""},        // the viewer's: off until enabled
      {keys::F(4),      events::kLookup,  ""},
      {'t',             't',              ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    CommandWord.clear();
    backend.key(c.key);
    EXPECT_EQ(ReadKey(), c.code);
    EXPECT_EQ(KeyCode(), c.code);
    EXPECT_EQ(CommandWord.str(), c.word);
  }
  {
    CommandKeyScope viewer({keys::Ctrl('S'), keys::Ctrl('C')});
    backend.key(keys::Ctrl('S'));
    EXPECT_EQ(ReadKey(), events::kCommand);
    EXPECT_EQ(CommandWord.str(), "CTRL_S");
  }
  EXPECT_FALSE(CommandKeyEnabled(keys::Ctrl('S')));
  EXPECT_TRUE(CommandKeyEnabled(keys::Ctrl('T')));

  // With the hot-key switch off (the empty-list window) keys stay keys.
  HotKeySwitch = 'N';
  backend.key(keys::Ctrl('T'));
  EXPECT_EQ(ReadKey(), keys::Ctrl('T'));
}

TEST_F(MouseLayerTest, KeystuffMapsBiosKeystrokes) {
  // clang-format off
  const std::pair<std::uint16_t, int> cases[] = {
      {0x5000, keys::Down},  {0x4800, keys::Up},   {0x0009, events::kAdd},
      {0x0003, events::kMouseJump}, {0x1C0A, keys::CtrlEnter}, {0x1C0D, keys::Enter},
      {0x011B, keys::Esc},   {0x3B00, keys::F(1)}, {0x5E00, keys::CtrlF(1)},
      {0x372A, keys::KeypadStar}, {0x4900, keys::PgUp}, {0x5100, keys::PgDn},
      {0x0118, keys::CtrlEsc}, {0x1E00, keys::Alt('A')}, {0x1E61, 'a'},
      {0x1E01, keys::Ctrl('A')}, {0x1414, keys::Ctrl('T')}, {0x8600, keys::F(12)},
  };
  // clang-format on
  for (auto [stroke, code] : cases) EXPECT_EQ(KeystrokeCode(stroke), code) << std::hex << stroke;
  EXPECT_EQ(KeystrokeCode(0x0100), 0);

  KEYSTUFF(0x6100);  // Ctrl-F4, as tagging stuffs it
  EXPECT_EQ(ReadKey(), events::kCommand);
  EXPECT_EQ(CommandWord.str(), "CTRL_F4");
}

TEST_F(MouseLayerTest, TagCaptionsArriveAsTheirKeyNames) {
  OpenBrowse();
  Show(24, 10, "TAG_ALL");
  hits.push_back(R(24, 10, 96, 0, 1, 7));
  SETCLMGROUP(hits, 1, 1);
  backend.click(24, 12);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, events::kCommand);
  EXPECT_EQ(CommandWordUpper.str(), "CTRL_A");
}

// Every word of the menu bar and the order selector from the keyboard.
TEST_F(MouseLayerTest, AltKeysChooseTheWords) {
  struct Case {
    char letter;
    int key;
    const char* upper;
    int menuRow, menuCol;
  };
  // clang-format off
  const Case cases[] = {
      {'A', events::kAdd, "", 2, 2},       {'C', events::kChange, "", 2, 7},
      {'D', events::kDelete, "", 2, 15},   {'R', events::kCommand, "REPORTS", 2, 23},
      {'U', events::kCommand, "UTILITIES", 2, 32},
      {'N', events::kCommand, "NAME", 0, 0}, {'B', events::kCommand, "BANK", 0, 0},
      {'S', events::kCommand, "STATE", 0, 0}, {'V', events::kCommand, "SERVICE", 0, 0},
      {'F', events::kCommand, "FREQUENCY", 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    OpenBrowse();
    backend.key(keys::Alt(c.letter));
    EXPECT_EQ(Step(), 0);
    EXPECT_EQ(LastKey, c.key);
    if (*c.upper) {
      EXPECT_EQ(CommandWordUpper.str(), c.upper);
    }
    EXPECT_EQ(MenuRow, c.menuRow);
    EXPECT_EQ(MenuCol, c.menuCol);
  }
  OpenBrowse();
  backend.key(keys::Alt('Q'));
  EXPECT_THROW(Step(), BailoutRestart);
}

TEST_F(MouseLayerTest, F10WalksTheMenuBar) {
  OpenBrowse();
  const int normal = Vs().at(1, 2).attr;
  // Right three times: Add, Change, Delete, Reports; Enter chooses it.
  backend.key(keys::F(10)).key(keys::Right).key(keys::Right).key(keys::Right).key(keys::Enter);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, events::kCommand);
  EXPECT_EQ(CommandWordUpper.str(), "REPORTS");
  EXPECT_EQ(MenuRow, 2);
  EXPECT_EQ(MenuCol, 23);
  EXPECT_EQ(Vs().at(1, 23).attr, normal);  // the walk's highlight is gone

  // Esc leaves the walk; the list goes on with the next key.
  backend.key(keys::F(10)).key(keys::Esc).key(keys::Enter);
  EXPECT_EQ(Step(), 0);
  EXPECT_EQ(LastKey, keys::Enter);
}

// ------------------------------------------------------ shadow, marks ---

TEST_F(MouseLayerTest, ShadowKeepsCharactersAndTakesTheShadowColour) {
  Show(10, 10, "abcdefghij");
  for (int r = 5; r <= 10; ++r) Show(r, 19, "xy");
  HitMap map = {R(2, 2, 1, 1, 1, 5)};
  SHADOW(map, 3, 5, 10, 6, 10);          // window rows 5..10, columns 10..19
  EXPECT_EQ(Vs().at(5, 19).attr, 0x07);  // top of the shadow column stays
  for (int r = 6; r <= 10; ++r) EXPECT_EQ(Vs().at(r, 19).attr, 0x08) << r;
  EXPECT_EQ(Vs().at(10, 10).attr, 0x07);  // first cell of the shadow row stays
  for (int c = 11; c <= 19; ++c) EXPECT_EQ(Vs().at(10, c).attr, 0x08) << c;
  EXPECT_EQ(text(10, 10, 10), "abcdefghix");
  EXPECT_EQ(ClickRegions(), map);
  EXPECT_EQ(ClickOriginRow(), 5);

  SHADOW(map, 128 | 1, 5, 10, 6, 10);  // a pull-down: 00h
  EXPECT_EQ(Vs().at(7, 19).attr, 0x00);

  // Option 32 with no regions keeps those of the window beneath.
  HitMap none;
  SHADOW(none, 32, 1, 1, 3, 3);
  EXPECT_EQ(ClickRegions(), map);
  SHADOW(none, 0, 1, 1, 3, 3);
  EXPECT_TRUE(ClickRegions().empty());
}

std::string gMonitor = " ";
std::string gDirection = "Forward";

const ScreenDef& MarksScreen() {
  // clang-format off
  static const ScreenDef def = Screen(8, 40).At(3, 5).Hue(0x1F).Items({
      Entry(7, 39),
      Menu(2, 8, gMonitor, {Option("Monitored", 2, 12)}).Pic("@s1"),
      Menu(4, 3, gDirection, {Option("Forward", 4, 10), Option("Backward", 4, 24)}).Pic("@s8"),
  });
  // clang-format on
  return def;
}

TEST_F(MouseLayerTest, BulletDrawsCheckBoxAndRadioMarks) {
  Window w(MarksScreen());
  // The check box's mark cell (one column) and its label; the radio entries.
  HitMap map = {R(2, 9, 2, 1, 1, 1), R(2, 12, 2, 97, 1, 9), R(4, 10, 3, 1, 1, 7),
                R(4, 24, 3, 2, 1, 8)};
  SETCLMGROUP(map, w.rect().row, w.rect().col);
  INITTOGGLE(map);
  ASSERT_TRUE(IsCheckBox(2));
  EXPECT_FALSE(IsCheckBox(3));
  ToggleStates[1] = 'X';
  BULLET(w.rect().row, w.rect().col, 2);
  const int r0 = w.rect().row - 1, c0 = w.rect().col - 1;
  EXPECT_EQ(text(r0 + 2, c0 + 8, 3), "[X]");
  EXPECT_EQ(text(r0 + 4, c0 + 6, 3), "(\x07)");
  EXPECT_EQ(text(r0 + 4, c0 + 20, 3), "( )");

  ToggleStates[1] = ' ';
  REBULLET();
  EXPECT_EQ(text(r0 + 2, c0 + 8, 3), "[ ]");
}

// A pull-down opened after a dialog with marks has closed: as many windows are
// open as when the marks were drawn, but they are the dialog's and stay
// forgotten, over the pull-down and after it.
TEST_F(MouseLayerTest, MarksOfAClosedWindowAreNotDrawnOverTheNextWindow) {
  OpenBrowse();
  {
    Window dialog(MarksScreen());
    HitMap map = {R(2, 9, 2, 1, 1, 1), R(4, 10, 3, 1, 1, 7), R(4, 24, 3, 2, 1, 8)};
    SETCLMGROUP(map, dialog.rect().row, dialog.rect().col);
    INITTOGGLE(map);
    BULLET(dialog.rect().row, dialog.rect().col, 2);
    ASSERT_EQ(text(dialog.rect().row + 3, dialog.rect().col + 5, 3), "(\x07)");
  }
  SETCLMGROUP(BrowseHits(), 1, 1);
  auto screenText = [&] {
    std::string all;
    for (int r = 1; r <= kRows; ++r) all += text(r, 1, kCols) + "\n";
    return all;
  };
  static const ScreenDef pullDown = Screen(4, 20).At(2, 22).Hue(0x70).Items(
      {Text(2, 3, "Bank list"), Text(3, 3, "Channel list")});
  Window menu(pullDown);
  // Its entries are one field's: the kind of regions radio marks are drawn for.
  SETCLMGROUP({R(2, 3, 5, 1, 1, 12), R(3, 3, 5, 2, 1, 12)}, menu.rect().row, menu.rect().col);
  const std::string shown = screenText();
  REBULLET();
  EXPECT_EQ(screenText(), shown);
  menu.Close();
  const std::string list = screenText();
  REBULLET();
  EXPECT_EQ(screenText(), list);
}

// ------------------------------------------------------ start and end ---

TEST_F(MouseLayerTest, ResetSetsSkipFileOpeningFromTheDebugFile) {
  EXPECT_EQ(SkipFileOpening, 0);
  EXPECT_EQ(EgaVgaPresent, 0);
  { std::ofstream("DEBUG") << "x"; }
  ResetMouseLayer();
  SkipFileOpening = 1;
  MOUSERESET();
  EXPECT_EQ(SkipFileOpening, 1);
  EXPECT_EQ(EXISTFILE("DEBUG"), 1);
  EXPECT_EQ(EXISTFILE("NOZUB"), 0);

  // The exit hook: the layer ends and starts once more.
  MOUSEEXIT();
  EXPECT_TRUE(MouseLayerRunning());
  const std::uint8_t table[15] = {};
  EXPECT_EQ(GraphicCursorOn(table), 0);
  MOUSEEXIT2();
  EXPECT_FALSE(MouseLayerRunning());
  backend.key(keys::Ctrl('T'));
  EXPECT_EQ(ReadKey(), keys::Ctrl('T'));  // no naming without the layer
}

TEST_F(MouseLayerTest, GlobalHotLeavesTheFlagGlobalHot2ClearsIt) {
  std::int16_t handled = 7;
  GLOBALHOT(handled);
  EXPECT_EQ(handled, 7);
  GLOBALHOT2(handled);
  EXPECT_EQ(handled, 0);
  CHIRP();
  EXPECT_EQ(backend.bells(), 1);
}

}  // namespace
}  // namespace skelmar
