// The form cycle on a small service code form of its own: a required text
// field, a code field (listed as required too, and unique in the file), a
// number field with the required attribute, a check box, the save and the
// confirm field.
#include "ui/forms/form_cycle.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/screen/screen.h"
#include "pictures.h"
#include "screen_fixture.h"
#include "ui/globals.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

namespace k = keys;
using namespace screen;
using files::ErrorCode;

std::int16_t gCount;
FixedString<1> gMark;

// The window's top-left corner is at screen row 3, column 10.
constexpr int kTop = 3, kLeft = 10;

// clang-format off
const ScreenDef kTestForm = Screen(14, 50).At(kTop, kLeft).Hue(0x1F).Items({
    Display(2, 10, 30, StatusMessage).Bright(),                              // title line
    Text(4, 3, "Service......."),
    Text(5, 3, "Code.........."),
    Text(6, 3, "Count........."),
    Text(7, 21, "Marked"),
    Text(11, 5, "  Help  "), Text(11, 18, "   Ok   "), Text(11, 31, " Cancel "),
    Entry(2, 45),                                                            // 1 start
    Entry(4, 17, "@s20", SER.SERV).Hue(0x71).Selected(0x70).Help("SERV"),    // 2
    Entry(5, 17, "@s5", SER.ABVR).Hue(0x71).Selected(0x70).Help("ABVR"),     // 3
    Entry(6, 17, "@n3", gCount).Hue(0x71).Selected(0x70).Required(),        // 4
    Menu(7, 17, gMark, {Option("Marked", 7, 21)}),                           // 5 check box
    Entry(9, 45),                                                            // 6 save
    Pause(9, 45),                                                            // 7 confirm
    SeeThrough(1, 50, 14, 1),
    SeeThrough(14, 1, 1, 50),
});

const HitMap kTestHitMap = {
    // row col field              item               height width
    {11,  5, regions::kButton,   0,                 1,     8},
    {11, 18, regions::kButton,   0,                 1,     8},
    {11, 31, regions::kButton,   0,                 1,     8},
    { 4, 17, 2,                  0,                 1,    20},
    { 5, 17, 3,                  0,                 1,     5},
    { 6, 17, 4,                  0,                 1,     3},
    { 7, 17, 5,                  1,                 1,     1},
    { 7, 21, 5,                  regions::kBoxLabel, 1,     6},
};
// clang-format on

const std::string kRequiredList = {static_cast<char>(2), static_cast<char>(3)};

// Screen position of a field's first cell.
int FieldRow(int field) { return kTop - 1 + kTestHitMap[static_cast<std::size_t>(field + 1)].row; }
int FieldCol(int field) {
  return kLeft - 1 + kTestHitMap[static_cast<std::size_t>(field + 1)].column;
}

class FormCycleTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    ResetMouseLayer();
    MOUSERESET();
    Alias(k::Tab, k::Down);
    Alias(k::ShiftTab, k::Up);
    SetIdleHook([this] {
      Watch();
      MOUSEIDLE();
    });
    SetHelpHook([this](const std::string& topic) { helpShown.push_back(topic); });
    SERLIST.Create();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    SERLIST.Clear();
    gCount = 0;
    gMark.clear();

    def.screen = &kTestForm;
    def.options = 3;
    def.hitMap = kTestHitMap;
    def.saveField = 6;
    def.confirmField = 7;
    def.required = kRequiredList;
    def.file = &SERLIST;
    def.checkBoxes = {{5, Var(gMark)}};
    def.refresh = [this](FormCycle&) {
      titles.push_back(text(kTop + 1, kLeft + 9, 30));
      nextFields.push_back(NextField());
    };
    def.fieldCheck = [this](FormCycle&, int field) {
      checked.push_back(field);
      return false;
    };
  }
  void TearDown() override {
    SERLIST.Close();
    ResetMouseLayer();
    ScreenFixture::TearDown();
  }

  // Counts each time the required notice or the STOP box comes up.
  void Watch() {
    bool notice = false, stop = false;
    for (int r = 1; r <= 25; ++r) {
      std::string row = Vs().rowText(r);
      if (row.find("This field is Required.   You must enter") != std::string::npos) notice = true;
      if (row.find("Program Stop") != std::string::npos) stop = true;
    }
    if (notice && !noticeUp) ++notices;
    if (stop && !stopUp) ++stops;
    noticeUp = notice;
    stopUp = stop;
  }

  static std::uint32_t AddService(const char* serv, const char* abvr) {
    SERLIST.Clear();
    SER.SERV = serv;
    SER.ABVR = abvr;
    SERLIST.Add();
    EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    return SERLIST.Pointer();
  }
  static std::string Stored(std::uint32_t recno) {
    SerlistRecord keep = SER;
    SERLIST.Get(recno);
    std::string s = ErrorCode() == 0 ? SER.SERV.str() + "/" + SER.ABVR.str() : "(none)";
    SER = keep;
    return s;
  }
  static std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
  }

  void Run(std::int16_t action) {
    FormAction = action;
    RunForm(def);
  }

  testutil::TempDir dir;
  FormDef def;
  std::vector<std::string> titles;
  std::vector<int> nextFields;
  std::vector<int> checked;
  std::vector<std::string> helpShown;
  int notices = 0, stops = 0;
  bool noticeUp = false, stopUp = false;
};

// --- Leaving without writing ---

TEST_F(FormCycleTest, EscOnTheFirstDataFieldLeavesWithTheActionUnchanged) {
  for (std::int16_t action : {1, 2, 3}) {
    SCOPED_TRACE(action);
    SERLIST.Close();
    SERLIST.Create();
    std::uint32_t recno = AddService("Police", "POL");
    if (action == 3) {
      backend.key(k::Esc);  // at the question
    } else {
      backend.keys("Fire").key(k::Esc).key(k::Esc);  // restore, then leave
    }
    SavedPointers.entry = 7;
    SavedPointers.Add();
    Run(action);
    EXPECT_EQ(FormAction, action);
    EXPECT_EQ(LastKey, k::Esc);
    EXPECT_EQ(SERLIST.Records(), 1u);
    EXPECT_EQ(Stored(recno), "Police/POL");
    EXPECT_EQ(SavedPointers.Records(), 0u);
    EXPECT_EQ(OpenWindows(), 0);
    EXPECT_EQ(notices, 0);
  }
}

TEST_F(FormCycleTest, CtrlEscOrTheCancelButtonLeavesAtOnceFromAnyField) {
  struct Case {
    const char* name;
    bool click;
    int lastKey;
  };
  for (const Case& c : {Case{"Ctrl-Esc", false, k::CtrlEsc}, Case{"Cancel", true, 4}}) {
    SCOPED_TRACE(c.name);
    checked.clear();
    SERLIST.Close();
    SERLIST.Create();
    std::uint32_t recno = AddService("Police", "POL");
    backend.key(k::Down).keys("XY");
    if (c.click)
      backend.click(kTop + 10, kLeft + 32);  // on " Cancel "
    else
      backend.key(k::CtrlEsc);
    Run(2);
    EXPECT_EQ(FormAction, 2);
    EXPECT_EQ(LastKey, c.lastKey);
    EXPECT_EQ(Stored(recno), "Police/POL");
    EXPECT_EQ(checked, (std::vector<int>{2}));  // the field it left from is not checked
  }
}

// --- Required fields ---

TEST_F(FormCycleTest, CtrlEnterWithAnEmptyRequiredFieldStopsThereWithTheNotice) {
  backend.key(k::CtrlEnter);
  EXPECT_THROW(Run(1), term::ScriptEnded);  // the script ends at the notice
  // Next to the field just left: below it, centred across since it does not
  // fit to its right.
  const Area notice{FieldRow(2) + 1, 18, 8, 46};
  EXPECT_TRUE(ScreenShows(shown(), notice, R"(
      |█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█ |
      |█ This field is Required.   You must enter  █ |
      |█ a valid response to complete this screen. █ |
      |█                                           █ |
      |█           Help               Ok           █ |
      |█                                           █ |
      |█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█ |
      |                                              |
  )"));
  // N the notice, s its shadow over the form (f) and the screen (.).
  EXPECT_TRUE(ScreenHues(shown(), notice, R"(
      |NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN.|
      |NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNs| x6
      |fsssssssssssssssssssssssssssssssssssssssssssss|
  )", {{'N', 0x4F}, {'s', 0x08}, {'f', 0x1F}, {'.', 0x07}}));
  EXPECT_EQ(SERLIST.Records(), 0u);
}

// The notice closes on any key and puts the cursor back on the field; F1 or
// its Help button shows the field's help, its Ok button only closes it.
TEST_F(FormCycleTest, TheNoticeReturnsToTheFieldAndItsHelpShowsTheFieldsHelp) {
  struct Case {
    const char* name;
    int key;  // 0: a click at col
    int col;
    std::vector<std::string> help;
  };
  const int buttonRow = FieldRow(2) + 5;
  const Case cases[] = {
      {"F1", k::F(1), 0, {"SERV"}},
      {"Help button", 0, 31, {"SERV"}},
      {"Ok button", 0, 49, {}},
      {"Enter", k::Enter, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    notices = 0;
    helpShown.clear();
    SERLIST.Clear();
    backend.key(k::CtrlEnter);
    if (c.key)
      backend.key(c.key);
    else
      backend.click(buttonRow, c.col);
    backend.keys("Fire").key(k::CtrlEsc);
    Run(1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(helpShown, c.help);
    EXPECT_EQ(nextFields.back(), 2);
    EXPECT_EQ(SER.SERV.str(), "Fire");
    EXPECT_EQ(SERLIST.Records(), 0u);
  }
}

// Moving backwards out of an empty listed field shows no notice; the cursor
// goes back to field 2.
TEST_F(FormCycleTest, MovingBackOutOfAnEmptyRequiredFieldShowsNoNotice) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // on the empty code field
    bool click;
  };
  for (const Case& c : {Case{"Up", {k::Up}, false}, Case{"Shift-Tab", {k::ShiftTab}, false},
                        Case{"Esc", {k::Esc}, false}, Case{"click on field 2", {}, true}}) {
    SCOPED_TRACE(c.name);
    notices = 0;
    nextFields.clear();
    SERLIST.Clear();
    backend.keys("Fire").key(k::Enter);
    for (int key : c.keys) backend.key(key);
    if (c.click) backend.click(FieldRow(2), FieldCol(2) + 3);
    backend.key(k::CtrlEsc);
    Run(1);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(FormAction, 1);
    if (c.click) {
      EXPECT_EQ(nextFields.back(), 2);
    }
  }
}

// The code field is listed: its screen text fails when blank or a number
// equal to zero.
TEST_F(FormCycleTest, AListedFieldShowingANumberEqualToZeroFailsLikeAnEmptyOne) {
  struct Case {
    const char* typed;
    bool fails;
  };
  const Case cases[] = {{"", true},    {"0", true},   {"0.00", true}, {"-0", true},  {"000", true},
                        {"0A", false}, {"10", false}, {".", false},   {"0-0", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    notices = 0;
    SERLIST.Clear();
    backend.keys("Fire").key(k::Enter).keys(c.typed).key(k::Enter);
    if (c.fails) backend.key(k::Enter);  // closes the notice
    backend.key(k::CtrlEsc);
    Run(1);
    EXPECT_EQ(notices, c.fails ? 1 : 0);
  }
}

// --- Writing ---

TEST_F(FormCycleTest, CtrlEnterWritesThroughTheSaveField) {
  SER.SERV = "Fire";
  SER.ABVR = "FD";
  gCount = 4;
  backend.key(k::CtrlEnter);
  Run(1);
  EXPECT_EQ(FormAction, 0);
  ASSERT_EQ(SERLIST.Records(), 1u);
  EXPECT_EQ(Stored(SERLIST.Pointer()), "Fire/FD");
  EXPECT_EQ(checked, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(titles.front(), "     Record will be Added     ");
}

// The label form's way: no action, no required list, and a rewrite of its
// record after the save.
TEST_F(FormCycleTest, AFormWithoutActionWritesInItsAfterWriteStep) {
  std::uint32_t recno = AddService("Police", "POL");
  def.required.reset();
  gCount = 1;
  int rewrites = 0;
  def.afterWrite = [&](FormCycle&) {
    ++rewrites;
    SERLIST.Put();
  };
  backend.key(k::CtrlHome).keys("Fire").key(k::CtrlEnter);
  Run(0);
  EXPECT_EQ(rewrites, 1);
  EXPECT_EQ(FormAction, 0);
  EXPECT_EQ(SERLIST.Records(), 1u);
  EXPECT_EQ(Stored(recno), "Fire/POL");
}

TEST_F(FormCycleTest, TheConfirmFieldOfADelete) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool deleted;
  };
  for (const Case& c : {Case{"Enter", {k::Enter}, true}, Case{"Ctrl-Enter", {k::CtrlEnter}, true},
                        Case{"other key beeps, then Esc", {'y', k::Esc}, false},
                        Case{"Up asks again, then Enter", {k::Up, k::Enter}, true}}) {
    SCOPED_TRACE(c.name);
    SERLIST.Close();
    SERLIST.Create();
    std::uint32_t recno = AddService("Police", "POL");
    backend.resetBells();
    for (int key : c.keys) backend.key(key);
    Run(3);
    EXPECT_EQ(FormAction, c.deleted ? 0 : 3);
    EXPECT_EQ(Stored(recno), c.deleted ? "(none)" : "Police/POL");
    EXPECT_EQ(titles.back(), " Press Enter to Delete Record ");
    if (!c.deleted) {
      EXPECT_GE(backend.bells(), 1);
    }
    EXPECT_EQ(checked, std::vector<int>{});
  }
}

TEST_F(FormCycleTest, ADuplicateKeyShowsItsTextOnceAndKeepsTheFormOpen) {
  AddService("Police", "POL");
  SERLIST.Clear();
  backend.keys("Fire").key(k::Enter).keys("pol").key(k::Enter).keys("3").key(k::CtrlEnter);
  // Back on field 2 with everything typed: correct the code and write.
  backend.key(k::Down).key(k::CtrlHome).keys("FD").key(k::CtrlEnter);
  Run(1);
  EXPECT_EQ(FormAction, 0);
  EXPECT_EQ(SERLIST.Records(), 2u);
  EXPECT_EQ(Stored(SERLIST.Pointer()), "Fire/FD");
  std::vector<std::string> shownTitles;
  for (const std::string& t : titles) shownTitles.push_back(Trim(t));
  auto dup = std::find(shownTitles.begin(), shownTitles.end(), "CREATES DUPLICATE KEY");
  ASSERT_NE(dup, shownTitles.end());
  EXPECT_EQ(std::count(shownTitles.begin(), shownTitles.end(), "CREATES DUPLICATE KEY"), 1);
  ASSERT_NE(dup + 1, shownTitles.end());
  EXPECT_EQ(*(dup + 1), "Record will be Added");
  EXPECT_EQ(nextFields[static_cast<std::size_t>(dup - shownTitles.begin())], 2);
  EXPECT_EQ(stops, 0);
}

// A write that the system refuses (the file size limit, as a full disk
// would): the STOP box, then the form stays open with what was typed and the
// error text for one pass; nothing is reported as written. Once the file can
// be written again, the same entry is stored.
TEST_F(FormCycleTest, AFailedWriteKeepsTheFormOpen) {
  struct FileSizeLimit {
    rlimit old{};
    bool on = false;
    void (*oldHandler)(int) = SIG_DFL;
    void Set(rlim_t bytes) {
      ::getrlimit(RLIMIT_FSIZE, &old);
      oldHandler = ::signal(SIGXFSZ, SIG_IGN);
      rlimit lim{bytes, old.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &lim);
      on = true;
    }
    void Release() {
      if (!on) return;
      ::setrlimit(RLIMIT_FSIZE, &old);
      ::signal(SIGXFSZ, oldHandler);
      on = false;
    }
    ~FileSizeLimit() { Release(); }
  } limit;

  std::vector<std::uint32_t> recordsWhileOpen;
  def.readSettings = [&](FormCycle&) { limit.Set(1024); };
  def.refresh = [&](FormCycle&) {
    titles.push_back(Trim(text(kTop + 1, kLeft + 9, 30)));
    nextFields.push_back(NextField());
    if (stops > 0 && limit.on) {
      limit.Release();
      recordsWhileOpen.push_back(SERLIST.Records());
    }
  };
  backend.keys("Fire").key(k::Enter).keys("FD").key(k::Enter).keys("3").key(k::CtrlEnter);
  backend.key(k::Enter);      // goes on from the STOP box
  backend.key(k::CtrlEnter);  // and tries again
  Run(1);

  EXPECT_EQ(stops, 1);
  EXPECT_EQ(recordsWhileOpen, (std::vector<std::uint32_t>{0}));
  auto err = std::find(titles.begin(), titles.end(), files::ErrorText(files::kAccessDenied));
  ASSERT_NE(err, titles.end());
  EXPECT_EQ(nextFields[static_cast<std::size_t>(err - titles.begin())], 2);
  EXPECT_EQ(*(err + 1), "Record will be Added");
  EXPECT_EQ(FormAction, 0);
  ASSERT_EQ(SERLIST.Records(), 1u);
  EXPECT_EQ(Stored(SERLIST.Pointer()), "Fire/FD");
}

TEST_F(FormCycleTest, AFailedWriteThenCancelReportsNothingWritten) {
  SERLIST.Close();  // a write to a file that is not open fails (37)
  SER.SERV = "Fire";
  SER.ABVR = "FD";
  gCount = 1;
  backend.key(k::CtrlEnter).key(k::Enter).key(k::CtrlEsc);
  Run(1);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(FormAction, 1);
  EXPECT_EQ(SER.SERV.str(), "Fire");
  SERLIST.Open();
  EXPECT_EQ(SERLIST.Records(), 0u);
}

// --- Mouse jumps through the form ---

TEST_F(FormCycleTest, AClickTwoFieldsAheadPassesTheChecksBetween) {
  AddService("Police", "POL");
  backend.click(FieldRow(4), FieldCol(4)).key(k::CtrlEsc);
  Run(2);
  EXPECT_EQ(checked, (std::vector<int>{2, 2, 3}));
  EXPECT_EQ(notices, 0);
  EXPECT_EQ(nextFields.back(), 4);
}

TEST_F(FormCycleTest, AFailingCheckOnTheWayStopsTheJumpThere) {
  // The code field is empty: its required check fails and the cursor stays
  // there, although the jump itself was done when the code field completed.
  backend.keys("Fire").click(FieldRow(4), FieldCol(4));
  backend.key(k::Enter);  // closes the notice
  backend.keys("FD").key(k::Enter);
  backend.key(k::CtrlEsc);
  std::vector<int> jumps;
  def.refresh = [&](FormCycle& c) {
    nextFields.push_back(NextField());
    jumps.push_back(c.jump());
  };
  Run(1);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(checked, (std::vector<int>{2, 2, 3}));
  // Passes: start, field 2 typed, 2 again, 3 fails, 3 typed, then 4.
  EXPECT_EQ(nextFields, (std::vector<int>{1, 2, 2, 3, 3, 4}));
  EXPECT_EQ(jumps, (std::vector<int>{0, 0, 4, 4, 0, 0}));
}

// The check box takes its variable's state on a fresh start; a click on it
// or Space there flips it and keeps the cursor on it; the variable holds the
// state when the record is written.
TEST_F(FormCycleTest, TheCheckBoxFollowsItsVariableAClickAndSpace) {
  struct Case {
    const char* name;
    bool space;
    const char* marks;  // the form's copy before each accept step
    const char* stored;
  };
  for (const Case& c :
       {Case{"click", false, " X  ", " "}, Case{"click, Space", true, " X XX", "X"}}) {
    SCOPED_TRACE(c.name);
    SERLIST.Close();
    SERLIST.Create();
    AddService("Police", "POL");
    gCount = 2;
    gMark = "X";
    std::string marks;
    def.refresh = [&](FormCycle& cycle) { marks += cycle.toggle(5); };
    backend.click(FieldRow(5), FieldCol(5));
    if (c.space) backend.key(' ');
    backend.key(k::CtrlEnter);
    Run(2);
    EXPECT_EQ(FormAction, 0);
    EXPECT_EQ(marks.substr(0, std::string(c.marks).size()), c.marks);
    EXPECT_EQ(gMark.str(), std::string(c.stored) == " " ? "" : c.stored);
  }
}

// --- Helpers ---

TEST(FormMessage, TitleByAction) {
  struct Case {
    std::int16_t action;
    const char* noun;
    const char* expected;
  };
  const Case cases[] = {
      {1, "Record", "     Record will be Added     "},
      {2, "Record      ", "    Record will be Changed    "},
      {3, "Record", " Press Enter to Delete Record "},
      {4, "Record", "unchanged                     "},
      {0, "Record", "unchanged                     "},
  };
  for (const Case& c : cases) {
    StatusMessage = "unchanged";
    FormAction = c.action;
    FORMMESSAGE(c.noun);
    EXPECT_EQ(StatusMessage.view(), c.expected) << c.action;
  }
  FormAction = 0;
  StatusMessage.clear();
}

class ReqLookupTest : public ::testing::Test {
 protected:
  ReqLookupTest() {
    SERLIST.Create();
    SERLIST.Clear();
    SER.SERV = "Police";
    SER.ABVR = "POL";
    SERLIST.Add();
    ResetGlobals();
  }
  ~ReqLookupTest() override { SERLIST.Close(); }
  testutil::TempDir dir;
};

TEST_F(ReqLookupTest, FoundOrToBeChosenFromTheList) {
  struct Case {
    const char* typed;
    std::int16_t lastKey;
    int result;
  };
  const Case cases[] = {
      {"pol", 0, 0}, {"POL", k::Enter, 0}, {"FIRE", 0, 1}, {"", 0, 1}, {"POL", 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FixedString<5> typed;
    typed = c.typed;
    SERLIST.Clear();
    FormAction = 2;
    LastKey = c.lastKey;
    std::int16_t saved = -1;
    EXPECT_EQ(REQLOOKUP(Var(SER.ABVR), Var(typed), SERLIST, SerlistRecord::SABVR, saved), c.result);
    if (c.result == 0) {
      EXPECT_EQ(SER.SERV.str(), "Police");
      EXPECT_EQ(FormAction, 2);
      EXPECT_EQ(saved, -1);
    } else {
      EXPECT_EQ(SER.ABVR.str(), c.typed);  // the typed code stays in the key field
      EXPECT_EQ(FormAction, 4);
      EXPECT_EQ(saved, 2);
      EXPECT_EQ(SERLIST.Pointer(), 0u);
    }
  }
}

}  // namespace
}  // namespace skelmar::testing
