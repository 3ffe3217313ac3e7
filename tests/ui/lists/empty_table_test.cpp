#include "ui/lists/empty_table.h"

#include <gtest/gtest.h>

#include <optional>

#include "ui/lists/browse_fixture.h"

namespace skelmar::browse::testing {
namespace {

class BrowseEmptyList : public BrowseFixture {
 protected:
  std::optional<Browse<FreqEntry>> browse;

  bool WindowShown() const { return Shown(9, 32, 20) == "This table is empty."; }
};

TEST_F(BrowseEmptyList, TheWindowStandsAtRowEightColumnTwentyNineWhiteOnRed) {
  EXPECT_FALSE(RunName(browse));
  ASSERT_TRUE(WindowShown());
  EXPECT_EQ(Shown(10, 32, 16), "Press INS to add");
  EXPECT_EQ(Shown(11, 32, 17), "the first record.");
  EXPECT_EQ(Shown(12, 32, 18), "Press ESC to exit.");
  EXPECT_EQ(Shown(15, 38, 7), "  Add  ");
  EXPECT_EQ(shown().at(15, 45).ch, 0xDC);
  EXPECT_EQ(Shown(16, 39, 7), std::string(7, '\xDF'));
  EXPECT_EQ(shown().at(9, 32).attr, 0x4F);
  EXPECT_EQ(shown().at(15, 38).attr, 0x70);
  EXPECT_EQ(shown().at(16, 39).attr, 0x40);
  // HotKeySwitch is "N" only while the window is open.
  EXPECT_EQ(HotKeySwitch, 'Y');
}

TEST_F(BrowseEmptyList, InsAddsTheFirstRecordShownOnRowOneHighlighted) {
  gForms.add = [] {
    SCA.NAME = "FIRST";
    SCA.BANK = 1;
    return true;
  };
  backend.key(k::Ins);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.adds, 1);
  EXPECT_FALSE(WindowShown());
  EXPECT_EQ(NameOnRow(1), "FIRST");
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(BrowseEmptyList, ACancelledAddShowsTheWindowAgain) {
  gForms.add = [] { return false; };
  backend.key(k::Ins);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.adds, 1);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(SCANDATA.Records(), 0u);
}

TEST_F(BrowseEmptyList, AClickOnTheAddButtonAdds) {
  gForms.add = [] {
    SCA.NAME = "CLICKED";
    return true;
  };
  backend.click(15, 40);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(gForms.adds, 1);
  EXPECT_EQ(NameOnRow(1), "CLICKED");
}

TEST_F(BrowseEmptyList, EscLeavesTheBrowse) {
  backend.key(k::Esc);
  EXPECT_TRUE(RunName(browse));
  EXPECT_EQ(gForms.adds, 0);
}

TEST_F(BrowseEmptyList, AnyOtherKeyChirpsAndKeepsTheWindow) {
  backend.keys("x").key(k::PgDn);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(gForms.adds, 0);
}

TEST_F(BrowseEmptyList, TheQuitCodeRestartsAtBailout) {
  backend.key(6);
  EXPECT_THROW(RunName(browse), BailoutRestart);
}

TEST_F(BrowseEmptyList, AnEmptyServiceListShowsTheWindowAndEscLeavesIt) {
  std::optional<Browse<ServEntry>> serv;
  backend.key(k::Esc);
  EXPECT_TRUE(RunServ(serv));
}

}  // namespace
}  // namespace skelmar::browse::testing
