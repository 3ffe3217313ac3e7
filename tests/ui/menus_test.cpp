// The menu machinery: hot letters, the remembered entry of a pull-down, the
// pull-down pattern with the mouse and the menu bar, and check boxes.
#include "ui/menus.h"

#include <vector>

#include "ui/forms/accept_step.h"
#include "platform/screen/keys.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"
#include "ui/shell_fixture.h"

namespace skelmar {
namespace {

using namespace screen;
using testing::ShellFixture;

// A pull-down like the Utilities menu: 7 x 24 at MenuRow/MenuCol, a single
// line box, four entries of 20 characters, a shadow column and row.
const ScreenDef& UtilScreen() {
  // clang-format off
  static const ScreenDef def = Screen(7, 24).At(&MenuRow, &MenuCol).Hue(0x70).Items({
      Text(1, 1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"),
      Text(6, 1, "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"),
      Menu(2, 2, CommandWord, {
          Option(" Service Code List  ", 2, 2).Selected(0x0F).Hot('S'),
          Option(" User Fields        ", 3, 2).Selected(0x0F).Hot('U'),
          Option(" Choose Printer     ", 4, 2).Selected(0x0F).Hot('C'),
          Option(" Printer Controls   ", 5, 2).Selected(0x0F).Hot('P'),
      }).Pic("@s20"),
      SeeThrough(1, 24, 7, 1),
      SeeThrough(7, 1, 1, 23),
  });
  // clang-format on
  return def;
}

HitMap UtilHits() {
  return {{2, 2, 1, 1, 1, 18}, {3, 2, 1, 2, 1, 12}, {4, 2, 1, 3, 1, 15}, {5, 2, 1, 4, 1, 17}};
}

class MenusTest : public ShellFixture {
 protected:
  PullDown Util() {
    PullDown m;
    m.def = &UtilScreen();
    m.hitMap = UtilHits();
    m.hotLetters = HotLetterList({{2, 3}, {3, 3}, {4, 3}, {5, 3}});
    for (int i = 1; i <= 4; ++i) m.entries.push_back([this, i] { ran.push_back(i); });
    m.remembered = &remembered;
    return m;
  }
  std::vector<int> ran;
  std::int16_t remembered = 0;
};

TEST_F(MenusTest, PullDownRemembersTheEntryChosenLast) {
  MenuRow = 2;
  MenuCol = 32;
  backend.key(keys::Down).key(keys::Enter);
  RunPullDown(Util());
  EXPECT_EQ(ran, (std::vector<int>{2}));
  EXPECT_EQ(remembered, 2);
  EXPECT_EQ(PullDownOpen, 0);
  EXPECT_EQ(OpenWindows(), 0);

  // The second opening starts on " User Fields": Enter alone chooses it.
  MenuRow = 2;
  MenuCol = 32;
  backend.key(keys::Enter);
  RunPullDown(Util());
  EXPECT_EQ(ran, (std::vector<int>{2, 2}));
}

TEST_F(MenusTest, PullDownWithMenuRowZeroDoesNothing) {
  MenuRow = 0;
  CommandWord = "x";
  RunPullDown(Util());
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(CommandWord.blank());
  EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(MenusTest, PullDownEscHotLetterAndClick) {
  MenuRow = 2;
  MenuCol = 32;
  backend.key(keys::Esc);
  RunPullDown(Util());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(PullDownOpen, 0);

  MenuRow = 2;
  MenuCol = 32;
  backend.key('p');
  RunPullDown(Util());
  EXPECT_EQ(ran, (std::vector<int>{4}));

  // A click on " Choose Printer": window at row 2, column 32, entry row 4.
  MenuRow = 2;
  MenuCol = 32;
  backend.click(2 + 4 - 1, 32 + 5);
  RunPullDown(Util());
  EXPECT_EQ(ran, (std::vector<int>{4, 3}));
  EXPECT_EQ(remembered, 3);
}

TEST_F(MenusTest, PointerOverAnEntryMovesTheBar) {
  MenuRow = 2;
  MenuCol = 32;
  term::MouseEvent move;
  move.kind = term::MouseEvent::Kind::Move;
  move.row = 2 + 3 - 1;  // " User Fields"
  move.col = 35;
  backend.mouse(move).key(keys::Enter);
  RunPullDown(Util());
  EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST_F(MenusTest, PullDownFitsOntoTheScreen) {
  MenuRow = 22;
  MenuCol = 70;
  backend.key(keys::Esc);
  int top = 0, left = 0;
  PullDown m = Util();
  m.onOpen = [&] {
    top = Row();
    left = Col();
  };
  RunPullDown(m);
  EXPECT_EQ(top, 19);   // 26 - 7
  EXPECT_EQ(left, 57);  // 81 - 24
}

// Left and Right: the neighbouring pull-down of the menu bar opens next.
TEST_F(MenusTest, LeftOrRightOpensTheNeighbour) {
  // The browse's menu bar on screen row 1, handed to the layer.
  const ScreenDef browseDef = Screen(0, 80).Hue(0x70).Items({
      Text(1, 2, "Add"),
      Text(1, 7, "Change"),
      Text(1, 15, "Delete"),
      Text(1, 23, "Reports"),
      Text(1, 32, "Utilities"),
      Text(1, 69, "Quit"),
      Text(1, 75, "Help"),
      Entry(24, 79),
  });
  Window browse(browseDef);
  HitMap bar = {{1, 2, 99, 0, 1, 3},  {1, 7, 99, 0, 1, 6},  {1, 15, 99, 0, 1, 6},
                {1, 23, 99, 0, 1, 7}, {1, 32, 99, 0, 1, 9}, {1, 69, 99, 0, 1, 4},
                {1, 75, 99, 0, 1, 4}};
  SETCLMGROUP(bar, 1, 1);
  backend.click(1, 33);  // "Utilities"
  EXPECT_EQ(ReadKey(), events::kCommand);
  EXPECT_EQ(CommandWord.str(), "Utilities");
  EXPECT_EQ(MenuRow, 2);
  EXPECT_EQ(MenuCol, 32);

  for (int key : {keys::Left, keys::Right}) {
    SCOPED_TRACE(key);
    MenuRow = 2;
    MenuCol = 32;
    backend.key(key);
    RunPullDown(Util());
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(RefreshRequest, 1);
    EXPECT_EQ(PullDownOpen, 0);
    // Back in the browse, the neighbour (Reports; the command words between
    // are skipped) arrives as its command word, placed below it.
    MenuRow = 0;
    EXPECT_EQ(ReadKey(), events::kCommand);
    EXPECT_EQ(CommandWord.str(), "Reports");
    EXPECT_EQ(MenuRow, 2);
    EXPECT_EQ(MenuCol, 23);
    SETCLMGROUP(bar, 1, 1);
    backend.key(keys::Alt('U'));  // back to Utilities, by the keyboard
    EXPECT_EQ(ReadKey(), events::kCommand);
    EXPECT_EQ(CommandWord.str(), "Utilities");
  }

  // A click on a menu-bar word while a pull-down is open closes it and opens
  // that word's pull-down.
  MenuRow = 2;
  MenuCol = 32;
  backend.click(1, 25);
  RunPullDown(Util());
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(ReadKey(), events::kCommand);
  EXPECT_EQ(CommandWord.str(), "Reports");
}

TEST_F(MenusTest, SecondLevelKeepsTheWindowAndMarksTheEntry) {
  MenuRow = 2;
  MenuCol = 32;
  PullDown m = Util();
  m.keepsWindow = true;
  int windowsDuring = 0, attrDuring = 0;
  std::int16_t rowDuring = 0, colDuring = 0;
  m.entries[2] = [&] {
    windowsDuring = OpenWindows();
    attrDuring = Vs().at(2 + 4 - 1, 32 + 3).attr;
    rowDuring = MenuRow;
    colDuring = MenuCol;
  };
  backend.key('c');
  RunPullDown(m);
  EXPECT_EQ(windowsDuring, 1);
  EXPECT_EQ(attrDuring, 0x0F);
  EXPECT_EQ(rowDuring, 2 + 4);  // below and right of the entry's first cell
  EXPECT_EQ(colDuring, 32 + 2);
  EXPECT_EQ(OpenWindows(), 0);
}

TEST_F(MenusTest, HotLettersPaintAndRestore) {
  MenuRow = 3;
  MenuCol = 10;
  Window w(UtilScreen());
  HILIGHTMENU(HotLetterList({{2, 3}, {3, 3}}), w);
  const int r = w.rect().row, c = w.rect().col;
  EXPECT_EQ(Vs().at(r + 1, c + 2).attr, 0x70);  // remembering paints nothing
  HILIGHTMENU();
  EXPECT_EQ(Vs().at(r + 1, c + 2).attr, 0x74);  // red on the grey background
  EXPECT_EQ(Vs().at(r + 2, c + 2).attr, 0x74);
  EXPECT_EQ(Vs().at(r + 2, c + 3).attr, 0x70);
  HILIGHTMENU(kRestoreHotLetters);
  EXPECT_EQ(Vs().at(r + 1, c + 2).attr, 0x70);
  EXPECT_EQ(Hue(), 0x70);
  HILIGHTMENU("");
  HILIGHTMENU();
  EXPECT_EQ(Vs().at(r + 1, c + 2).attr, 0x70);
}

TEST_F(MenusTest, PersistMenuPutsTheEntryTextIntoCommandWord) {
  MenuRow = 3;
  MenuCol = 10;
  Window w(UtilScreen());
  HitMap map = UtilHits();
  Select(1);
  PERSISTMENU(map, w, 1, 3);
  EXPECT_EQ(CommandWord.str(), " Choose Printer");  // cut to the region's 15 columns
  CommandWord.clear();
  PERSISTMENU(map, w, 1, 5);  // not an entry
  PERSISTMENU(map, w, 2, 3);  // not the field edited next
  EXPECT_TRUE(CommandWord.blank());
}

TEST_F(MenusTest, InitToggleMarksSingleEntryMenus) {
  HitMap map = {{2, 2, 3, 1, 1, 1},  {2, 5, 3, 97, 1, 9},  // a check box and its label
                {4, 2, 5, 1, 1, 7},  {4, 12, 5, 2, 1, 8},  // a menu of two entries
                {6, 2, 7, 0, 1, 10},                       // an entry field
                {8, 2, 9, 1, 1, 1}};                       // a check box, last region
  INITTOGGLE(map);
  for (int f = 1; f <= 32; ++f) EXPECT_EQ(IsCheckBox(f), f == 3 || f == 9) << f;
  EXPECT_FALSE(IsCheckBox(0));
  EXPECT_FALSE(IsCheckBox(33));
}

// A check box flipped by Space and by a click, kept in step with its variable.
char gMonitor = ' ';
std::string gName;

const ScreenDef& CheckScreen() {
  // clang-format off
  static const ScreenDef def = Screen(8, 50).At(5, 10).Hue(0x1F).Items({
      Entry(7, 49),
      Entry(2, 10, "@s20", gName),
      Menu(4, 9, gMonitor, {Option("Monitored", 4, 14)}).Pic("@s1"),
      Entry(6, 10, "@s5", gName),
  });
  // clang-format on
  return def;
}

TEST_F(MenusTest, AssignMenuFlipsTheCheckBoxBySpaceAndClick) {
  gMonitor = 'X';
  HitMap map = {
      {2, 10, 2, 0, 1, 20}, {4, 10, 3, 1, 1, 1}, {4, 14, 3, 97, 1, 9}, {6, 10, 4, 0, 1, 5}};
  Window w(CheckScreen());
  std::int16_t jump = 0;
  auto pass = [&] {
    ClearAcceptStep();
    SETCLMGROUP(map, w.rect().row, w.rect().col);
    INITTOGGLE(map);
    int r = ACCEPT_TEST(jump);
    ASSIGNMENU(3, gMonitor);
    return r;
  };
  // The start field completes: the box takes the variable.
  Select(1);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(LastField, 1);
  EXPECT_EQ(ToggleStates[2], 'X');

  // Space on the box flips it and keeps the cursor there.
  Select(3);
  backend.key(' ');
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(LastKey, ' ');
  EXPECT_EQ(gMonitor, ' ');
  EXPECT_EQ(NextField(), 3);

  // Enter moves on without flipping.
  backend.key(keys::Enter);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(gMonitor, ' ');
  EXPECT_EQ(NextField(), 4);

  // A click on the label flips it back, from another field.
  backend.click(5 + 4 - 1, 10 + 16 - 1);
  EXPECT_EQ(pass(), 0);
  EXPECT_EQ(ClickedField, 3);
  EXPECT_EQ(gMonitor, 'X');
  EXPECT_EQ(NextField(), 3);
}

TEST_F(MenusTest, AssignMenuTakesAClickedEntryOfAMenu) {
  std::string direction = "Forward";
  ClickedField = 5;
  ClickedItem = 2;
  CommandWord = "Backward";
  ASSIGNMENU(5, direction);
  EXPECT_EQ(direction, "Backward");
  ClickedField = 4;
  CommandWord = "Forward";
  ASSIGNMENU(5, direction);
  EXPECT_EQ(direction, "Backward");
}

}  // namespace
}  // namespace skelmar
