/*
 * Drives list bars and menus with scripted keys and checks which field Accept completes, where the
 * bar stands and which key ended it. Each test opens a Window on a definition, sets the bound
 * variables, queues keys on the back end and calls Accept once per field. The definitions are
 * bound to file-level variables that keep their values between tests, so tests set or clear those
 * whose starting value matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/screen/screen.h"
#include "screen_fixture.h"

namespace skelmar::screen {
namespace {

using skelmar::testing::ScreenFixture;
namespace k = skelmar::keys;

// Bound to the repeat block, so it selects the row DisplayItems draws and also holds the bar's row
// during Accept.
std::uint8_t gIndex;
FixedString<10> gRow;

// A list as the browses build it: two markers, then the bar in a block of 5 rows.
// clang-format off
const ScreenDef kList = Screen(0, 0).Hue(0x1F).Items({
    Entry(1, 1),
    Entry(1, 1),
    Repeat(5).Step(1).Index(gIndex).Items({
        Display(3, 3, "@s10", gRow),
        Point(3, 2, 1, 12).Selected(0x70),
    }),
});
// clang-format on

class ScreenList : public ScreenFixture {
 protected:
  // Shows `filled` rows "row 1", "row 2" ... and puts the bar index at `start`.
  void Fill(int filled, int start) {
    // Index and text must both be set before DisplayItems, which draws the row gIndex names. The
    // loop leaves gIndex on the last filled row, so the start row is stored afterwards.
    for (int i = 1; i <= filled; ++i) {
      gIndex = static_cast<std::uint8_t>(i);
      gRow = "row " + std::to_string(i);
      DisplayItems();
    }
    gIndex = static_cast<std::uint8_t>(start);
  }
  // Passes the two markers and leaves the cursor on the list field.
  static void ToList() {
    // The markers have no picture and complete without a key, so two calls pass fields 1 and 2.
    Accept();
    Accept();
    ASSERT_EQ(NextField(), 3);
  }
};

// One scripted visit to the list: rows shown, starting bar row, keys typed, and the state expected
// when Accept returns.
struct BarCase {
  int filled, start;
  std::vector<int> keys;
  int field;  // field Accept completed
  int index;  // bar row afterwards
  int key;    // KeyCode afterwards
};

// Left moves the bar up like Up, but on row 1 it goes back a field where Up ends the list. From
// row 2, Left then Enter therefore finishes in field 3 on row 1, while Left from row 1 finishes in
// field 2.
TEST_F(ScreenList, TheBarFollowsTheListFieldTable) {
  // clang-format off
  const BarCase cases[] = {
      {3, 1, {k::Down, k::Down, k::Enter},   3, 3, k::Enter},
      {3, 3, {k::Down},                      3, 5, k::Down},   // empty rows below: on to row R
      {5, 5, {k::Down},                      3, 5, k::Down},   // on row R: ends with Down
      {5, 5, {k::Right},                     3, 5, k::Right},
      {3, 2, {k::Up, k::Up},                 3, 1, k::Up},     // Up on row 1 ends the field
      {3, 5, {k::Enter},                     3, 1, k::Enter},  // starting on an empty row
      {3, 9, {k::Enter},                     3, 1, k::Enter},  // or beyond R
      {3, 2, {k::End, k::Enter},             3, 3, k::Enter},
      {3, 3, {k::Home, k::Enter},            3, 1, k::Enter},
      {3, 2, {k::PgDn},                      3, 2, k::PgDn},
      {3, 2, {k::CtrlPgUp},                  3, 2, k::CtrlPgUp},
      {3, 2, {k::Del},                       3, 2, k::Del},
      {3, 2, {'s'},                          3, 2, 's'},
      {3, 2, {k::Esc},                       2, 2, k::Esc},    // back to field 2, which completes
      {3, 1, {k::Left},                      2, 1, k::Left},
      {3, 2, {k::Left, k::Enter},            3, 1, k::Enter},
      {3, 2, {k::F(5), k::Enter},            3, 2, k::Enter},  // ignored with a beep
  };
  // clang-format on
  for (const auto& c : cases) {
    // Every case starts from a reset service with the back end installed and the bell count
    // cleared, so nothing carries over from the case before.
    ResetService();
    term::Install(&backend);
    backend.resetBells();
    Window w(kList);
    Fill(c.filled, c.start);
    ToList();
    for (int key : c.keys) backend.key(key);
    Accept();
    SCOPED_TRACE(::testing::Message() << "filled " << c.filled << " start " << c.start
                                      << " first key " << c.keys.front());
    EXPECT_EQ(Field(), c.field);
    EXPECT_EQ(gIndex, c.index);
    EXPECT_EQ(KeyCode(), c.key);
    EXPECT_EQ(Choice(), c.index);
    // F5 is the one refused key in the table, hence a single beep; it leaves the bar in place and
    // the wait goes on to Enter.
    EXPECT_EQ(backend.bells(), c.keys.front() == k::F(5) ? 1 : 0);
  }
}

// Fill(0, 1) displays no row, so the bar has nowhere to stand and Accept completes field 3 with no
// key scripted.
TEST_F(ScreenList, AnEmptyListEndsTheFieldAtOnceWithoutAKey) {
  Window w(kList);
  Fill(0, 1);
  ToList();
  std::uint32_t before = KeysTaken();
  Accept();
  EXPECT_EQ(Field(), 3);
  EXPECT_EQ(KeysTaken(), before);
}

TEST_F(ScreenList, TabAndShiftTabActAsDownAndUpAfterTheAliases) {
  Alias(k::Tab, k::Down);
  Alias(k::ShiftTab, k::Up);
  Window w(kList);
  Fill(3, 1);
  ToList();
  // The bar goes 1, 2, 3 and back to 2, where Enter chooses.
  backend.key(k::Tab).key(k::Tab).key(k::ShiftTab).key(k::Enter);
  Accept();
  EXPECT_EQ(gIndex, 2);
}

TEST_F(ScreenList, TheBarIsDrawnInItsHueWhileEditedAndTheRowGetsItsColoursBack) {
  Window w(kList);
  Fill(3, 2);
  Colour(4, 9, 1, 1, 0x4E);  // a mark of its own colour on row 2
  ToList();
  std::vector<int> seen;
  // The hook samples the colours while Accept is waiting, then pumps in the Enter. Row 2 of the
  // list is screen row 4, and the bar covers columns 2 to 13; row 1 keeps the window's hue.
  SetIdleHook([&] {
    seen = {attr(4, 2), attr(4, 13), attr(3, 2)};
    PumpInput(-1);
  });
  backend.key(k::Enter);
  Accept();
  EXPECT_EQ(seen, (std::vector<int>{0x70, 0x70, 0x1F}));
  EXPECT_EQ(attr(4, 2), 0x1F);
  // The mark's own colour returns, so the bar restores what was there before and does not repaint
  // the row in the window's hue.
  EXPECT_EQ(attr(4, 9), 0x4E);
}

TEST_F(ScreenList, AnArmedKeyEndsTheList) {
  Window w(kList);
  Fill(3, 2);
  ToList();
  // Arming makes a key end the field with that key as KeyCode.
  Alert(k::Ctrl('T'));
  backend.key(k::Ctrl('T'));
  Accept();
  EXPECT_EQ(Field(), 3);
  EXPECT_EQ(KeyCode(), k::Ctrl('T'));
}

// --- Menus ---

FixedString<20> gCommand;
// Holds two characters, so a chosen "Printer" is kept as "Pr".
FixedString<2> gTarget;
FixedString<1> gMonitor;

// clang-format off
const ScreenDef kPullDown = Screen(7, 24).At(3, 10).Hue(0x70).Items({
    Menu(1, 1, gCommand, {
        Option(" Service Code List  ", 2, 2).Hot('S').Selected(0x0F),
        Option(" User Fields        ", 3, 2).Hot('U').Selected(0x0F),
        Option(" Choose Printer     ", 4, 2).Hot('C').Selected(0x0F),
        Option(" Printer Controls   ", 5, 2).Hot('P').Selected(0x0F),
    }),
});

// The menu sits between two markers, which makes it field 2.
const ScreenDef kDestination = Screen(9, 55).At(10, 14).Hue(0x4F).Items({
    Entry(6, 49),
    Menu(3, 24, gTarget, {
        Option("Screen", 3, 24).Hot('S'),
        Option("Printer", 3, 35).Hot('P'),
        Option("File", 3, 47).Hot('F'),
    }).Pic("@s2").Selected(0x70),
    Entry(3, 1),
});

// A single option between markers, so leaving it backwards lands on field 1.
const ScreenDef kCheck = Screen(5, 30).At(1, 1).Hue(0x1F).Items({
    Entry(1, 1),
    Menu(2, 2, gMonitor, {Option("Monitored", 2, 5)}),
    Entry(3, 1),
});
// clang-format on

class ScreenMenu : public ScreenFixture {};

// A hot letter chooses at once, without Enter. The menu is the window's only field, so the second
// Accept asks it again.
TEST_F(ScreenMenu, HotLettersChooseAnEntryInEitherCase) {
  gCommand.clear();
  Window w(kPullDown);
  backend.keys("u");
  Accept();
  EXPECT_EQ(Field(), 1);
  EXPECT_EQ(Choice(), 2);
  // The option's trailing blanks are not part of the stored value as read back.
  EXPECT_EQ(gCommand.str(), " User Fields");
  backend.keys("P");
  Accept();
  EXPECT_EQ(Choice(), 4);
}

TEST_F(ScreenMenu, ArrowsMoveTheBarAroundAndEnterChooses) {
  gCommand.clear();
  Window w(kPullDown);
  int barHue = -1;
  SetIdleHook([&] {
    // Keeps the first sample only, taken while the bar is on entry 1. That entry is at 2, 2 in a
    // window placed at 3, 10, which is screen cell 4, 11.
    if (barHue < 0) barHue = attr(4, 11);
    PumpInput(-1);
  });
  backend.key(k::Up).key(k::Down).key(k::Down).key(k::Enter);  // wraps to the last, then to 1, 2
  Accept();
  EXPECT_EQ(barHue, 0x0F);
  EXPECT_EQ(Choice(), 2);
  EXPECT_EQ(attr(5, 11), 0x70);  // the bar is gone after the menu
  backend.key(k::End).key(k::Enter);
  Accept();
  EXPECT_EQ(Choice(), 4);
}

// The variable lacks the option's padding blanks and still matches it, so Enter alone chooses
// entry 3.
TEST_F(ScreenMenu, TheBarStartsOnTheEntryTheVariableNames) {
  gCommand = " Choose Printer";
  Window w(kPullDown);
  backend.key(k::Enter);
  Accept();
  EXPECT_EQ(Choice(), 3);
}

TEST_F(ScreenMenu, AnArmedEscEndsAPullDown) {
  Window w(kPullDown);
  Alert(k::Esc);
  backend.key(k::Esc);
  Accept();
  EXPECT_EQ(Field(), 1);
  EXPECT_EQ(KeyCode(), k::Esc);
}

// The two-character "Pr" is enough to start the bar on Printer; Right moves it to File. The
// variable receives "Fi", while Contents still gives the whole entry text.
TEST_F(ScreenMenu, AMenuWithAPictureStoresTheChosenEntryCutToIt) {
  gTarget = "Pr";
  Window w(kDestination);
  Accept();  // the marker
  backend.key(k::Right).key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 2);
  EXPECT_EQ(gTarget.str(), "Fi");
  EXPECT_EQ(Choice(), 3);
  EXPECT_EQ(Contents(2), "File");
}

// Down completes the menu as field 2. Up goes back to the marker before it, which completes by
// itself, so Field is 1.
TEST_F(ScreenMenu, AOneEntryMenuIsACheckBoxThatSpaceEndsWhenArmed) {
  gMonitor.clear();
  Window w(kCheck);
  Accept();
  backend.key(k::Down);
  Accept();
  EXPECT_EQ(Field(), 2);
  // Select returns to the menu, so the next Accept asks it again and does not move on to the last
  // marker.
  Select(2);
  Alert(' ');
  backend.key(' ');
  Accept();
  EXPECT_EQ(Field(), 2);
  EXPECT_EQ(KeyCode(), ' ');
  Select(2);
  backend.key(k::Up);
  Accept();
  EXPECT_EQ(Field(), 1);
}

}  // namespace
}  // namespace skelmar::screen
