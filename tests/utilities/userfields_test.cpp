// The user field labels form over DEFAULTS record 1.
#include "utilities/userfields.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class UserFieldsForm : public UtilitiesFixture {
 protected:
  // Record 1 with labels "Old1" and "Old2" and a printer code beside them.
  static void Store() {
    DEFAULTS.Get(1);
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    DEF.USER1 = "Old1";
    DEF.USER2 = "Old2";
    DEF.CONDON =
        "\x1B"
        "M";
    DEFAULTS.Put();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
};

struct LabelCase {
  const char* what;
  std::function<void(term::HeadlessBackend&)> keys;
  const char* user1;
  const char* user2;
};

TEST_F(UserFieldsForm, LabelsAreStoredAsTypedWithoutLeadingBlanks) {
  // clang-format off
  const LabelCase cases[] = {
      {"both labels typed",
       [](term::HeadlessBackend& b) {
         b.key(k::CtrlHome).keys("  Scanner").key(k::Enter).key(k::CtrlHome).keys("  Tone").key(k::Enter);
       }, "Scanner", "Tone"},
      {"Ctrl-Enter on the first label",
       [](term::HeadlessBackend& b) { b.key(k::CtrlHome).keys("Priority").key(k::CtrlEnter); },
       "Priority", "Old2"},
      {"Esc on the first label",
       [](term::HeadlessBackend& b) { b.key(k::Esc); },
       "Old1", "Old2"},
      {"typed, then walked back out with Esc",
       [](term::HeadlessBackend& b) {
         b.key(k::CtrlHome).keys("New").key(k::Enter).keys("X").key(k::Esc).key(k::Esc).key(k::Esc);
       }, "Old1", "Old2"},
  };
  // clang-format on
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.what);
    Store();
    FormAction = 0;
    c.keys(backend);
    ASSERT_TRUE(Run([] { USERFIELDS(); }));
    EXPECT_EQ(FormAction, 0);
    const DefaultsRecord d = Settings();
    EXPECT_EQ(d.USER1.str(), c.user1);
    EXPECT_EQ(d.USER2.str(), c.user2);
    EXPECT_EQ(d.CONDON.str(),
              "\x1B"
              "M");
  }
}

TEST_F(UserFieldsForm, TheWindowOpensAtRow10Column16WithTheStoredLabels) {
  Store();
  EXPECT_FALSE(Run([] { USERFIELDS(); }));
  EXPECT_EQ(Shown(11, 32, 19), "User Defined Fields");
  EXPECT_EQ(Shown(13, 20, 24), "User Field 1........Old1");
  EXPECT_EQ(Shown(15, 20, 24), "User Field 2........Old2");
}

}  // namespace
}  // namespace skelmar::testing
