// Find and filter in the frequency browses as a user meets them: Ctrl-S, the
// find window, the filtered list in every order, and the list commands on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frequencies/find_window.h"
#include "frequencies/freq_fixture.h"
#include "pictures.h"
#include "ui/help_window.h"

namespace skelmar::testing {
namespace {

constexpr int kOrderRow = 4;
// A column inside each order word: Name, Bank, State, serVice, Frequency.
constexpr int kOrderCol[6] = {0, 8, 22, 38, 54, 69};

struct Entry {
  const char* name;
  const char* city;
  const char* state;
  const char* service;
  int freqUnits;  // MHz x 10 000
  int bank, channel;
  bool monitored;
  const char* remarks;
};

// clang-format off
const Entry kList[] = {
    {"Fire Dispatch",  "Greene",   "NY", "FIRE", 1542800, 1, 1, true,  ""},
    {"Police North",   "Albany",   "NY", "POL",  4601000, 2, 1, true,  "Tac 2 on weekends"},
    {"Airport Tower",  "Greene",   "PA", "AIR",  1183000, 0, 0, false, ""},
    {"County Highway", "Hudson",   "NY", "HWY",  4535000, 1, 2, false, "greene county"},
    {"Marine 16",      "Kingston", "NY", "MAR",  1568000, 3, 1, true,  ""},
    {"Tac Repeater",   "Troy",     "VT", "POL",  4650000, 0, 0, false, ""},
};
// clang-format on

class Find : public FreqFixture {
 protected:
  void AddList() {
    for (const Entry& e : kList) {
      SCANDATA.Clear();
      SCA.NAME = e.name;
      SCA.CITY = e.city;
      SCA.STATE = e.state;
      SCA.SERVABVR = e.service;
      SCA.FREQ.setUnits(e.freqUnits);
      SCA.BANK = static_cast<std::uint8_t>(e.bank);
      SCA.CHANNEL = static_cast<std::uint8_t>(e.channel);
      SCA.MONITOR = e.monitored ? "X" : " ";
      SCA.REMARKS = e.remarks;
      SCANDATA.Add();
      ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    }
  }
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> v;
    for (const std::string& n : Names())
      if (!n.empty()) v.push_back(n);
    return v;
  }
  // Row 5 between the frame blocks, trailing blanks cut.
  std::string OrderBarLine() const {
    std::string s = shownText(5, 2, 78);
    s.erase(s.find_last_not_of(' ') + 1);
    return s.erase(
        0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  }
  static std::string Line(int shown, int total) {
    return "Filter: " + std::to_string(shown) + " of " + std::to_string(total) +
           " \xFA Ctrl-S changes, Esc in the find window clears it";
  }
};

// How each find is typed in the window, from its text field.
enum class How { Text, Field, Range, Monitored };
void TypeFind(term::HeadlessBackend& b, How how, const std::string& text, int fieldEntry = 1,
              const std::string& from = "", const std::string& to = "") {
  b.key(k::Ctrl('S'));
  switch (how) {
    case How::Text:  // Enter in the text field applies it
      b.keys(text).key(k::Enter);
      break;
    case How::Field:  // the text, Tab to "Look in", the entry, then Enter through the rest
      b.keys(text).key(k::Tab);
      for (int i = 1; i < fieldEntry; ++i) b.key(k::Right);
      b.key(k::Enter).key(k::Enter).key(k::Enter).key(k::Enter);
      break;
    case How::Range:
      b.key(k::Tab).key(k::Enter).keys(from).key(k::Enter).keys(to).key(k::Enter).key(k::Enter);
      break;
    case How::Monitored:
      b.key(k::Tab).key(k::Enter).key(k::Enter).key(k::Enter).key(' ').key(k::Enter);
      break;
  }
}

// Each kind of find, then each order: the list shows only the matching
// entries, in that order's sequence, and the order bar says how many.
TEST_F(Find, EachKindOfFindInEveryOrder) {
  AddList();
  struct Case {
    const char* what;
    How how;
    std::string text;
    int fieldEntry;
    std::string from, to;
    // The names shown in the orders Name, Bank, State, Service, Frequency.
    std::vector<std::string> byOrder[5];
  };
  // clang-format off
  const Case cases[] = {
      {"text in the remarks and the name, case ignored", How::Text, "TAC", 1, "", "",
       {{"Police North", "Tac Repeater"},
        {"Police North"},
        {"Police North", "Tac Repeater"},
        {"Police North", "Tac Repeater"},
        {"Police North", "Tac Repeater"}}},
      {"text anywhere in every field", How::Text, "greene", 1, "", "",
       {{"Airport Tower", "County Highway", "Fire Dispatch"},
        {"Fire Dispatch", "County Highway"},
        {"Fire Dispatch", "County Highway", "Airport Tower"},
        {"Airport Tower", "Fire Dispatch", "County Highway"},
        {"Airport Tower", "Fire Dispatch", "County Highway"}}},
      {"text in the city only", How::Field, "greene", 4, "", "",
       {{"Airport Tower", "Fire Dispatch"},
        {"Fire Dispatch"},
        {"Fire Dispatch", "Airport Tower"},
        {"Airport Tower", "Fire Dispatch"},
        {"Airport Tower", "Fire Dispatch"}}},
      {"a frequency range", How::Range, "", 1, "450", "470",
       {{"County Highway", "Police North", "Tac Repeater"},
        {"County Highway", "Police North"},
        {"Police North", "County Highway", "Tac Repeater"},
        {"County Highway", "Police North", "Tac Repeater"},
        {"County Highway", "Police North", "Tac Repeater"}}},
      {"only monitored", How::Monitored, "", 1, "", "",
       {{"Fire Dispatch", "Marine 16", "Police North"},
        {"Fire Dispatch", "Police North", "Marine 16"},
        {"Police North", "Fire Dispatch", "Marine 16"},
        {"Fire Dispatch", "Marine 16", "Police North"},
        {"Fire Dispatch", "Marine 16", "Police North"}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (int order = 1; order <= 5; ++order) {
      Restart();
      if (order > 1) backend.click(kOrderRow, kOrderCol[order]);
      TypeFind(backend, c.how, c.text, c.fieldEntry, c.from, c.to);
      ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded) << c.what;
      EXPECT_EQ(ShownNames(), c.byOrder[order - 1]) << c.what << ", order " << order;
      const int total = order == 2 ? 4 : 6;  // the Bank order leaves bank 0 out
      EXPECT_EQ(OrderBarLine(), Line(static_cast<int>(c.byOrder[order - 1].size()), total))
          << c.what << ", order " << order;
    }
  }
}

TEST_F(Find, AnOrderSwitchKeepsTheFilterAndEscInTheWindowClearsIt) {
  AddList();
  TypeFind(backend, How::Text, "tac");
  backend.click(kOrderRow, kOrderCol[5]);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"Police North", "Tac Repeater"}));

  // None of the entries found has a bank: in the Bank order the filter ends
  // and the whole order shows.
  Restart();
  TypeFind(backend, How::Text, "repeater");
  backend.click(kOrderRow, kOrderCol[2]);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames().size(), 4u);
  EXPECT_EQ(OrderBarLine(), "");
  EXPECT_FALSE(FilterOn());

  Restart();
  TypeFind(backend, How::Text, "tac");
  backend.click(kOrderRow, kOrderCol[5]).key(k::Ctrl('S')).key(k::Esc);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames().size(), 6u);
  EXPECT_EQ(OrderBarLine(), "");
  EXPECT_FALSE(FilterOn());
}

// Nothing matches: the window says so and stays; the list is as it was.
TEST_F(Find, NoMatchSaysSoInTheWindowAndKeepsTheList) {
  AddList();
  TypeFind(backend, How::Text, "zzz");
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_NE(shownRow(16).find(kNoMatchText), std::string::npos) << shownRow(16);
  EXPECT_FALSE(FilterOn());

  Restart();
  TypeFind(backend, How::Text, "zzz");
  backend.key(k::CtrlEsc);  // Cancel: the window closes
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames().size(), 6u);
  EXPECT_EQ(OrderBarLine(), "");
}

// The list commands on a filtered list of 100 entries of which 19 match "5".
TEST_F(Find, ListCommandsWorkOnTheShownEntries) {
  AddNumbered(100);
  std::vector<std::string> matching;
  for (int i = 1; i <= 100; ++i)
    if (Numbered(i).find('5') != std::string::npos) matching.push_back(Numbered(i));
  ASSERT_EQ(matching.size(), 19u);

  // Paging: PgDn shows the last page of the matching entries, Ctrl-PgUp the first.
  TypeFind(backend, How::Text, "5");
  backend.key(k::PgDn);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames(), std::vector<std::string>(matching.begin() + 3, matching.end()));
  EXPECT_EQ(OrderBarLine(), Line(19, 100));

  // Down past the last row scrolls by one shown entry.
  Restart();
  TypeFind(backend, How::Text, "5");
  for (int i = 0; i < 16; ++i) backend.key(k::Down);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(NameOnRow(16), matching[16]);
  EXPECT_EQ(BarRow(), 16);

  // Jump to: the first shown entry at or after the typed text.
  Restart();
  TypeFind(backend, How::Text, "5");
  backend.keys("N006").pause(40);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(NameOnRow(BarRow()), "N0065");

  // Tag all tags the shown entries only.
  Restart();
  TypeFind(backend, How::Text, "5");
  backend.key(k::Ctrl('A'));
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  std::vector<std::string> tagged;
  for (std::uint32_t r : Tags()) tagged.push_back(NameOf(r));
  EXPECT_EQ(tagged, matching);
}

// Delete on a filtered list: the entry leaves the list and the count.
TEST_F(Find, DeleteTakesTheEntryOutOfTheFilter) {
  AddNumbered(30);
  TypeFind(backend, How::Text, "N002");  // N0020 .. N0029
  backend.key(k::Del).key(k::Enter);     // confirm in the form
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(ShownNames().front(), "N0021");
  EXPECT_EQ(ShownNames().size(), 9u);
  EXPECT_EQ(OrderBarLine(), Line(9, 29));
  EXPECT_EQ(SCANDATA.Records(), 29u);
}

// Change on a filtered list: the changed entry stays in view in its new
// place, though it no longer matches, until the next find.
TEST_F(Find, AChangedEntryStaysInViewInItsNewPlace) {
  AddNumbered(30);
  TypeFind(backend, How::Text, "N002");  // N0020 .. N0029
  backend.key(k::Enter).key(k::CtrlHome).keys("Zed").key(k::CtrlEnter);
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  const std::vector<std::string> names = ShownNames();
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "N0021");
  EXPECT_EQ(names.back(), "Zed");
  EXPECT_EQ(NameOnRow(BarRow()), "Zed");
  EXPECT_EQ(OrderBarLine(), Line(10, 30));
}

// F1 in the find window shows its topic.
TEST_F(Find, F1InTheFindWindowShowsItsHelp) {
  InstallHelp();
  AddList();
  backend.key(k::Ctrl('S')).key(k::F(1));
  ASSERT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  bool titled = false;
  for (int r = 1; r <= 25; ++r)
    titled |= shownRow(r).find("Ctrl-S in a frequency list opens") != std::string::npos;
  EXPECT_TRUE(titled);
  EXPECT_EQ(FindWindowScreen().help, "FINDWIN");
}

}  // namespace
}  // namespace skelmar::testing
