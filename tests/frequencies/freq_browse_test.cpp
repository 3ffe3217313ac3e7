// The five frequency browses as a user meets them: whole program runs over a
// small frequency list, keys and clicks in, the screen and SCANDATA out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frequencies/freq_fixture.h"
#include "frequencies/frequency_browses.h"
#include "store/name_order_cases.h"

namespace skelmar::testing {
namespace {

class FreqBrowse : public FreqFixture {};

// Screen positions of the order words and of a list row's tag column.
constexpr int kOrderRow = 4;
constexpr int kNameCol = 8, kBankCol = 22;

std::string Row(char fill, char ends) { return ends + std::string(78, fill) + ends; }

// Rows 1-6 and 23-25 of the Name browse, character for character and colour
// for colour (attribute runs: first column, last column, hue).
TEST_F(FreqBrowse, NameBrowseScreenCellForCell) {
  Add("Alpha");
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);

  const char full = '\xDB', upper = '\xDF', lower = '\xDC';
  const std::string side = full + std::string(78, ' ') + full;
  struct Golden {
    int row;
    std::string text;
    std::vector<std::vector<int>> runs;
  };
  // clang-format off
  const Golden golden[] = {
      {1,  " Add  Change  Delete  Reports  Utilities                            Quit  Help  ",
           {{1, 80, 0x70}}},
      {2,  Row(upper, full), {{1, 80, 0x1F}}},
      {3,  side,             {{1, 80, 0x1F}}},
      {4,  "      Name           Bank           State          serVice       Frequency      ",
           {{1, 80, 0x1F}}},
      {5,  side,             {{1, 80, 0x1F}}},
      {6,  "  Bank  Channel  Name                            Frequency  State  Service Tag  ",
           {{1, 80, 0x1F}}},
      {23, full + std::string(78, lower) + full, {{1, 1, 0x1F}, {2, 79, 0x7F}, {80, 80, 0x1F}}},
      {24, "  Sort by Name                 Jump to..........                                ",
           {{1, 80, 0x1F}}},
      {25, Row(lower, full), {{1, 80, 0x1F}}},
  };
  // clang-format on
  for (const Golden& g : golden) {
    EXPECT_EQ(shownRow(g.row), g.text) << "row " << g.row;
    for (const auto& run : g.runs)
      for (int c = run[0]; c <= run[1]; ++c)
        ASSERT_EQ(shownAttr(g.row, c), run[2]) << "row " << g.row << " column " << c;
  }
  // The list keeps the window colour beside the blue frame columns; the bar is
  // white on black from column 3 to 79.
  EXPECT_EQ(shownAttr(7, 1), 0x1F);
  EXPECT_EQ(shownAttr(7, 2), 0x70);
  EXPECT_EQ(shownAttr(7, 3), 0x0F);
  EXPECT_EQ(shownAttr(7, 79), 0x0F);
  EXPECT_EQ(shownAttr(8, 3), 0x70);
  EXPECT_EQ(shownAttr(22, 80), 0x1F);
  EXPECT_EQ(NameOnRow(1), "Alpha");
}

// The Name browse lists the names in the order of their padded code page
// bytes, and Jump to, typed in either case, lands where that order puts the
// typed text.
TEST_F(FreqBrowse, NamesInTheOrderOfTheirCodePageBytesAndJumpToFindsTheirPlace) {
  const std::vector<std::string>& names = testutil::NamesInKeyOrder();
  for (std::size_t i = names.size(); i-- > 0;) Add(names[i]);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(Names(static_cast<int>(names.size())), names);

  struct Jump {
    const char* typed;
    const char* lands;
  };
  const Jump jumps[] = {
      {"ab", "ab"},           // after the names with a control byte
      {"Z\x82", "z\x82"},     // a-z taken as A-Z
      {"z\x91", "Z\x9a"},     // between two letters outside ASCII
      {"\\", "\\Slash"},     // after the letters
  };
  for (const Jump& j : jumps) {
    Restart();
    backend.keys(j.typed).pause(40);
    ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
    EXPECT_EQ(NameOnRow(BarRow()), j.lands) << j.typed;
  }
}

// The bottom lines of the other orders: the text, "Jump to" and its dots up to
// the locator display, which is blank.
TEST_F(FreqBrowse, EachOrderHasItsBottomLine) {
  struct Case {
    int order;
    std::string text;
    int jumpCol, dots;
  };
  // clang-format off
  const Case cases[] = {
      {2, "Sort by Bank",      59, 11},
      {3, "Sort by State",     60, 10},
      {4, "Sort by Service",   57, 10},
      {5, "Sort by Frequency", 53, 10},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string line(80, ' ');
    line.replace(2, c.text.size(), c.text);
    line.replace(static_cast<std::size_t>(c.jumpCol - 1), 7 + c.dots,
                 "Jump to" + std::string(static_cast<std::size_t>(c.dots), '.'));
    screen::ResetService();
    screen::Window w(FrequencyBrowseScreen(c.order));
    EXPECT_EQ(screen::Vs().rowText(24), line) << "order " << c.order;
  }
}

TEST_F(FreqBrowse, FirstStartInAnEmptyDirectoryInvitesTheFirstEntry) {
  SCANDATA.Close();
  std::filesystem::remove("SCANDATA.DAT");
  backend.key(k::Ins);  // Ins in the empty-list window opens the add form
  EXPECT_EQ(Run(), SessionEnd::ScriptEnded);
  EXPECT_NE(shownRow(3).find("Record will be Added"), std::string::npos) << shownRow(3);

  Restart();
  EXPECT_EQ(Run(), SessionEnd::ScriptEnded);
  EXPECT_EQ(shownText(9, 32, 20), "This table is empty.");
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Name");
}

// The empty-list window is the first thing a new user meets: F1 there shows
// the list's help, and Esc in the help window brings the window back.
TEST_F(FreqBrowse, F1InTheEmptyListWindowShowsTheListsHelp) {
  SCANDATA.Close();
  std::filesystem::remove("SCANDATA.DAT");
  backend.key(k::F(1));
  EXPECT_EQ(Run(), SessionEnd::ScriptEnded);
  bool helpShown = false;
  for (int r = 1; r <= 25; ++r)
    helpShown |= shownRow(r).find("Frequency list by name") != std::string::npos;
  EXPECT_TRUE(helpShown);
  EXPECT_EQ(backend.bells(), 0);

  Restart();
  backend.key(k::F(1)).key(k::Esc);
  EXPECT_EQ(Run(), SessionEnd::ScriptEnded);
  EXPECT_EQ(shownText(9, 32, 20), "This table is empty.");
}

TEST_F(FreqBrowse, CtrlEscOnTheListEndsTheProgramAndEscDoesNot) {
  AddNumbered(20);
  backend.key(k::PgDn).key(k::Esc);  // Esc shows the first page again
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(NameOnRow(1), "N0001");
  EXPECT_EQ(BarRow(), 1);

  Restart();
  backend.key(k::CtrlEsc);
  EXPECT_EQ(RunProgram(), SessionEnd::Normal);
  EXPECT_EQ(ViewOrder, 0);
}

TEST_F(FreqBrowse, BankOrderLeavesOutBankZeroAndTagAllLeavesItUntagged) {
  const std::uint32_t a = Add("Alpha", 2, 5);
  const std::uint32_t b = Add("Bravo", 0, 3);  // bank 0: not in the Bank order
  const std::uint32_t c = Add("Charlie", 1, 9);
  Add("Delta", 0, 0);
  backend.click(kOrderRow, kBankCol).key(k::Ctrl('A'));
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Bank");
  EXPECT_EQ(Names(3), (std::vector<std::string>{"Charlie", "Alpha", ""}));
  EXPECT_EQ(MarkedRows(), (std::vector<int>{1, 2}));
  EXPECT_EQ(Tags(), (std::vector<std::uint32_t>{c, a}));
  EXPECT_EQ(TagAllCount(), 3);  // every entry read is counted, Bravo too
  (void)b;
}

// Ctrl-E with entries tagged: Set Tagged numbers them in the browse's own
// order (here the Bank order), and the page shows them renumbered.
TEST_F(FreqBrowse, CtrlEOpensSetTaggedOverTheTagsInTheBrowsesOrder) {
  const std::uint32_t a = Add("Alpha", 2, 5);
  const std::uint32_t c = Add("Charlie", 1, 9);
  backend.key(k::Ctrl('E'));  // nothing tagged: no form
  backend.click(kOrderRow, kBankCol).key(k::Ctrl('A'));
  backend.pause(1);  // a key waiting would stop tag all
  backend.key(k::Ctrl('E')).keys("7").key(k::CtrlEnter).key('y');
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  SCANDATA.Get(c);
  EXPECT_EQ(SCA.BANK * 1000 + SCA.CHANNEL, 7001);  // first in the Bank order
  SCANDATA.Get(a);
  EXPECT_EQ(SCA.BANK * 1000 + SCA.CHANNEL, 7002);
  EXPECT_TRUE(Tags().empty());
  EXPECT_EQ(Names(2), (std::vector<std::string>{"Charlie", "Alpha"}));
  EXPECT_EQ(shownText(kFirstRow, 3, 12), "  7       1 ");
}

// Ctrl-E is the browse's Set Tagged. In a form opened from the browse it is
// a command word the form does not take: it chirps, as Ctrl-T does there,
// what was typed stays, and the form goes on (no Set Tagged over it, even
// with entries tagged).
TEST_F(FreqBrowse, CtrlEInAFormOpenedFromTheBrowseChirpsAndTheFormGoesOn) {
  const std::uint32_t a = Add("Alpha");
  Add("Bravo");
  backend.key(' ');                          // Alpha tagged
  backend.key(k::Enter).keys("X");           // the form over the tagged Alpha
  backend.pause(1).key(k::Ctrl('E')).pause(1).key(k::Ctrl('T')).pause(1);
  backend.key(k::CtrlEnter);
  backend.resetBells();
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(backend.bells(), 2);  // one chirp for each
  EXPECT_EQ(NameOf(a), "XAlpha");
  EXPECT_TRUE(Tags().empty());
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Name");  // back in the browse
}

// Three tags made in the Name order survive the switch to the Bank order,
// and Change there runs the form over all three, in the order of tagging.
TEST_F(FreqBrowse, TagsSurviveAnOrderSwitchAndChangeWorksThroughThem) {
  for (int i = 1; i <= 5; ++i) Add(Numbered(i), 6 - i, 1);  // the Bank order is reversed
  backend.key(k::Down).key(k::Down).key(k::Down).key(' ');  // N0004, the bar to row 5
  for (int i = 0; i < 4; ++i) backend.key(k::Up);
  backend.key(' ').key(k::Down).key(' ');  // N0001, then N0003
  backend.click(kOrderRow, kBankCol);
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  // Bank order: N0005 N0004 N0003 N0002 N0001.
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Bank");
  EXPECT_EQ(NameOnRow(1), "N0005");
  EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 3, 5}));

  // The same again, then Change: one form per tag, in tagging order.
  Restart();
  backend.key(k::Down).key(k::Down).key(k::Down).key(' ');
  for (int i = 0; i < 4; ++i) backend.key(k::Up);
  backend.key(' ').key(k::Down).key(' ');
  backend.click(kOrderRow, kBankCol);
  backend.key(k::Enter);
  for (const char* typed : {"A", "B", "C"}) backend.keys(typed).key(k::CtrlEnter);
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(NameOf(4), "AN0004");
  EXPECT_EQ(NameOf(1), "BN0001");
  EXPECT_EQ(NameOf(3), "CN0003");
  EXPECT_EQ(NameOf(2), "N0002");
  EXPECT_TRUE(Tags().empty());
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Bank");
  EXPECT_EQ(NameOnRow(BarRow()), "CN0003");  // built around the entry changed last
}

TEST_F(FreqBrowse, CtrlEscInTheFirstOfTwoTaggedFormsStopsTheCommand) {
  AddNumbered(40);
  backend.key(k::Down).key(' ').key(k::Down).key(' ');  // N0002 and N0004
  backend.key(k::Enter).keys("X").key(k::CtrlEsc);
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  // The browse is back (no second form), nothing was written, the page starts
  // with the first tagged entry.
  EXPECT_EQ(shownText(24, 3, 12), "Sort by Name");
  EXPECT_EQ(NameOnRow(1), "N0002");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_TRUE(Tags().empty());
  EXPECT_EQ(NameOf(2), "N0002");
  EXPECT_EQ(NameOf(4), "N0004");
}

TEST_F(FreqBrowse, DeletingRowOneShowsTheNextEntryOnRowOne) {
  AddNumbered(40);
  backend.key(k::Del).key(k::Enter);  // the form asks; Enter deletes
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(SCANDATA.Records(), 39u);
  EXPECT_EQ(NameOf(1), "<none>");
  EXPECT_EQ(NameOnRow(1), "N0002");
  EXPECT_EQ(NameOnRow(16), "N0017");
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(FreqBrowse, KeypadStarAddsACopyOfTheHighlightedEntry) {
  Add("Alpha", 3, 7, "OH");
  const std::uint32_t bravo = Add("Bravo", 4, 8, "PA");
  Add("Charlie", 5, 9, "NJ");
  backend.key(k::Down).key(k::KeypadStar).key(k::CtrlEnter);
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  ASSERT_EQ(SCANDATA.Records(), 4u);
  EXPECT_EQ(Names(4), (std::vector<std::string>{"Alpha", "Bravo", "Bravo", "Charlie"}));
  EXPECT_EQ(BarRow(), 3);  // the new entry, highlighted
  SCANDATA.Get(bravo);
  const ScandataRecord original = SCA;
  SCANDATA.Get(4);
  EXPECT_EQ(SCA.NAME.str(), "Bravo");
  EXPECT_EQ(SCA.BANK, original.BANK);
  EXPECT_EQ(SCA.CHANNEL, original.CHANNEL);
  EXPECT_EQ(SCA.STATE.str(), "PA");
  EXPECT_EQ(SCA.FREQ.units(), original.FREQ.units());
}

TEST_F(FreqBrowse, ClickingNameInTheNameBrowseStartsItAgainWithItsTags) {
  AddNumbered(40);
  backend.key(' ').key(k::PgDn).key(k::Down);
  backend.click(kOrderRow, kNameCol);
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(NameOnRow(1), "N0001");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(MarkedRows(), (std::vector<int>{1}));
  EXPECT_EQ(Tags(), (std::vector<std::uint32_t>{1}));
}

}  // namespace
}  // namespace skelmar::testing
