// The accept step on a small window of its own: what it records, what it
// returns, and the pending jump of a mouse click.
#include "ui/forms/accept_step.h"

#include <gtest/gtest.h>

#include "platform/screen/screen.h"
#include "screen_fixture.h"
#include "ui/bailout.h"
#include "ui/globals.h"

namespace skelmar::testing {
namespace {

namespace k = keys;
using namespace screen;

FixedString<10> gOne, gTwo, gThree, gFour;

// clang-format off
const ScreenDef kSteps = Screen(10, 40).At(2, 2).Hue(0x1F).Items({
    Entry(1, 39),                  // 1: completes at once
    Entry(3, 5, "@s10", gOne),     // 2
    Entry(4, 5, "@s10", gTwo),     // 3
    Entry(5, 5, "@s10", gThree),   // 4
    Entry(6, 5, "@s10", gFour),    // 5
    Entry(8, 39),                  // 6
});
// clang-format on

class AcceptStepTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    for (auto* s : {&gOne, &gTwo, &gThree, &gFour}) s->clear();
  }
};

TEST_F(AcceptStepTest, RecordsTheFieldsAndTheKeyAndTellsAnAcceptWithoutKeystroke) {
  Window w(kSteps);
  std::int16_t jump = 0;
  int inAcceptWhileWaiting = -1;
  SetIdleHook([&] {
    inAcceptWhileWaiting = InAccept;
    PumpInput(-1);
  });
  EXPECT_EQ(ACCEPT_TEST(jump), 0);  // the start field: no key taken
  EXPECT_EQ(LastField, 1);
  EXPECT_EQ(FieldBeforeAccept, 1);
  EXPECT_EQ(LastKey, 0);

  backend.keys("abc").key(k::Enter);
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  EXPECT_EQ(FieldBeforeAccept, 2);
  EXPECT_EQ(LastField, 2);
  EXPECT_EQ(LastKey, k::Enter);
  EXPECT_EQ(gOne.str(), "abc");
  EXPECT_EQ(inAcceptWhileWaiting, 1);
  EXPECT_EQ(InAccept, 0);
}

TEST_F(AcceptStepTest, MenuModeAndTheCommandWordInCapitals) {
  Window w(kSteps);
  std::int16_t jump = 0;
  CommandWord = "  quit now";
  ACCEPT_TEST(jump, 0, 0, 1);
  EXPECT_EQ(ItemBeforeAccept, -1);
  EXPECT_EQ(CommandWordUpper.str(), "QUIT NOW");
  backend.key(k::Enter);
  ACCEPT_TEST(jump, 0, 0, 0);  // Choice() of a window without menus
  EXPECT_EQ(ItemBeforeAccept, 0);
}

// Result by the key that ends the field, on field 2 (Esc after typing there
// first restores the field, the second Esc walks back to the start field).
TEST_F(AcceptStepTest, ResultByKey) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::uint8_t escStaysOpen;
    int result;
    int lastField;
  };
  const int kCancel = 4;
  const std::vector<Case> cases = {
      {"Enter goes on", {k::Enter}, 0, 0, 2},
      {"Esc at the top leaves", {'x', k::Esc, k::Esc}, 0, 1, 1},
      {"Esc stays open when asked", {k::Esc}, 1, 0, 1},
      {"Ctrl-Esc leaves", {'x', k::CtrlEsc}, 0, 1, 2},
      {"cancel event leaves", {kCancel}, 0, 1, 2},
      {"Ctrl-Enter goes on", {k::CtrlEnter}, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window w(kSteps);
    std::int16_t jump = 0;
    ACCEPT_TEST(jump);  // the start field
    EscStaysOpen = c.escStaysOpen;
    for (int key : c.keys) backend.key(key);
    EXPECT_EQ(ACCEPT_TEST(jump), c.result);
    EXPECT_EQ(LastField, c.lastField);
    EXPECT_EQ(LastKey, c.keys.back());
  }
}

TEST_F(AcceptStepTest, CtrlEnterUpdatesAllAndCompletesTheRestWithoutKeys) {
  Window w(kSteps);
  std::int16_t jump = 0;
  ACCEPT_TEST(jump);
  backend.keys("one").key(k::CtrlEnter);
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  EXPECT_EQ(gOne.str(), "one");
  EXPECT_TRUE(CompleteMode());
  EXPECT_EQ(NextField(), 3);
  for (int f = 3; f <= 6; ++f) {
    EXPECT_EQ(ACCEPT_TEST(jump), 0);
    EXPECT_EQ(LastField, f);
    EXPECT_EQ(LastKey, 0);
  }
}

TEST_F(AcceptStepTest, QuitEventRestartsAtBailout) {
  Window w(kSteps);
  std::int16_t jump = 0;
  ACCEPT_TEST(jump);
  backend.key(6);
  EXPECT_THROW(ACCEPT_TEST(jump), BailoutRestart);
  EXPECT_EQ(InAccept, 0);
}

TEST_F(AcceptStepTest, TheMouseMovingTheCursorRepeatsTheLoop) {
  Window w(kSteps);
  std::int16_t jump = 0;
  ACCEPT_TEST(jump);
  // What the mouse layer does when a click moves the cursor during ACCEPT.
  SetIdleHook([] {
    ClickedItem = -1;
    Select(4);
    StuffKey(3);
  });
  EXPECT_EQ(ACCEPT_TEST(jump), 2);
  EXPECT_EQ(AcceptRedone, 1);
  EXPECT_EQ(NextField(), 4);
  EXPECT_FALSE(CompleteMode());
  SetIdleHook(nullptr);
  ClickedItem = 0;
  backend.key(k::Enter);
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  EXPECT_EQ(AcceptRedone, 0);
  EXPECT_EQ(LastField, 4);
}

// A click two fields ahead: the completed field again, then each field on the
// way, without keys, until the target is the field edited next.
TEST_F(AcceptStepTest, AClickTwoAheadCompletesTheFieldsBetweenAndStopsAtTheTarget) {
  Window w(kSteps);
  std::int16_t jump = 0;
  ACCEPT_TEST(jump);
  backend.keys("a").key(14);
  SetIdleHook([] {
    ClickedField = 5;
    PumpInput(-1);
  });
  EXPECT_EQ(ACCEPT_TEST(jump), 0);
  SetIdleHook(nullptr);
  EXPECT_EQ(LastField, 2);
  EXPECT_EQ(jump, 5);
  EXPECT_TRUE(CompleteMode());
  EXPECT_EQ(NextField(), 2);
  ClickedField = 0;  // every screen clears it before the next step
  std::vector<int> completed;
  for (int i = 0; i < 3; ++i) {
    ACCEPT_TEST(jump);
    completed.push_back(LastField);
    EXPECT_EQ(LastKey, 0);
  }
  EXPECT_EQ(completed, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(jump, 0);
  EXPECT_FALSE(CompleteMode());
  EXPECT_EQ(NextField(), 5);
}

TEST_F(AcceptStepTest, AClickOnTheNextOrAnEarlierFieldMovesThereDirectly) {
  struct Case {
    int clicked;
    int next;
  };
  for (const Case& c : {Case{4, 4}, Case{2, 2}, Case{3, 3}}) {
    SCOPED_TRACE(c.clicked);
    gTwo.clear();
    Window w(kSteps);
    std::int16_t jump = 0;
    ACCEPT_TEST(jump);
    backend.key(k::Enter);
    ACCEPT_TEST(jump);  // field 2 completed, 3 next
    backend.keys("b").key(14);
    SetIdleHook([&] {
      ClickedField = static_cast<std::int16_t>(c.clicked);
      PumpInput(-1);
    });
    ACCEPT_TEST(jump);
    SetIdleHook(nullptr);
    EXPECT_EQ(LastField, 3);
    EXPECT_EQ(jump, 0);
    EXPECT_FALSE(CompleteMode());
    EXPECT_EQ(NextField(), c.next);
    EXPECT_EQ(gTwo.str(), "b");  // the completed field went into its variable
    ClickedField = 0;
  }
}

TEST_F(AcceptStepTest, AKeystrokeCancelsAPendingJump) {
  Window w(kSteps);
  std::int16_t jump = 5;
  ACCEPT_TEST(jump);  // no key: the jump stays
  EXPECT_EQ(jump, 5);
  backend.keys("z").key(k::Enter);
  ACCEPT_TEST(jump);
  EXPECT_EQ(jump, 0);
}

}  // namespace
}  // namespace skelmar::testing
