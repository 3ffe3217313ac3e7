// The frequency form as a user meets it: keys in, the screen and the
// SCANDATA file out. The window fills the screen from row 1, column 1, so
// window positions are screen positions.
//
// A run whose script ends while the form still waits shows the form at that
// point (backend.shown(), and what Watch noted at the last wait); the same
// keys followed by more then show what is stored.
#include "frequencies/addbank.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/host/help_file.h"
#include "platform/screen/screen.h"
#include "store/records.h"
#include "ui/globals.h"
#include "ui/help_window.h"
#include "ui/mouse_layer.h"
#include "ui/shell_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;
using files::ErrorCode;

std::string Dots(int n) { return std::string(static_cast<std::size_t>(n), '.'); }

// A key script: texts as their characters, and key codes.
struct Typed {
  Typed(int code) : codes{code} {}
  Typed(const char* text) {
    for (const char* p = text; *p; ++p) codes.push_back(static_cast<unsigned char>(*p));
  }
  std::vector<int> codes;
};
using Keys = std::vector<int>;
Keys K(std::initializer_list<Typed> list) {
  Keys out;
  for (const Typed& t : list) out.insert(out.end(), t.codes.begin(), t.codes.end());
  return out;
}
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Name and Frequency of a new entry; the cursor is then on Service Code.
const Keys kToServiceCode = K({"Tower", k::Enter, "118.3", k::Enter});
// Every field up to Monitored, with a blank service code.
const Keys kToMonitored = K({"Harbor Patrol", k::Enter, "156.8", k::Enter, k::Enter, k::Enter,
                             k::Enter, "wa", k::Enter, k::Enter, k::Enter});

class AddBankTest : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    screen::Alias(k::Tab, k::Down);
    screen::Alias(k::ShiftTab, k::Up);
    screen::SetIdleHook([this] {
      Watch();
      MOUSEIDLE();
    });
    for (KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) {
      f->Create();
      ASSERT_EQ(ErrorCode(), 0) << f->def().label << " " << files::ErrorDetail();
    }
    AddService("Police", "POL");
    AddService("Fire", "FIRE");
    SERLIST.Clear();
  }
  void TearDown() override {
    for (KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Close();
    ShellFixture::TearDown();
  }

  // What the screen holds each time the program waits for a key.
  void Watch() {
    next = screen::NextField();
    windows = screen::OpenWindows();
    for (int r = 1; r <= 25; ++r) {
      const std::string row = screen::Vs().rowText(r);
      if (row.find("Service List") != std::string::npos) listShown = true;
      if (row.find("This field is Required.") != std::string::npos) noticeShown = true;
    }
  }

  static void AddService(const char* serv, const char* abvr) {
    SERLIST.Clear();
    SER.SERV = serv;
    SER.ABVR = abvr;
    SERLIST.Add();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  }
  static void SetLabels(const char* user1, const char* user2) {
    DEFAULTS.Get(1);
    DEF.USER1 = user1;
    DEF.USER2 = user2;
    DEFAULTS.Put();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    DEFAULTS.Clear();
  }
  // An empty frequency file.
  static void EmptyFile() {
    SCANDATA.Close();
    SCANDATA.Create();
    SCANDATA.Clear();
  }
  // One stored entry; ReadBack reads it into the buffer as a list does for
  // a change or a delete.
  void StoreEntry(const char* monitor) {
    EmptyFile();
    SCA.NAME = "Harbor Patrol";
    SCA.FREQ.setUnits(1568000);
    SCA.STATE = "WA";
    SCA.MONITOR = monitor;
    SCANDATA.Add();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    stored = SCANDATA.Pointer();
    ReadBack();
  }
  void ReadBack() {
    SCANDATA.Clear();
    SCANDATA.Get(stored);
    ASSERT_EQ(ErrorCode(), 0);
  }
  // The only entry of the file, read into the buffer; false when there is none.
  static bool ReadOnlyEntry() {
    if (SCANDATA.Records() != 1) return false;
    SCANDATA.Clear();
    SCANDATA.Set(SCA.BY_NAME);
    SCANDATA.Next();
    return ErrorCode() == 0;
  }

  // Runs the form on the keys; false when the script ran out while the form
  // was still open.
  bool Run(std::int16_t action, const Keys& keys) {
    for (int key : keys) backend.key(key);
    listShown = noticeShown = false;
    FormAction = action;
    try {
      ADDBANK();
    } catch (const term::ScriptEnded&) {
      return false;
    }
    return true;
  }

  std::string shownText(int row, int col, int len) const {
    return backend.shown().rowText(row).substr(static_cast<std::size_t>(col - 1),
                                               static_cast<std::size_t>(len));
  }

  int next = 0;
  int windows = 0;
  bool listShown = false;
  bool noticeShown = false;
  std::uint32_t stored = 0;
};

// --- The screen ---

TEST_F(AddBankTest, TheWindowFillsTheScreenAboveRow25WithItsFrameTextsAndLabels) {
  SetLabels("Signal", "");
  screen::Show(25, 1, "the line of the list beneath");
  SCANDATA.Clear();
  EXPECT_FALSE(Run(1, {}));
  const screen::VirtualScreen& s = backend.shown();

  // The block frame on rows 1 to 24; row 25 still shows what was beneath.
  EXPECT_EQ(s.at(1, 1).ch, 219);
  EXPECT_EQ(s.at(1, 2).ch, 223);
  EXPECT_EQ(s.at(1, 79).ch, 223);
  EXPECT_EQ(s.at(1, 80).ch, 219);
  EXPECT_EQ(s.at(2, 1).ch, 219);
  EXPECT_EQ(s.at(23, 80).ch, 219);
  EXPECT_EQ(s.at(24, 1).ch, 219);
  EXPECT_EQ(s.at(24, 40).ch, 220);
  EXPECT_EQ(s.at(24, 80).ch, 219);
  EXPECT_EQ(s.at(2, 2).attr, 0x1F);
  EXPECT_EQ(shownText(25, 1, 28), "the line of the list beneath");

  struct Cell {
    int row, col;
    std::string text;
  };
  // clang-format off
  const std::vector<Cell> texts = {
      {3, 26,  "     Record will be Added     "},
      {6, 4,   "Name......."},        {6, 56,  "Frequency...."},
      {8, 4,   "Service Code....."},  {8, 44,  "Service......."},
      {10, 4,  "City......."},        {10, 37, "County..."},  {10, 68, "State..."},
      {12, 4,  "Bank......."},        {12, 22, "Channel..."}, {12, 38, "[ ]"},
      {12, 46, "Monitored"},          {12, 61, "Date....."},
      {14, 4,  "Signal" + Dots(14) + "..."},  // so the user field starts at column 27
      {14, 45, Dots(20) + "..."},             // an empty label: 20 dots
      {17, 13, "Remarks"},
      {22, 24, "  Help  "},           {22, 37, "   Ok   "}, {22, 50, " Cancel "},
  };
  // clang-format on
  for (const Cell& c : texts)
    EXPECT_EQ(shownText(c.row, c.col, static_cast<int>(c.text.size())), c.text)
        << c.row << "," << c.col;

  // The cursor is in Name (black on white); the other entries and the
  // description are yellow on blue.
  EXPECT_EQ(next, 2);
  EXPECT_EQ(s.at(6, 15).attr, 0x70);
  EXPECT_EQ(s.at(6, 69).attr, 0x1E);
  EXPECT_EQ(s.at(14, 27).attr, 0x1E);
  EXPECT_EQ(s.at(8, 58).attr, 0x1E);
}

TEST_F(AddBankTest, EveryFieldHasAHelpTopicInTheHelpFile) {
  std::ifstream in(std::string(SKELMAR_SOURCE_DIR) + "/help/MAINHELP.HLP");
  std::stringstream text;
  text << in.rdbuf();
  const host::HelpFile help = host::HelpFile::Parse(text.str());
  const screen::ScreenDef& def = AddBankScreen();
  std::vector<std::string> ids;
  for (int n = 1; n <= def.fieldCount(); ++n) {
    const std::string& id = def.field(n).item->help;
    if (id.empty()) continue;
    ids.push_back(id);
    EXPECT_NE(help.find(id), nullptr) << id;
  }
  EXPECT_EQ(ids,
            (std::vector<std::string>{"NAME", "FREQ", "ABVR", "CITY", "COUNTY", "STATE", "BANK",
                                      "CHANNEL", "MONITOR", "DATE", "USER1", "USER2", "REMK"}));
}

// --- Adding ---

TEST_F(AddBankTest, EnterThroughEveryFieldAddsTheEntryAsTyped) {
  SCANDATA.Clear();
  ASSERT_TRUE(Run(1, K({"County Sheriff",
                        k::Enter,
                        "154.43",
                        k::Enter,
                        "POL",
                        k::Enter,
                        "Dayton",
                        k::Enter,
                        "Montgomery",
                        k::Enter,
                        "oh",
                        k::Enter,
                        "3",
                        k::Enter,
                        "17",
                        k::Enter,
                        k::Enter,
                        "070491",
                        k::Enter,
                        "PL 1A",
                        k::Enter,
                        "Wide",
                        k::Enter,
                        "Dispatch and patrol",
                        k::Enter,
                        k::Enter})));
  EXPECT_EQ(FormAction, 0);
  ASSERT_TRUE(ReadOnlyEntry());
  EXPECT_EQ(SCA.NAME.str(), "County Sheriff");
  EXPECT_EQ(SCA.FREQ.units(), 1544300);
  EXPECT_EQ(SCA.SERVABVR.str(), "POL");
  EXPECT_EQ(SCA.CITY.str(), "Dayton");
  EXPECT_EQ(SCA.COUNTY.str(), "Montgomery");
  EXPECT_EQ(SCA.STATE.str(), "OH");
  EXPECT_EQ(SCA.BANK, 3);
  EXPECT_EQ(SCA.CHANNEL, 17);
  EXPECT_EQ(SCA.MONITOR.view(), " ");
  EXPECT_EQ(SCA.DATE.str(), "07/04/91");
  EXPECT_EQ(SCA.USER1.str(), "PL 1A");
  EXPECT_EQ(SCA.USER2.str(), "Wide");
  EXPECT_EQ(ScandataRecord::REMARKS.str(), "Dispatch and patrol");
}

TEST_F(AddBankTest, ALowerCaseStateIsShownAndStoredInCapitals) {
  const Keys typed = kToServiceCode + K({k::Enter, k::Enter, k::Enter, "wa"});
  SCANDATA.Clear();
  EXPECT_FALSE(Run(1, typed));
  EXPECT_EQ(shownText(10, 76, 2), "WA");
  SCANDATA.Clear();
  ASSERT_TRUE(Run(1, typed + K({k::CtrlEnter})));
  ASSERT_TRUE(ReadOnlyEntry());
  EXPECT_EQ(SCA.STATE.view(), "WA");
}

// --- Required fields ---

TEST_F(AddBankTest, NameAndStateAreRequired) {
  struct Case {
    const char* name;
    Keys keys;
    int field;  // where the cursor stands once the notice is gone
  };
  const Case cases[] = {
      {"Enter on a blank Name", K({k::Enter}), 2},
      {"Ctrl-Enter with no State", kToServiceCode + K({k::CtrlEnter}), 7},
      // A command key (Ctrl-T arrives as a command word) keeps the cursor on the
      // blank Name, so Ctrl-Enter after it still meets the required check.
      {"Ctrl-Enter after a command key on a blank Name", K({k::Ctrl('T'), k::CtrlEnter}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCANDATA.Clear();
    EXPECT_FALSE(Run(1, c.keys + K({k::Enter})));  // Enter closes the notice
    EXPECT_TRUE(noticeShown);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(next, c.field);
    EXPECT_EQ(SCANDATA.Records(), 0u);
  }
}

// Ctrl-Enter ends the Frequency field without its not-zero test; from Name
// the complete mode stops in Frequency while it is 0.
TEST_F(AddBankTest, CtrlEnterAndAZeroFrequency) {
  struct Case {
    const char* name;
    Keys keys;  // from Name, on a template with a name and a state, frequency 0
    bool written;
  };
  const Case cases[] = {
      {"Ctrl-Enter in Frequency", K({k::Enter, k::CtrlEnter}), true},
      {"Ctrl-Enter in Name", K({k::CtrlEnter}), false},
      {"Enter in Frequency", K({k::Enter, k::Enter}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFile();
    SCA.NAME = "Tower";
    SCA.STATE = "OH";
    EXPECT_EQ(Run(1, c.keys), c.written);
    if (c.written) {
      EXPECT_EQ(FormAction, 0);
      ASSERT_TRUE(ReadOnlyEntry());
      EXPECT_EQ(SCA.NAME.str(), "Tower");
      EXPECT_EQ(SCA.FREQ.units(), 0);
    } else {
      EXPECT_EQ(next, 3);  // the cursor stays in Frequency
      EXPECT_EQ(SCANDATA.Records(), 0u);
    }
  }
}

// --- What the Frequency field refuses ---

// Each input typed up to the character the field refuses: a beep, the reason
// in the title line, and the value typed so far kept; Enter then stores that
// value, and the title line shows the action again.
TEST_F(AddBankTest, TheFrequencyFieldRefusesWhatItCannotHoldAndSaysWhy) {
  struct Case {
    const char* typed;   // the last character is refused
    const char* reason;  // in the title line
    const char* kept;    // the field afterwards
    std::int64_t units;  // stored with Enter
  };
  // clang-format off
  const Case cases[] = {
      {"769.40625", "at most 4 decimals",       "769.4062 ", 7694062},
      {"10000",     "at most 4 integer digits", "1000     ", 10000000},
      {"162.55.",   "only one decimal point",   "162.55   ", 1625500},
      {"5-",        "no negative values",       "5        ", 50000},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EmptyFile();
    backend.resetBells();
    EXPECT_FALSE(Run(1, K({"Tower", k::Enter, c.typed})));
    EXPECT_EQ(backend.bells(), 1);
    const std::string title = shownText(3, 26, 30);
    EXPECT_EQ(title.substr(title.find_first_not_of(' '), std::string(c.reason).size()), c.reason);
    EXPECT_EQ(shownText(6, 69, 9), c.kept);

    EmptyFile();
    EXPECT_FALSE(Run(1, K({"Tower", k::Enter, c.typed, k::Enter})));
    EXPECT_EQ(SCA.FREQ.units(), c.units);
    EXPECT_NE(shownText(3, 26, 30).find("Record will be Added"), std::string::npos);
  }
}

// --- An exact frequency in the remarks ---

// An entry of a 6.25 kHz channel keeps 769.40625 in its remarks while the
// field shows 769.4063: passing the field keeps it, a new frequency drops it
// (the other settings stay) and says so in the title line for one pass.
TEST_F(AddBankTest, ANewFrequencyDropsTheExactValueOfTheOldOne) {
  struct Case {
    const char* name;
    Keys keys;  // in Frequency
    const char* shown;  // the field, while the form waits after the keys
    bool said;          // the title line says the exact value was dropped
    std::int64_t units;
    const char* remarks;
  };
  const char* const kKept = "VTAC 11 {Freq=769.40625; Mode=NFM}";
  // clang-format off
  const Case cases[] = {
      {"passed with Enter",      K({k::Enter}),          " 769.4063", false, 7694063, kKept},
      {"passed with Ctrl-Enter", {},                     "769.4063 ", false, 7694063, kKept},
      {"the same one typed",     K({"769.4063", k::Enter}), " 769.4063", false, 7694063, kKept},
      {"a new one typed",        K({"769.4", k::Enter}), " 769.4000", true,  7694000, "VTAC 11 {Mode=NFM}"},
      {"said for one pass",      K({"769.4", k::Enter, k::Enter}), " 769.4000", false, 7694000, "VTAC 11 {Mode=NFM}"},
      {"a new one, Ctrl-Enter",  K({"769.4"}),           "769.4    ", false, 7694000, "VTAC 11 {Mode=NFM}"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFile();
    SCA.NAME = "VTAC11";
    SCA.FREQ.setUnits(7694063);
    SCA.STATE = "MO";
    ScandataRecord::REMARKS = kKept;
    SCANDATA.Add();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    stored = SCANDATA.Pointer();
    ReadBack();
    EXPECT_FALSE(Run(2, K({k::Enter}) + c.keys));
    EXPECT_EQ(shownText(6, 69, 9), c.shown);
    const std::string title = shownText(3, 26, 30);
    EXPECT_EQ(title, c.said ? "New frequency: {Freq=} dropped" : "    Record will be Changed    ");
    ReadBack();
    ASSERT_TRUE(Run(2, K({k::Enter}) + c.keys + K({k::CtrlEnter})));
    ASSERT_TRUE(ReadOnlyEntry());
    EXPECT_EQ(SCA.FREQ.units(), c.units);
    EXPECT_EQ(ScandataRecord::REMARKS.str(), c.remarks);
  }
}

// --- The service code ---

TEST_F(AddBankTest, TheServiceCodeIsCheckedAgainstTheServiceList) {
  struct Case {
    const char* name;
    Keys keys;  // in the code field, and in the list when it opens
    bool list;  // the list opened
    int field;  // where the cursor stands afterwards
    const char* code;
    const char* description;
  };
  // The list is ordered by description: Fire, then Police. The lookup event
  // (5) is what the mouse layer delivers for a click on "F4" or "Lookup".
  // clang-format off
  const Case cases[] = {
      {"blank: accepted without the list", K({k::Enter}),                   false, 5, "     ", ""},
      {"existing: on to City",             K({"POL", k::Enter}),            false, 5, "POL  ", "Police"},
      {"unknown: the first one chosen",    K({"XYZ", k::Enter, k::Enter}),  true,  5, "FIRE ", "Fire"},
      {"unknown: another one chosen",      K({"XYZ", k::Enter, k::Down, k::Enter}), true, 5, "POL  ", "Police"},
      {"unknown: Esc keeps the code",      K({"XYZ", k::Enter, k::Esc}),    true,  4, "XYZ  ", ""},
      {"lookup asked for on a known code", K({"POL", events::kLookup, k::Enter}), true, 5, "FIRE ", "Fire"},
      {"lookup asked for on a blank code", K({events::kLookup, k::Down, k::Enter}), true, 5, "POL  ", "Police"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmptyFile();
    const Keys typed = kToServiceCode + c.keys;
    EXPECT_FALSE(Run(1, typed));
    EXPECT_EQ(listShown, c.list);
    EXPECT_EQ(windows, 1);
    EXPECT_EQ(next, c.field);
    EXPECT_EQ(FormAction, 1);  // a list in select mode gives the action back
    EXPECT_EQ(shownText(8, 21, 5), c.code);
    EXPECT_EQ(shownText(8, 58, 20), (c.description + std::string(20, ' ')).substr(0, 20));
    if (c.field != 5) continue;

    // The rest of the entry, then Ok: the code shown is the code stored.
    SCANDATA.Clear();
    ASSERT_TRUE(Run(1, typed + K({"Dayton", k::Enter, k::Enter, "OH", k::CtrlEnter})));
    EXPECT_EQ(FormAction, 0);
    ASSERT_TRUE(ReadOnlyEntry());
    EXPECT_EQ(SCA.SERVABVR.view(), c.code);
    EXPECT_EQ(SCA.CITY.str(), "Dayton");
  }
}

// --- The Monitored check box ---

TEST_F(AddBankTest, SpaceOrAClickOnMonitoredFlipsIt) {
  struct Case {
    const char* name;
    const char* stored;  // a change of an entry holding this; nullptr: an add
    Keys keys;           // on Monitored
    bool clickLabel;     // then a click on the word "Monitored"
    const char* mark;
    const char* monitor;
  };
  // From Monitored back to Name and on to the start field.
  const Keys walkBack(9, k::Up);
  // clang-format off
  const Case cases[] = {
      {"Space sets it",               nullptr, K({' '}),              false, "[X]", "X"},
      {"Space again clears it",       nullptr, K({' ', ' '}),         false, "[ ]", " "},
      {"Enter leaves it as it is",    nullptr, K({k::Enter}),         false, "[ ]", " "},
      {"a click on its label",        nullptr, {},                    true,  "[X]", "X"},
      {"kept back at the start field", nullptr, K({' '}) + walkBack,  false, "[X]", "X"},
      {"a stored mark is shown",      "X",     {},                    false, "[X]", "X"},
      {"a stored mark cleared",       "X",     K({' '}),              false, "[ ]", " "},
      {"a stored blank set",          " ",     K({' '}),              false, "[X]", "X"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int16_t action = c.stored ? 2 : 1;
    // A change passes Name .. Channel with Enter; an add types them.
    const Keys typed = (c.stored ? Keys(8, k::Enter) : kToMonitored) + c.keys;
    auto script = [&](const Keys& more) {
      for (int key : typed) backend.key(key);
      if (c.clickLabel) backend.click(12, 48);
      for (int key : more) backend.key(key);
    };
    if (c.stored) {
      StoreEntry(c.stored);
    } else {
      EmptyFile();
    }
    script({});
    EXPECT_FALSE(Run(action, {}));
    EXPECT_EQ(shownText(12, 38, 3), c.mark);

    if (c.stored) {
      ReadBack();
    } else {
      SCANDATA.Clear();
    }
    script(K({k::CtrlEnter}));
    ASSERT_TRUE(Run(action, {}));
    EXPECT_EQ(FormAction, 0);
    ASSERT_TRUE(ReadOnlyEntry());
    EXPECT_EQ(SCA.MONITOR.view(), c.monitor);
  }
}

// The marks belong to the form's window: the help window opened over it
// (F1 on Date) shows no "[X]" of the ticked box beneath.
TEST_F(AddBankTest, HelpOverATickedMonitoredShowsNoMarkThroughIt) {
  InstallHelp();
  EmptyFile();
  EXPECT_FALSE(Run(1, kToMonitored + K({' ', k::Enter})));
  ASSERT_EQ(shownText(12, 38, 3), "[X]");
  EmptyFile();
  EXPECT_FALSE(Run(1, kToMonitored + K({' ', k::Enter, k::F(1)})));
  EXPECT_EQ(shownText(12, 46, 9).find("Monitored"),
            std::string::npos);  // the help window is over it
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(backend.shown().rowText(r).find("[X]"), std::string::npos)
        << r << ": " << backend.shown().rowText(r);
}

// --- Deleting ---

TEST_F(AddBankTest, DeleteAsksInTheTitleLine) {
  struct Case {
    const char* name;
    Keys keys;              // at the question
    std::int16_t action;    // FormAction afterwards
    std::uint32_t records;  // entries left
    int bells;
  };
  // clang-format off
  const Case cases[] = {
      {"Enter deletes",                K({k::Enter}),        0, 0, 0},
      {"Ctrl-Enter deletes",           K({k::CtrlEnter}),    0, 0, 0},
      {"Esc keeps it",                 K({k::Esc}),          3, 1, 0},
      {"Up asks again, Enter deletes", K({k::Up, k::Enter}), 0, 0, 0},
      {"another key beeps, Esc keeps", K({"y", k::Esc}),     3, 1, 1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreEntry(" ");
    EXPECT_FALSE(Run(3, {}));
    EXPECT_EQ(shownText(3, 26, 30), " Press Enter to Delete Record ");
    EXPECT_EQ(next, 16);
    ReadBack();
    backend.resetBells();
    ASSERT_TRUE(Run(3, c.keys));
    EXPECT_EQ(FormAction, c.action);
    EXPECT_EQ(SCANDATA.Records(), c.records);
    EXPECT_EQ(backend.bells(), c.bells);
  }
}

// --- Leaving ---

TEST_F(AddBankTest, EscOnNameWritesNothing) {
  for (std::int16_t action : {1, 2}) {
    SCOPED_TRACE(action);
    if (action == 2) {
      StoreEntry(" ");
    } else {
      EmptyFile();
    }
    ASSERT_TRUE(Run(action, K({k::Esc})));
    EXPECT_EQ(FormAction, action);
    EXPECT_EQ(SCANDATA.Records(), action == 2 ? 1u : 0u);
    EXPECT_EQ(screen::OpenWindows(), 0);
  }
}

}  // namespace
}  // namespace skelmar::testing
