#include "ui/lists/locator.h"

#include <gtest/gtest.h>

#include <optional>

#include "ui/lists/browse_fixture.h"

namespace skelmar::browse::testing {
namespace {

class BrowseLocator : public BrowseFixture {
 protected:
  void SetUp() override {
    BrowseFixture::SetUp();
    // Four names before each letter group, so that a found record has
    // records above it on the page.
    for (const char* name : {"ALPHA", "ALTO",    "AMBER",    "ANVIL", "APEX",  "B",       "BAKER",
                             "BETA",  "BRAVO",   "BRICK",    "BROOK", "CEDAR", "CHARLIE", "DELTA",
                             "ECHO",  "FOXTROT", "GOLF",     "HOTEL", "INDIA", "JULIET",  "KILO",
                             "LIMA",  "MIKE",    "NOVEMBER", "OSCAR", "PAPA",  "QUEBEC",  "ROMEO"})
      AddFreq(name);
  }
  std::optional<Browse<FreqEntry>> browse;

  // Searches made by the locator (each is one SET by key value).
  static std::uint64_t Searches() { return Reads().setValue; }
  std::string JumpTo() const { return Shown(kBottomRow, 49, 30); }
  std::string Highlighted() const { return NameOnRow(BarRow()); }
};

TEST_F(BrowseLocator, TwoCharactersWithinTheDelayMakeOneSearchAndAPauseMakesTwo) {
  backend.keys("BR");
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Searches(), 1u);
  EXPECT_EQ(Highlighted(), "BRAVO");
  EXPECT_EQ(BarRow(), 5);  // four records above the found one
  EXPECT_EQ(NameOnRow(1), "APEX");

  backend.keys("B").pause(50).keys("R");
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Searches(), 2u);
  EXPECT_EQ(Highlighted(), "BRAVO");
}

TEST_F(BrowseLocator, APauseOfExactlyTheDelayDoesNotSearchYet) {
  backend.keys("B").pause(kLocatorPauseCs).keys("R");
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Searches(), 1u);
}

TEST_F(BrowseLocator, TheThirtyFirstCharacterIsIgnored) {
  backend.keys(std::string(31, 'Z'));
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(LocatorText(), std::string(30, 'Z'));
  EXPECT_EQ(JumpTo(), std::string(30, 'Z'));
}

TEST_F(BrowseLocator, BackspaceSearchesAgainForWhatIsLeftAndOnAnEmptyTextNotAtAll) {
  backend.keys("BR").pause(50).key(k::Backspace);
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Searches(), 2u);
  EXPECT_EQ(LocatorText(), "B");
  EXPECT_EQ(Highlighted(), "B");

  backend.keys("B").pause(50).key(k::Backspace);
  ResetReads();
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(Searches(), 1u);
  EXPECT_EQ(LocatorText(), "");
  EXPECT_EQ(JumpTo(), std::string(30, ' '));
}

TEST_F(BrowseLocator, DownEndingTheListEmptiesTheJumpToDisplay) {
  // The last page with the bar on row 16, where Down ends the list field.
  backend.keys("ZZ").pause(50);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(JumpTo().substr(0, 3), "ZZ ");
  ASSERT_EQ(BarRow(), 16);

  backend.keys("ZZ").pause(50).key(k::Down);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(JumpTo(), std::string(30, ' '));
  EXPECT_EQ(LocatorText(), "");
  EXPECT_EQ(BarRow(), 16);
}

TEST_F(BrowseLocator, AKeyTheListHandlesWithinItsPageEmptiesJumpTo) {
  for (int key : {k::Down, k::Up, k::Home, k::End}) {
    backend.keys("BR").pause(50).key(key);
    EXPECT_FALSE(RunName(browse));
    EXPECT_EQ(JumpTo(), std::string(30, ' ')) << key;
    EXPECT_EQ(LocatorText(), "") << key;
  }
  // What is typed next starts a new text.
  backend.keys("BR").pause(50).key(k::Down).keys("CE");
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(LocatorText(), "CE");
  EXPECT_EQ(Highlighted(), "CEDAR");
}

TEST_F(BrowseLocator, ATextAfterTheLastNameShowsTheLastPageWithTheLastRecordHighlighted) {
  backend.keys("ZZ");
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(NameOnRow(16), "ROMEO");
  EXPECT_EQ(NameOnRow(1), "CHARLIE");  // the last 16 of 28
  EXPECT_EQ(BarRow(), 16);
}

TEST_F(BrowseLocator, AFoundRecordNearTheEndShowsTheLastPage) {
  backend.keys("PA");
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(NameOnRow(16), "ROMEO");
  EXPECT_EQ(Highlighted(), "PAPA");
}

TEST_F(BrowseLocator, EscOnTheListEmptiesTheLocator) {
  backend.keys("BR").pause(50).key(k::Esc);
  EXPECT_FALSE(RunName(browse));
  EXPECT_EQ(LocatorText(), "");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(NameOnRow(1), "ALPHA");
}

class BrowseBankLocator : public BrowseFixture {
 protected:
  std::optional<Browse<FreqEntry>> browse;
};

TEST_F(BrowseBankLocator, ZeroShowsAnEmptyDisplayAndSearchesBankZero) {
  for (int i = 1; i <= 3; ++i) AddFreq("ZERO" + std::to_string(i), 0, i);
  for (int i = 1; i <= 20; ++i) AddFreq(Numbered(i), i, 1);
  backend.keys("0");
  ResetReads();
  EXPECT_FALSE(RunName(browse, true));
  EXPECT_EQ(Reads().setValue, 1u);
  EXPECT_EQ(Shown(kBottomRow, 77, 2), "  ");
  EXPECT_EQ(NameOnRow(1), "N01");  // bank 0 itself is never shown
}

TEST_F(BrowseBankLocator, ANumberIsShownInItsPictureAndAThirdDigitIsIgnored) {
  for (int i = 1; i <= 30; ++i) AddFreq(Numbered(i), i, 1);
  backend.keys("123");
  EXPECT_FALSE(RunName(browse, true));
  EXPECT_EQ(Shown(kBottomRow, 77, 2), "12");
  EXPECT_EQ(NameOnRow(BarRow()), "N12");
  EXPECT_EQ(BarRow(), 5);
}

TEST(BrowseStoreKeyText, ANumberFieldTakesTheLongestNumberAtTheStart) {
  std::uint8_t bank = 7;
  Decimal freq{};
  StoreKeyText(screen::Var(bank), "1A");
  EXPECT_EQ(bank, 1);
  StoreKeyText(screen::Var(bank), "A");
  EXPECT_EQ(bank, 0);
  StoreKeyText(screen::Var(freq), "146.52");
  EXPECT_EQ(freq.units(), 1465200);
  StoreKeyText(screen::Var(freq), "123456789");
  EXPECT_EQ(freq.units(), 12345 * Decimal::kScale);
}

class BrowseLookup : public BrowseFixture {};

TEST_F(BrowseLookup, ShowsTheFieldOfTheRecordFoundAndEmptiesBothWhenThereIsNone) {
  AddService("Police", "POL");
  AddService("Fire", "FIR");
  FixedString<20> description;
  FixedString<5> code;
  code = "fir";
  LOOKUP(screen::Var(description), screen::Var(SER.SERV), screen::Var(SER.ABVR), screen::Var(code),
         SERLIST, SerlistRecord::SABVR);
  EXPECT_EQ(description.str(), "Fire");

  for (const char* missing : {"XYZ", ""}) {
    code = missing;
    LOOKUP(screen::Var(description), screen::Var(SER.SERV), screen::Var(SER.ABVR),
           screen::Var(code), SERLIST, SerlistRecord::SABVR);
    EXPECT_EQ(description.str(), "") << missing;
    EXPECT_EQ(SER.SERV.str(), "") << missing;
  }
}

}  // namespace
}  // namespace skelmar::browse::testing
