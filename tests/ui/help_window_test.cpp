#include "ui/help_window.h"

#include <fstream>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "screen_fixture.h"
#include "ui/globals.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

class HelpWindow : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    std::ofstream("TEST.HLP") << ".topic FREQ Frequency\n"
                                 "The frequency in MHz.\n"
                                 ".topic MAINHELP Skelmar\nOverview text.\n"
                                 ".topic TYPING Typing\nTyping text.\n";
    for (int i = 1; i <= 40; ++i)
      std::ofstream("TEST.HLP", std::ios::app) << "  line " << i << "\n";
    HelpFileName = "TEST.HLP";
    ForgetHelpFile();
    InstallHelp();
  }
  void TearDown() override {
    HelpFileName.clear();
    ForgetHelpFile();
    ScreenFixture::TearDown();
  }
  std::string shownScreen() const { return backend.shown().text(); }
  TempDir dir;
};

TEST_F(HelpWindow, ShowsTheTopicAndRestoresTheScreen) {
  screen::Vs().fill(screen::Cell{'.', 0x07});
  backend.key(keys::Esc);
  ShowHelp("freq");
  EXPECT_NE(backend.shown().text().find("The frequency in MHz."), std::string::npos);
  EXPECT_NE(backend.shown().text().find(" Frequency "), std::string::npos);
  EXPECT_EQ(screen::Vs().rowText(10), std::string(80, '.'));  // closed again
}

TEST_F(HelpWindow, F1TurnsPagesAndAnUnknownTopicGivesANote) {
  backend.key(keys::F(1));
  backend.key(keys::Esc);
  ShowHelp("NOSUCH");
  // The last page shown was the overview, after the note for the unknown topic.
  EXPECT_NE(shownScreen().find("Overview text."), std::string::npos);
  backend.key(keys::Esc);
  ShowHelp("NOSUCH");
  EXPECT_NE(shownScreen().find("There is no help for this place (NOSUCH)."), std::string::npos);
}

TEST_F(HelpWindow, LongTopicScrolls) {
  backend.key(keys::CtrlPgDn);
  backend.key(keys::Esc);
  ShowHelp("TYPING");
  EXPECT_NE(shownScreen().find("line 40"), std::string::npos);
  EXPECT_EQ(shownScreen().find("Typing text."), std::string::npos);
}

TEST_F(HelpWindow, ShowsEveryCharacterTheScreenHas) {
  std::ofstream("TEST.HLP", std::ios::app)
      << ".topic CAFE Caf\xC3\xA9\n"
         "  Caf\xC3\xA9 25\xC2\xB0" "C \xC2\xBD \xE2\x95\x90 \xE2\x82\xAC \xE2\x80\x93\n";
  ForgetHelpFile();
  backend.key(keys::Esc);
  ShowHelp("CAFE");
  // Code page 437 has all but the euro sign; the dash shows as its look-alike.
  EXPECT_NE(shownScreen().find("Caf\x82 25\xF8" "C \xAB \xCD ? -"), std::string::npos);
  EXPECT_NE(shownScreen().find(" Caf\x82 "), std::string::npos);  // the title
}

TEST_F(HelpWindow, MissingHelpFileSaysSo) {
  HelpFileName = "NOFILE.HLP";
  ForgetHelpFile();
  backend.key(keys::Esc);
  ShowHelp("FREQ");
  EXPECT_NE(shownScreen().find("The help file NOFILE.HLP was not found."), std::string::npos);
}

TEST_F(HelpWindow, F1InAFieldShowsItsTopic) {
  std::string value;
  const screen::ScreenDef def = screen::Screen(3, 30).At(5, 5).Hue(0x1F).Items({
      screen::Entry(2, 2, "@s10", value).Help("FREQ"),
  });
  screen::Window w(def);
  backend.keepHistory();
  backend.key(keys::F(1)).key(keys::Esc).keys("abc").key(keys::Enter);
  screen::Accept();
  bool seen = false;
  for (const auto& vs : backend.history())
    if (vs.text().find("The frequency in MHz.") != std::string::npos) seen = true;
  EXPECT_TRUE(seen);
  EXPECT_EQ(screen::Field(), 1);
  EXPECT_EQ(value.substr(0, 3), "abc");  // the field goes on after the help
}

}  // namespace
}  // namespace skelmar::testing
