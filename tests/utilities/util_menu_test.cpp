// The Utilities menu: its window, fitting on the screen, the remembered entry
// and the entries it leads to.
#include "utilities/util_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class UtilMenu : public UtilitiesFixture {
 protected:
  static void At(int row, int col) {
    MenuRow = static_cast<std::int16_t>(row);
    MenuCol = static_cast<std::int16_t>(col);
  }
};

TEST_F(UtilMenu, NearTheBottomRightCornerItIsMovedToEndOnRow25AndColumn80) {
  At(24, 75);
  EXPECT_FALSE(Run(UTILMENU));
  // 10 x 24 from row 16, column 57: the box, the entries, the shadow.
  EXPECT_EQ(ShownChar(16, 57), 218);
  EXPECT_EQ(ShownChar(24, 79), 217);
  EXPECT_EQ(Shown(17, 58, 20), " Service Code List  ");
  EXPECT_EQ(Shown(20, 58, 20), " Printer Controls   ");
  EXPECT_EQ(Shown(21, 58, 20), " Check list         ");
  EXPECT_EQ(Shown(22, 58, 20), " Set Tagged         ");
  EXPECT_EQ(Shown(23, 58, 20), " Scanner            ");
  EXPECT_EQ(ShownAttr(17, 58), 0x0F);  // the bar on the first entry
  EXPECT_EQ(ShownAttr(25, 60), 0x00);  // shadow row
  EXPECT_EQ(ShownAttr(22, 80), 0x00);  // shadow column
}

TEST_F(UtilMenu, CheckListAndSetTaggedRunWhatTheBrowseHandsIn) {
  std::string ran;
  const UtilMenuMore more{[&] { ran += "check "; }, [&] { ran += "set "; }, nullptr};
  for (char letter : {'l', 'T'}) {
    At(2, 32);
    backend.key(letter);
    ASSERT_TRUE(Run([&] { RunUtilMenu(more); }));
  }
  EXPECT_EQ(ran, "check set ");
  EXPECT_EQ(UtilMenuRemembered(), 6);
  At(2, 32);
  backend.key('l');
  ASSERT_TRUE(Run(UTILMENU));  // without them: nothing
  EXPECT_EQ(screen::OpenWindows(), 0);
}

TEST_F(UtilMenu, EscClosesItWithoutRunningAnything) {
  At(2, 32);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(UTILMENU));
  EXPECT_EQ(screen::OpenWindows(), 0);
  EXPECT_EQ(UtilMenuRemembered(), 0);
  EXPECT_EQ(PullDownOpen, 0);
}

TEST_F(UtilMenu, WithMenuRowZeroItReturnsAtOnce) {
  At(0, 32);
  ASSERT_TRUE(Run(UTILMENU));  // no key was needed
  EXPECT_EQ(screen::OpenWindows(), 0);
}

TEST_F(UtilMenu, TheSecondOpeningStartsOnTheEntryChosenTheFirstTime) {
  At(2, 32);
  backend.key(k::Down).key(k::Enter);  // User Fields
  backend.key(k::Esc);                 // leave the labels form
  ASSERT_TRUE(Run(UTILMENU));
  EXPECT_EQ(UtilMenuRemembered(), 2);

  At(2, 32);
  EXPECT_FALSE(Run(UTILMENU));
  EXPECT_EQ(ShownAttr(4, 33), 0x0F);  // " User Fields" under the bar
  EXPECT_NE(ShownAttr(3, 33), 0x0F);

  At(2, 32);
  backend.key(k::Enter);
  EXPECT_FALSE(Run(UTILMENU));
  EXPECT_TRUE(OnScreen("User Defined Fields"));
}

struct EntryCase {
  char letter;
  int entry;
  const char* title;  // shown by the entry's screen
};

TEST_F(UtilMenu, EachHotLetterRunsItsEntry) {
  AddService("Police", "POL");
  AddPrinter("Epson FX", {"\x0F", "\x12", "", ""});
  // clang-format off
  const EntryCase cases[] = {
      {'s', 1, "Service List"},
      {'U', 2, "User Defined Fields"},
      {'c', 3, "Select Printer"},
      {'p', 4, "Printer Control Codes"},
  };
  // clang-format on
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.title);
    At(2, 32);
    backend.key(c.letter);
    EXPECT_FALSE(Run(UTILMENU));  // the entry's screen waits for a key
    EXPECT_TRUE(OnScreen(c.title));
    EXPECT_FALSE(OnScreen(" Service Code List  "));  // the menu closed first
    EXPECT_EQ(UtilMenuRemembered(), c.entry);
  }
}

}  // namespace
}  // namespace skelmar::testing
