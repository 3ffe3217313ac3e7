#include <gtest/gtest.h>

#include <vector>

#include "platform/screen/screen.h"
#include "screen_fixture.h"

namespace skelmar::screen {
namespace {

using skelmar::testing::ScreenFixture;
namespace k = skelmar::keys;

FixedString<10> gName;
FixedString<2> gState;
Decimal gFreq;
std::uint8_t gBank;
FixedString<8> gDate;

// clang-format off
const ScreenDef kForm = Screen(10, 40).At(5, 10).Hue(0x1F).Help("FORM").Items({
    Entry(1, 1),                                                     // 1 start
    Text(2, 2, "Name......"),
    Entry(2, 12, "@s10", gName).Hue(0x71).Selected(0x70).Help("NAME"),  // 2
    Entry(3, 12, "@s2", gState).Upper(),                             // 3
    Entry(4, 12, "@n9.4", gFreq).Required(),                         // 4
    Entry(5, 12, "@n3", gBank).Overwrite(),                          // 5
    Entry(6, 12, "@d1", gDate),                                      // 6
    Entry(7, 1),                                                     // 7 save
    Pause(7, 1),                                                     // 8 confirm
});
// clang-format on

class ScreenAccept : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    gName = "old";
    gState.clear();
    gFreq.clear();
    gBank = 12;
    gDate.clear();
  }
  // Runs Accept and returns the field it completed.
  static int Run() {
    Accept();
    return Field();
  }
  // Opens the form and passes the start field, as the forms do.
  void Start(Window& w) {
    w.Open(kForm);
    ASSERT_EQ(Run(), 1);
  }
  // Screen text of field n.
  static std::string At(int n) { return Contents(n); }
};

TEST_F(ScreenAccept, StartFieldCompletesAtOnceWithoutAKey) {
  Window w(kForm);
  EXPECT_EQ(Fields(), 8);
  EXPECT_EQ(NextField(), 1);
  std::uint32_t before = KeysTaken();
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(KeysTaken(), before);
  EXPECT_EQ(NextField(), 2);
  EXPECT_EQ(At(2), "old       ");
  EXPECT_EQ(attr(6, 21), 0x71);
}

TEST_F(ScreenAccept, ForwardStoresTheFieldAndMovesOn) {
  Window w;
  Start(w);
  backend.keys("ab").key(k::Enter);  // insert mode: typed before "old"
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(gName.str(), "abold");
  EXPECT_EQ(KeyCode(), k::Enter);
  EXPECT_EQ(NextField(), 3);
  backend.keys("ny").key(k::Down);  // upper case, width 2
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(gState.str(), "NY");
  EXPECT_EQ(At(3), "NY");
}

TEST_F(ScreenAccept, BackwardGoesToTheNearestEarlierEditedField) {
  Window w;
  Start(w);
  backend.key(k::Enter);  // field 2
  ASSERT_EQ(Run(), 2);
  Select(5);  // field 3 and 4 never edited
  backend.key(k::Up).key(k::Enter);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(NextField(), 3);
  EXPECT_EQ(backend.bells(), 0);
}

TEST_F(ScreenAccept, BackwardWithNoEarlierEditedFieldBeepsAndGoesToField1) {
  Window w(kForm);
  Select(3);
  backend.key(k::Up);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(backend.bells(), 1);
}

TEST_F(ScreenAccept, EscRestoresAChangedFieldAndThenMovesBack) {
  Window w;
  Start(w);
  backend.keys("xyz").key(k::Esc);
  // After the first Esc the field shows its old value again and the cursor stays.
  std::string seen;
  SetIdleHook([&] {
    seen = At(2);  // the last look is just before the second Esc
    PumpInput(-1);
  });
  backend.key(k::Esc);
  EXPECT_EQ(Run(), 1);  // the second Esc went back to the start field
  EXPECT_EQ(seen, "old       ");
  EXPECT_EQ(gName.str(), "old");
  EXPECT_EQ(KeyCode(), k::Esc);
}

TEST_F(ScreenAccept, UpDiscardsWhatWasTyped) {
  Window w;
  Start(w);
  backend.keys("new").key(k::Up);
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(gName.str(), "old");
  EXPECT_EQ(At(2), "old       ");
}

TEST_F(ScreenAccept, RequiredNumberCannotBeLeftForwardWhileZeroButCanBeLeftBackward) {
  Window w;
  Start(w);
  backend.key(k::Enter).key(k::Enter);  // fields 2 and 3
  Run();
  Run();
  // Enter on 0 beeps and stays; then 5 is typed and Enter completes.
  backend.key(k::Enter).keys("5").key(k::Enter);
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gFreq.units(), 50000);
  EXPECT_EQ(At(4), "   5.0000");

  gFreq.clear();
  Display(4);
  Select(4);
  backend.key(k::Up).key(k::Enter);
  EXPECT_EQ(Run(), 3);  // left backward to field 3 without complaint
}

TEST_F(ScreenAccept, AnArmedKeyEndsTheFieldWithoutTheRequiredTest) {
  Window w(kForm);
  Alert(k::CtrlEnter);
  Select(4);
  backend.key(k::CtrlEnter);
  EXPECT_EQ(Run(), 4);
  EXPECT_EQ(KeyCode(), k::CtrlEnter);
  EXPECT_EQ(NextField(), 5);
  EXPECT_EQ(backend.bells(), 0);
  Alert();
  EXPECT_FALSE(Alerted(k::CtrlEnter));
}

TEST_F(ScreenAccept, AlertTakesRangesAndAtMostSixteenEntries) {
  EXPECT_TRUE(Alert(3, 6));
  EXPECT_TRUE(Alerted(5));
  EXPECT_FALSE(Alerted(7));
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(Alert(1000 + i));
  EXPECT_TRUE(Alert(4));  // inside 3..6: takes no entry
  EXPECT_FALSE(Alert(2000));
  EXPECT_FALSE(Alerted(2000));
}

TEST_F(ScreenAccept, CompleteModeRunsFieldByFieldUntilARequiredFieldFails) {
  Window w;
  Start(w);
  Select(2);
  Select();  // complete mode
  std::uint32_t before = KeysTaken();
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(KeysTaken(), before);
  EXPECT_TRUE(CompleteMode());
  // Field 4 is required and 0: complete mode ends and the field is edited.
  backend.keys("7").key(k::Enter);
  EXPECT_EQ(Run(), 4);
  EXPECT_FALSE(CompleteMode());
  EXPECT_EQ(gFreq.units(), 70000);
}

TEST_F(ScreenAccept, CompleteModeEndsAfterTheLastFieldAndTheCursorWrapsToField1) {
  gFreq.setUnits(10000);
  Window w;
  Start(w);
  Select(2);
  Select();
  for (int n = 2; n <= 8; ++n) EXPECT_EQ(Run(), n);
  EXPECT_FALSE(CompleteMode());
  EXPECT_EQ(NextField(), 1);
}

TEST_F(ScreenAccept, SelectingAFieldEndsCompleteMode) {
  Window w;
  Start(w);
  Select();
  EXPECT_TRUE(CompleteMode());
  Select(3);
  EXPECT_FALSE(CompleteMode());
  SelectCurrent();
  EXPECT_EQ(NextField(), 3);
}

TEST_F(ScreenAccept, RelativeSelectionCountsFromTheCompletedField) {
  Window w;
  Start(w);
  backend.key(k::Enter);
  ASSERT_EQ(Run(), 2);
  SelectNext();
  EXPECT_EQ(NextField(), 3);
  SelectPrevious();
  EXPECT_EQ(NextField(), 1);
}

TEST_F(ScreenAccept, ASelectionMadeByAHookWhileEditingMovesTheCursorWhenTheFieldEnds) {
  Window w;
  Start(w);
  SetIdleHook([&] {
    Select(5);
    PumpInput(-1);
  });
  backend.key(k::Enter);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(NextField(), 5);
}

TEST_F(ScreenAccept, TabActsAsDownAfterTheAlias) {
  Alias(k::Tab, k::Down);
  Alias(k::ShiftTab, k::Up);
  Window w;
  Start(w);
  backend.keys("z").key(k::Tab);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(KeyCode(), k::Down);
  backend.key(k::ShiftTab).key(k::Enter);  // from field 3 back to field 2
  EXPECT_EQ(Run(), 2);
}

TEST_F(ScreenAccept, FunctionKeysGoToTheHotKeyHookFirstAndF1ShowsHelp) {
  std::vector<int> offered;
  SetHotKeyHook([&](int key) {
    offered.push_back(key);
    return key == k::F(2);
  });
  std::vector<std::string> topics;
  SetHelpHook([&](const std::string& t) { topics.push_back(t); });
  Window w;
  Start(w);
  backend.key(k::F(2)).key(k::F(1)).key(k::Enter);
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(offered, (std::vector<int>{k::F(2), k::F(1)}));
  EXPECT_EQ(topics, (std::vector<std::string>{"NAME"}));
  EXPECT_EQ(HelpId(3), "FORM");  // no help id of its own: the window's
}

TEST_F(ScreenAccept, PauseFieldGoesBackOnEscOrUpAndForwardOnAnyOtherKey) {
  Window w;
  Start(w);
  Select(8);
  backend.keys("x");
  EXPECT_EQ(Run(), 8);
  EXPECT_EQ(NextField(), 1);
  Select(8);
  backend.key(k::Esc);
  EXPECT_EQ(Run(), 1);
}

TEST_F(ScreenAccept, EntryWithoutPictureCompletesAtOnceFromEitherDirection) {
  Window w;
  Start(w);
  Select(7);
  EXPECT_EQ(Run(), 7);
  Select(8);
  backend.key(k::Up);  // back from the pause: field 7 is the nearest edited one
  EXPECT_EQ(Run(), 7);
}

TEST_F(ScreenAccept, TheFieldUnderTheCursorIsDrawnInItsSelectedHue) {
  Window w;
  Start(w);
  int during = -1, during3 = -1;
  SetIdleHook([&] {
    if (Choice() == 0 && during < 0) during = attr(6, 21);
    PumpInput(-1);
  });
  backend.key(k::Enter);
  Run();
  EXPECT_EQ(during, 0x70);
  EXPECT_EQ(attr(6, 21), 0x71);
  SetIdleHook([&] {
    if (during3 < 0) during3 = attr(7, 21);
    PumpInput(-1);
  });
  backend.key(k::Enter);
  Run();
  EXPECT_EQ(during3, ReverseHue(0x1F));  // no selected hue: the reverse
}

TEST_F(ScreenAccept, UpdateDisplayAndEraseMoveValuesBetweenScreenAndVariables) {
  Window w(kForm);
  gName = "first";
  Display(2);
  EXPECT_EQ(At(2), "first     ");
  gName = "second";
  Update(2);  // screen text into the variable
  EXPECT_EQ(gName.str(), "first");
  Erase(2, 3);
  EXPECT_TRUE(gName.blank());
  EXPECT_EQ(At(2), "          ");
  EXPECT_EQ(Row(2), 6);
  EXPECT_EQ(Col(2), 21);
  EXPECT_EQ(Cols(2), 10);
  EXPECT_EQ(Rows(2), 1);
  EXPECT_EQ(Row(), 5);
  EXPECT_EQ(Cols(), 40);
}

// --- Editing keys in a text entry: (keys typed, text stored) ---

struct EditCase {
  const char* start;
  std::vector<int> keys;
  const char* result;
  int bells;
};

TEST_F(ScreenAccept, EditingKeysOfATextEntry) {
  const int V = k::Ctrl('V');
  // clang-format off
  const EditCase cases[] = {
      {"one two",    {k::End, '!'},                     "one two!",   0},
      {"one two",    {k::End, k::End, '!'},             "one two  !", 0},
      {"one two",    {k::CtrlRight, 'X'},               "one Xtwo",   0},
      {"one two",    {k::End, k::CtrlLeft, 'X'},        "one Xtwo",   0},
      {"one two",    {k::CtrlHome, 'z'},                "z",          0},
      {"one two",    {k::Right, k::Right, k::Right, k::CtrlEnd}, "one", 0},
      {"one two",    {k::KeypadStar, 'a'},              "a one two",  0},
      {"one two",    {k::Del},                          "ne two",     0},
      {"one two",    {k::Right, k::Backspace},          "ne two",     0},
      {"one two",    {k::Backspace},                    "one two",    1},
      {"one two",    {k::Left},                         "one two",    1},
      {"one two",    {k::Ins, 'X'},                     "Xne two",    0},
      {"abcdefghij", {'x'},                             "abcdefghij", 1},  // full: nothing pushed out
      {"abcdefghij", {k::KeypadStar},                   "abcdefghij", 1},
      {"one two",    {k::Home, k::End, k::Home, 'X'},   "Xone two",   0},
      {"one",        {V, '2', '7'},                     "\x1bone",    0},  // ESC for a printer
      {"one",        {V, '7', 'a'},                     "\x07" "aone", 0},
      {"one",        {V, '3', '0', '0'},                "one",        1},
      {"one",        {V, k::Right, 'X'},                "oXne",       0},  // no digits: nothing typed
      // Typed to the last column, the cursor stands after what was typed.
      {"",           {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', k::Backspace}, "abcdefghi", 0},
      {"abcdefgh",   {k::End, 'i', 'j', k::Backspace, k::Backspace},               "abcdefgh",  0},
      {"abcdefgh",   {k::End, 'i', 'j', k::Left, k::Backspace},                    "abcdefgij", 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    ResetService();
    term::Install(&backend);
    backend.resetBells();
    gName = c.start;
    Window w(kForm);
    Select(2);
    for (int key : c.keys) backend.key(key);
    backend.key(k::Enter);
    Accept();
    EXPECT_EQ(Field(), 2);
    EXPECT_EQ(gName.str(), c.result) << "start '" << c.start << "'";
    EXPECT_EQ(backend.bells(), c.bells) << "start '" << c.start << "' result " << gName.str();
  }
}

TEST_F(ScreenAccept, BackspaceAfterFillingAShortFieldTakesTheLastLetterTyped) {
  Window w(kForm);
  Select(3);
  backend.keys("mo").key(k::Backspace).key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 3);
  EXPECT_EQ(gState.str(), "M");
  EXPECT_EQ(backend.bells(), 0);
}

// --- Typing numbers and dates ---

struct NumberCase {
  const char* typed;   // the characters typed, then Enter
  std::int64_t units;  // what SCA-like FREQ holds afterwards
  int bells;
};

TEST_F(ScreenAccept, NumbersAreTypedLeftToRightAndWhatThePictureCannotHoldIsRefused) {
  // clang-format off
  const NumberCase cases[] = {
      {"146.52",   1465200, 0},
      {"-0.5",     -5000,   0},
      {".25",      2500,    0},
      {"12345",    12340000, 1},  // the fifth digit is refused
      {"1.23456",  12345,   1},   // the fifth decimal is refused
      {"1..5",     15000,   1},   // a second point is refused
      {"1-2",      120000,  1},   // a minus only in front
      {"12a",      120000,  1},
      {"-1234",    -1230000, 1},  // the minus takes a column
  };
  // clang-format on
  for (const auto& c : cases) {
    ResetService();
    term::Install(&backend);
    backend.resetBells();
    gFreq.setUnits(8510125);  // the first character typed replaces the value
    Window w(kForm);
    Select(4);
    backend.keys(c.typed).key(k::Enter);
    Accept();
    EXPECT_EQ(Field(), 4) << c.typed;
    EXPECT_EQ(gFreq.units(), c.units) << c.typed;
    EXPECT_EQ(backend.bells(), c.bells) << c.typed;
  }
}

TEST_F(ScreenAccept, NumberEditingAfterMovingKeepsTheValue) {
  gFreq.setUnits(1465200);
  Window w(kForm);
  Select(4);
  backend.key(k::End).keys("1").key(k::Enter);  // "146.5200" + "1" is a fifth decimal
  Accept();
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gFreq.units(), 1465200);
  Select(4);
  backend.key(k::End).key(k::Backspace).key(k::Backspace).keys("7").key(k::Enter);
  Accept();
  EXPECT_EQ(gFreq.units(), 1465270);
  EXPECT_EQ(Contents(4), " 146.5270");
}

TEST_F(ScreenAccept, ADigitTheVariableCannotHoldIsRefusedAsItIsTyped) {
  Window w(kForm);
  Select(5);  // @n3 into a byte, overwrite mode
  backend.keys("300").key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 5);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gBank, 30);
  EXPECT_EQ(Contents(5), " 30");
}

// --- Refused keys explained in the message line ---

FixedString<30> gTitle;
Decimal gFrequency;
std::uint8_t gChannel;
FixedString<12> gCity;
// clang-format off
const ScreenDef kTitled = Screen(8, 40).At(5, 10).Hue(0x1F).Items({
    Display(2, 6, 30, gTitle).Bright(),                  // the message line
    Entry(1, 1),                                         // 1 start
    Entry(4, 12, "@n9.4", gFrequency).NoNegative(),      // 2
    Entry(5, 12, "@n3", gChannel),                       // 3
    Entry(6, 12, "@s12", gCity),                         // 4
});
// clang-format on

class ScreenRefusal : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    SetMessageLine(Var(gTitle));
    gTitle = "   Record will be Changed";
    gFrequency.clear();
    gChannel = 0;
    gCity.clear();
  }
  void TearDown() override {
    SetMessageLine(Var());
    ScreenFixture::TearDown();
  }
  // The message line as shown (window row 2, column 6).
  static std::string Title() {
    std::string t = text(6, 15, 30);
    t.erase(0, t.find_first_not_of(' '));
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }
};

// Typed up to the refused character: the beep, the reason in the title line,
// and the value typed so far on the screen.
TEST_F(ScreenRefusal, TheFrequencyFieldRefusesWhatItCannotHoldExactlyAndSaysWhy) {
  struct Case {
    const char* typed;
    const char* shown;   // the field afterwards
    const char* reason;
  };
  // clang-format off
  const Case cases[] = {
      {"769.40625", "769.4062 ", "at most 4 decimals"},
      {"10000",     "1000     ", "at most 4 integer digits"},
      {"162.55.",   "162.55   ", "only one decimal point"},
      {"-",         "0.0000   ", "no negative values"},  // nothing typed: the value stays
      {"14a",       "14       ", "digits and a point only"},
  };
  // clang-format on
  for (const Case& c : cases) {
    ResetService();
    term::Install(&backend);
    SetMessageLine(Var(gTitle));
    backend.clearScript();
    backend.resetBells();
    Window w(kTitled);
    Select(2);
    backend.keys(c.typed);
    EXPECT_THROW(Accept(), term::ScriptEnded) << c.typed;
    EXPECT_EQ(backend.bells(), 1) << c.typed;
    EXPECT_EQ(Title(), c.reason) << c.typed;
    EXPECT_EQ(Contents(2), c.shown) << c.typed;
    EXPECT_EQ(gTitle.str(), "   Record will be Changed") << "the variable keeps its text";
  }
}

TEST_F(ScreenRefusal, TheNextKeyShowsTheTitleAgainAndTheValueTypedSoFarIsStored) {
  Window w(kTitled);
  Select(2);
  backend.keys("162.55.1").key(k::Enter);  // the second point refused, then "1" typed
  Accept();
  EXPECT_EQ(Field(), 2);
  EXPECT_EQ(gFrequency.units(), 1625510);
  EXPECT_EQ(Title(), "Record will be Changed");
}

TEST_F(ScreenRefusal, AChannelRefusesAMinusAndAValueOverItsByte) {
  Window w(kTitled);
  Select(3);
  backend.keys("-");
  EXPECT_THROW(Accept(), term::ScriptEnded);
  EXPECT_EQ(Title(), "no negative values");
  backend.clearScript();
  backend.keys("256");
  EXPECT_THROW(Accept(), term::ScriptEnded);
  EXPECT_EQ(Title(), "at most 255");
  EXPECT_EQ(Contents(3), "25 ");  // typed left to right
  EXPECT_EQ(backend.bells(), 2);
}

TEST_F(ScreenRefusal, ACharacterCodePage437LacksIsRefusedInAnyEntryField) {
  Window w(kTitled);
  Select(4);
  backend.keys("Ab").key(k::NotInCodePage).key(k::NotInCodePage);
  EXPECT_THROW(Accept(), term::ScriptEnded);
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_EQ(Title(), "not a code page 437 character");
  EXPECT_EQ(Contents(4), "Ab          ");
}

TEST_F(ScreenAccept, DatesAreCheckedAndStoredAsMonthDayYear) {
  Window w(kForm);
  Select(6);
  backend.keys("2/30/99").key(k::Enter);  // no such day: stays
  backend.key(k::CtrlHome).keys("122599").key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 6);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gDate.str(), "12/25/99");
  EXPECT_EQ(Contents(6), "12/25/99");
}

FixedString<6> gCode;
FixedString<2> gTwo;
const ScreenDef kAttrs = Screen(5, 30).At(1, 1).Items({
    Entry(1, 1, "@s6", gCode).LeftJustify(),
    Entry(2, 1, "@s2", gTwo).AutoAdvance(),
    Entry(3, 1, "@s6", gCode).Required(),
});

TEST_F(ScreenAccept, LeftJustifyAutoAdvanceAndRequiredText) {
  gCode.clear();
  gTwo.clear();
  Window w(kAttrs);
  backend.keys("  ab").key(k::Enter);
  Accept();
  EXPECT_EQ(gCode.str(), "ab");
  EXPECT_EQ(Contents(1), "ab    ");
  backend.keys("xy");  // completes on the second character
  Accept();
  EXPECT_EQ(Field(), 2);
  EXPECT_EQ(gTwo.str(), "xy");
  EXPECT_EQ(KeyCode(), 'y');
  gCode.clear();
  Display(3);
  backend.key(k::Enter).keys("q").key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 3);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gCode.str(), "q");
}

TEST_F(ScreenAccept, InsTogglesTheGlobalModeButFieldsWithTheirOwnModeKeepIt) {
  Window w(kForm);
  EXPECT_TRUE(InsertMode());
  Select(2);
  backend.key(k::Ins).keys("X").key(k::Enter);
  Accept();
  EXPECT_FALSE(InsertMode());
  EXPECT_EQ(gName.str(), "Xld");
  SetInsertMode(true);
  gBank = 45;
  Display(5);
  Select(5);  // overwrite field
  backend.key(k::Right).keys("7").key(k::Enter);
  Accept();
  EXPECT_EQ(gBank, 47);
}

std::string gMemo;
FixedString<30> gNote;
const ScreenDef kMemo = Screen(6, 30).At(1, 1).Items({
    MultiLine(1, 1, 2, 10, gMemo).WordWrap(),
    MultiLine(4, 1, 2, 10, gNote),
});

TEST_F(ScreenAccept, MultiLineTextWrapsWordsOrBreaksLines) {
  gMemo.clear();
  gNote.clear();
  Window w(kMemo);
  backend.keys("hello big world").key(k::Enter);
  Accept();
  EXPECT_EQ(gMemo, "hello big world");
  EXPECT_EQ(text(1, 1, 10), "hello big ");
  EXPECT_EQ(text(2, 1, 10), "world     ");
  backend.keys("abcdefghijkl").key(k::Enter);
  Accept();
  EXPECT_EQ(gNote.str(), "abcdefghijkl");
  EXPECT_EQ(text(4, 1, 10), "abcdefghij");
  EXPECT_EQ(text(5, 1, 10), "kl        ");
  // Update from the screen gives the same text back.
  gMemo = "x";
  Update(1);
  EXPECT_EQ(gMemo, "hello big world");
  // Rows changed on the screen are read back, joined as words.
  Show(1, 1, "good      ");
  Update(1);
  EXPECT_EQ(gMemo, "good world");
}

TEST_F(ScreenAccept, MultiLineRefusesTextThatDoesNotFitItsRows) {
  gMemo = "aaaa bbbb cccc ddd";
  Window w(kMemo);
  backend.key(k::End).keys(" ee").key(k::Enter);  // the second e would need a third line
  Accept();
  EXPECT_EQ(gMemo, "aaaa bbbb cccc ddd e");
  EXPECT_EQ(backend.bells(), 1);
}

TEST_F(ScreenAccept, MultiLineUpAndDownMoveBetweenLinesThenLeave) {
  gNote = "abcdefghijkl";
  Window w(kMemo);
  Select(2);
  // Up on the first line leaves, discarding the X; nothing was edited before,
  // so the cursor goes to field 1 with a beep.
  backend.key(k::Down).keys("X").key(k::Up).key(k::Up).key(k::Enter);
  Accept();
  EXPECT_EQ(Field(), 1);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(gNote.str(), "abcdefghijkl");
  Select(2);
  backend.key(k::Down).keys("X").key(k::Enter);
  Accept();
  EXPECT_EQ(gNote.str(), "abcdefghijXkl");
}

}  // namespace
}  // namespace skelmar::screen
