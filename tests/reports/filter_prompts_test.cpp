// The filter prompts: the value goes to the frequency record on Ok, Cancel
// leaves the record alone, the state is stored in capitals, each prompt shows
// its value from the last use, and an unknown service description brings up
// the service list.
#include "reports/filter_prompts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/destination.h"
#include "platform/host/help_file.h"
#include "reports/report_menus.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class FilterPrompts : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    ResetFilterPrompts();
    SCANDATA.Clear();
  }
};

TEST_F(FilterPrompts, AStateTypedInLowerCaseIsStoredInCapitals) {
  backend.keys("ny").key(k::Enter);
  ASSERT_TRUE(Run(GETSTATE));
  EXPECT_EQ(SCA.STATE.str(), "NY");
  EXPECT_EQ(DialogCancelled, 0);
}

TEST_F(FilterPrompts, CancelLeavesTheRecordAsTheBrowseLeftIt) {
  SCA.STATE = "MA";
  SCA.FREQ.setUnits(1554750);
  backend.keys("NY").key(k::Esc).key(k::Esc).key(k::Esc);
  ASSERT_TRUE(Run(GETSTATE));
  backend.keys("146.52").key(k::Esc).key(k::Esc).key(k::Esc);
  ASSERT_TRUE(Run(GETFREQ));
  EXPECT_EQ(SCA.STATE.str(), "MA");
  EXPECT_EQ(SCA.FREQ.units(), 1554750);
  EXPECT_EQ(DialogCancelled, 1);
}

TEST_F(FilterPrompts, EachPromptShowsItsValueFromTheLastUse) {
  backend.keys("146.52").key(k::Enter);
  ASSERT_TRUE(Run(GETFREQ));
  EXPECT_EQ(SCA.FREQ.units(), 1465200);
  SCA.FREQ.clear();

  EXPECT_FALSE(Run(GETFREQ));
  const auto [row, col] = Find("Enter Frequency for Filter");
  ASSERT_NE(row, 0);
  EXPECT_TRUE(OnScreen(" 146.5200"));

  backend.key(k::Enter);  // taken as it stands
  ASSERT_TRUE(Run(GETFREQ));
  EXPECT_EQ(SCA.FREQ.units(), 1465200);
}

// A value kept from the last use: the first character typed replaces it, an
// arrow key or End first keeps it for editing.
TEST_F(FilterPrompts, TypingOverAKeptValueReplacesItACursorKeyFirstEditsIt) {
  AddService("Police", "POL");
  AddService("Marine", "MAR");
  AddService("Police Dept", "PD");
  struct Case {
    FilterPrompt prompt;
    std::vector<int> keys;
    std::string want;  // the record field after Ok
  };
  auto typed = [](std::string_view text, std::vector<int> before = {}) {
    for (char c : text) before.push_back(static_cast<unsigned char>(c));
    before.push_back(k::Enter);
    return before;
  };
  const Case cases[] = {
      {FilterPrompt::State, typed("wy"), "WY"},
      {FilterPrompt::State, typed("n", {k::Right, k::Del}), "TN"},
      {FilterPrompt::Service, typed("Marine"), "MAR"},
      {FilterPrompt::Service, typed(" Dept", {k::End}), "PD"},
      {FilterPrompt::Frequency, typed("155.475"), "1554750"},
      {FilterPrompt::Frequency, typed("5", {k::End, k::Backspace, k::Backspace}), "1465250"},
  };
  for (const Case& c : cases) {
    FilterPromptValues& v = FilterValues();
    v.state = "TX";
    v.serviceText = "Police";
    v.serviceCode = "POL";
    v.frequency.setUnits(1465200);
    backend.clearScript();
    for (int key : c.keys) backend.key(key);
    std::string got;
    switch (c.prompt) {
      case FilterPrompt::State:
        ASSERT_TRUE(Run(GETSTATE)) << c.want;
        got = SCA.STATE.str();
        break;
      case FilterPrompt::Service:
        ASSERT_TRUE(Run(GETSERVICE)) << c.want;
        got = SCA.SERVABVR.str();
        break;
      case FilterPrompt::Frequency:
        ASSERT_TRUE(Run(GETFREQ)) << c.want;
        got = std::to_string(SCA.FREQ.units());
        break;
    }
    while (!got.empty() && got.back() == ' ') got.pop_back();
    EXPECT_EQ(got, c.want);
  }
}

TEST_F(FilterPrompts, AKnownServiceDescriptionGivesItsCode) {
  AddService("Fire", "FIR");
  AddService("Police", "POL");
  backend.keys("police").key(k::Enter);
  ASSERT_TRUE(Run(GETSERVICE));
  EXPECT_EQ(SCA.SERVABVR.str(), "POL");
}

TEST_F(FilterPrompts, AnUnknownDescriptionBringsUpTheListToChooseFrom) {
  AddService("Fire", "FIR");
  AddService("Police", "POL");
  backend.keys("Pol ice").key(k::Enter);
  EXPECT_FALSE(Run(GETSERVICE));
  EXPECT_TRUE(OnScreen("Service List"));

  // Enter in the list takes the service under the bar (Police, at or after
  // "Pol ice"), and the prompt is confirmed with its code.
  ResetFilterPrompts();
  backend.keys("Pol ice").key(k::Enter).key(k::Enter);
  ASSERT_TRUE(Run(GETSERVICE));
  EXPECT_EQ(SCA.SERVABVR.str(), "POL");
  EXPECT_EQ(FilterValues().serviceText.str(), "Police");
}

TEST_F(FilterPrompts, EscInTheListKeepsTheEntryAndTheCursorOnIt) {
  AddService("Police", "POL");
  SCA.SERVABVR = "OLD";
  backend.keys("Nothing").key(k::Enter).key(k::Esc);
  EXPECT_FALSE(Run(GETSERVICE));
  EXPECT_FALSE(OnScreen("Service List"));
  EXPECT_TRUE(OnScreen("Nothing"));
  EXPECT_EQ(FilterValues().serviceText.str(), "Nothing");
  EXPECT_EQ(FilterValues().serviceCode.str(), "");
  EXPECT_EQ(SCA.SERVABVR.str(), "OLD");

  // Enter again is on the entry still: the list comes up again rather than
  // the prompt being confirmed.
  ResetFilterPrompts();
  backend.keys("Nothing").key(k::Enter).key(k::Esc).key(k::Enter);
  EXPECT_FALSE(Run(GETSERVICE));
  EXPECT_TRUE(OnScreen("Service List"));
}

TEST(ReportHelp, EveryReportMenuPromptAndTheDestinationHasItsTopicInTheHelpFile) {
  std::ifstream in(std::string(SKELMAR_SOURCE_DIR) + "/help/MAINHELP.HLP");
  std::stringstream text;
  text << in.rdbuf();
  const host::HelpFile help = host::HelpFile::Parse(text.str());
  std::vector<const screen::ScreenDef*> defs;
  for (ReportMenu m : {ReportMenu::Reports, ReportMenu::Bank, ReportMenu::State,
                       ReportMenu::Service, ReportMenu::Frequency})
    defs.push_back(&ReportMenuScreen(m));
  for (FilterPrompt p : {FilterPrompt::State, FilterPrompt::Service, FilterPrompt::Frequency})
    defs.push_back(&FilterPromptScreen(p));
  defs.push_back(&output::SendToScreen());  // its Help button
  for (const screen::ScreenDef* def : defs) {
    ASSERT_FALSE(def->help.empty());
    EXPECT_NE(help.find(def->help), nullptr) << def->help;
  }
}

}  // namespace
}  // namespace skelmar::testing
