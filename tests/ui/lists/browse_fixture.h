// Test browses on the browse engine, and a fixture that runs them headless.
//
// The name browse: SCANDATA by SCA.BY_NAME, 16 rows from screen row 7,
// column 3 (77 wide), with the locator on the bottom line (text, 30 wide, at
// column 49). The bank browse: the same over SCA.BY_BANK, skipping bank 0,
// with a number locator (@n2 at column 77). The service list: a window of 22
// x 43 (option byte 3) over SERLIST by SER.SLIST, 15 rows from window row 4,
// column 4 (30 wide), with a scroll bar (adjustment -1) and Esc leaving it.
//
// Add, Change and Delete stand in for the record forms: Add stores the
// record the test's `form` hook fills (or cancels when the hook returns
// false), Change rewrites the highlighted record, Delete deletes it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/lists/engine.h"
#include "ui/lists/reads.h"
#include "platform/screen/screen.h"
#include "screen_fixture.h"
#include "ui/bailout.h"
#include "ui/globals.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar::browse::testing {

namespace k = skelmar::keys;

// --- The frequency entry and its columns ---

struct FreqEntry {
  std::uint8_t BANK = 0;
  std::uint8_t CHANNEL = 0;
  FixedString<30> NAME{};
  Decimal FREQ{};
  FixedString<2> STATE{};
  FixedString<5> SERVABVR{};
  std::uint32_t recno = 0;
};

struct ServEntry {
  FixedString<20> SERV{};
  FixedString<5> ABVR{};
  std::uint32_t recno = 0;
};

inline std::uint8_t gFreqRow = 1;
inline std::uint8_t gServRow = 1;
inline FixedString<30> gJumpName{};
inline FixedString<2> gJumpBank{' ', ' '};

// Screen rows of the frequency list and of its bottom line.
constexpr int kFirstRow = 7;
constexpr int kBottomRow = 24;
constexpr int kBarHue = 0x0F;

inline const screen::ScreenDef& NameScreen() {
  using namespace screen;
  // clang-format off
  static const ScreenDef def = Screen(0, 0).Hue(0x70).Items({
      Text(24, 3, "Sort by Name"),
      Text(24, 32, "Jump to.........."),
      Display(24, 49, 30, gJumpName),
      Entry(24, 79),
      Entry(24, 79),
      Repeat(16).Step(1).Index(gFreqRow).Items({
          Point(7, 3, 1, 77).Selected(kBarHue),
      }),
  });
  // clang-format on
  return def;
}

inline const screen::ScreenDef& BankScreen() {
  using namespace screen;
  // clang-format off
  static const ScreenDef def = Screen(0, 0).Hue(0x70).Items({
      Text(24, 3, "Sort by Bank"),
      Text(24, 59, "Jump to..........."),
      Display(24, 77, 2, gJumpBank),
      Entry(24, 79),
      Entry(24, 79),
      Repeat(16).Step(1).Index(gFreqRow).Items({
          Point(7, 3, 1, 77).Selected(kBarHue),
      }),
  });
  // clang-format on
  return def;
}

// The service list at a fixed place (row 2, column 19) for the tests.
constexpr int kServTop = 2, kServLeft = 19;

inline const screen::ScreenDef& ServScreen() {
  using namespace screen;
  // clang-format off
  static const ScreenDef def = Screen(22, 43).At(kServTop, kServLeft).Hue(0x1F).Items({
      Text(2, 16, "Service List"),
      Text(3, 5, "Service"),
      Text(3, 28, "Service Code"),
      Text(19, 8, "  Add  "),
      Entry(19, 37),
      Entry(19, 37),
      Repeat(15).Step(1).Index(gServRow).Items({
          Point(4, 4, 1, 30).Selected(0x70),
      }),
      SeeThrough(22, 1, 1, 43),
      SeeThrough(1, 43, 22, 1),
  });
  // clang-format on
  return def;
}

// What the stand-in record forms do.
struct Forms {
  // Add: fills the buffer and returns true to store it, false to cancel.
  std::function<bool()> add;
  int adds = 0, changes = 0, deletes = 0;
};
inline Forms gForms;

template <typename Entry>
void AddCommand(Browse<Entry>& b, files::KeyedFile& file) {
  file.Clear();
  file.Get(0);
  FormAction = 1;
  ++gForms.adds;
  if (gForms.add && gForms.add()) {
    file.Add();
    if (files::ErrorCode() == 0) FormAction = 0;
  }
  if (FormAction == 0) {
    TargetRecord = file.Pointer();
    if (b.scrollBar()) b.scrollBar()->SetRecordCount(file.Records());
    b.PageAround();
  }
}

inline void ChangeCommand(Browse<FreqEntry>& b) {
  b.CurrentRecord();
  if (files::ErrorCode() != 0) return;
  ++gForms.changes;
  SCA.USER1 = "changed";
  SCANDATA.Put();
  TargetRecord = SCANDATA.Pointer();
  b.PageAround();
}

inline void DeleteCommand(Browse<FreqEntry>& b) {
  b.CurrentRecord();
  if (files::ErrorCode() != 0) return;
  ++gForms.deletes;
  SCANDATA.Delete();
  b.Refresh();
}

inline std::vector<Column<FreqEntry>> FreqColumns() {
  // clang-format off
  return {
      {4,  "@n2",   [](FreqEntry& e) { return screen::Var(e.BANK); }},
      {11, "@n3",   [](FreqEntry& e) { return screen::Var(e.CHANNEL); }},
      {18, "@s30",  [](FreqEntry& e) { return screen::Var(e.NAME); }},
      {50, "@n9.4", [](FreqEntry& e) { return screen::Var(e.FREQ); }},
      {62, "@s2",   [](FreqEntry& e) { return screen::Var(e.STATE); }},
      {69, "@s5",   [](FreqEntry& e) { return screen::Var(e.SERVABVR); }},
  };
  // clang-format on
}

inline void MakeFreqEntry(FreqEntry& e) {
  e.BANK = SCA.BANK;
  e.CHANNEL = SCA.CHANNEL;
  e.NAME = SCA.NAME;
  e.FREQ = SCA.FREQ;
  e.STATE = SCA.STATE;
  e.SERVABVR = SCA.SERVABVR;
}

inline BrowseConfig<FreqEntry> FreqConfig(bool bankOrder) {
  BrowseConfig<FreqEntry> c;
  c.file = &SCANDATA;
  c.key = bankOrder ? &ScandataRecord::BY_BANK : &ScandataRecord::BY_NAME;
  c.rows = 16;
  c.list = {7, 3, 16, 77};
  c.highlight = &gFreqRow;
  c.columns = FreqColumns();
  c.makeEntry = MakeFreqEntry;
  if (bankOrder) {
    c.restoreKey = [](const FreqEntry& e) {
      SCA.BANK = e.BANK;
      SCA.CHANNEL = e.CHANNEL;
    };
    c.skip = [] { return SCA.BANK == 0; };
    c.locator = LocatorConfig{screen::Var(SCA.BANK), {24, 77, 2, "@n2", screen::Var(gJumpBank)}};
  } else {
    c.restoreKey = [](const FreqEntry& e) { SCA.NAME = e.NAME; };
    c.locator = LocatorConfig{screen::Var(SCA.NAME), {24, 49, 30, "", screen::Var(gJumpName)}};
  }
  c.escStaysOpen = 1;
  c.alertKeys = {9, 10, 11, k::CtrlLeft, k::CtrlRight, k::KeypadStar};
  // clang-format off
  c.keys = {
      {k::Ins,   [](Browse<FreqEntry>& b) { AddCommand(b, SCANDATA); }},
      {9,        [](Browse<FreqEntry>& b) { AddCommand(b, SCANDATA); }},
      {k::Enter, ChangeCommand},
      {k::Del,   DeleteCommand},
  };
  // clang-format on
  return c;
}

inline BrowseConfig<ServEntry> ServConfig() {
  BrowseConfig<ServEntry> c;
  c.file = &SERLIST;
  c.key = &SerlistRecord::SLIST;
  c.rows = 15;
  c.list = {4, 4, 15, 30};
  c.highlight = &gServRow;
  // clang-format off
  c.columns = {
      {5,  "@s20", [](ServEntry& e) { return screen::Var(e.SERV); }},
      {28, "@s5",  [](ServEntry& e) { return screen::Var(e.ABVR); }},
  };
  // clang-format on
  c.makeEntry = [](ServEntry& e) {
    e.SERV = SER.SERV;
    e.ABVR = SER.ABVR;
  };
  c.restoreKey = [](const ServEntry& e) { SER.SERV = e.SERV; };
  c.escStaysOpen = 0;
  c.scrollBar = ScrollBarConfig{3, -1};
  c.alertKeys = {9, 10, 11, k::CtrlLeft, k::CtrlRight, k::KeypadStar};
  c.keys = {{k::Ins, [](Browse<ServEntry>& b) { AddCommand(b, SERLIST); }},
            {9, [](Browse<ServEntry>& b) { AddCommand(b, SERLIST); }}};
  return c;
}

// --- The fixture ---

class BrowseFixture : public skelmar::testing::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    ResetMouseLayer();
    MOUSERESET();
    screen::SetIdleHook(MOUSEIDLE);
    gForms = Forms{};
    gFreqRow = gServRow = 1;
    SCANDATA.Create();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    SERLIST.Create();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  void TearDown() override {
    SCANDATA.Close();
    SERLIST.Close();
    ResetMouseLayer();
    ScreenFixture::TearDown();
  }

  skelmar::testutil::TempDir dir_;

  // A frequency record: name, bank, channel.
  static std::uint32_t AddFreq(const std::string& name, int bank = 1, int channel = 1) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.BANK = static_cast<std::uint8_t>(bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(channel);
    SCA.STATE = "NY";
    SCANDATA.Add();
    EXPECT_EQ(files::ErrorCode(), 0) << files::Error();
    return SCANDATA.Pointer();
  }
  // Records "N01" .. "Nnn".
  static void AddNumbered(int count) {
    for (int i = 1; i <= count; ++i) AddFreq(Numbered(i), 1, i % 250 + 1);
  }
  static std::string Numbered(int i) {
    std::string s = std::to_string(i);
    return "N" + std::string(s.size() < 2 ? 2 - s.size() : 0, '0') + s;
  }
  static void AddService(const std::string& desc, const std::string& code) {
    SERLIST.Clear();
    SER.SERV = desc;
    SER.ABVR = code;
    SERLIST.Add();
    EXPECT_EQ(files::ErrorCode(), 0) << files::Error();
  }

  // Runs a browse until the script ends (false) or the browse is left (true).
  template <typename Entry>
  bool Run(Browse<Entry>& b, const screen::ScreenDef& def, HitMap hits, int options = 0) {
    try {
      screen::Window w = OPENSCREEN(def, options, hits);
      b.Run(w, hits);
      return true;
    } catch (const term::ScriptEnded&) {
      return false;
    }
  }
  bool RunName(std::optional<Browse<FreqEntry>>& b, bool bankOrder = false) {
    b.emplace(FreqConfig(bankOrder));
    return Run(*b, bankOrder ? BankScreen() : NameScreen(), {{7, 3, 3, 91, 16, 77}});
  }
  bool RunServ(std::optional<Browse<ServEntry>>& b) {
    b.emplace(ServConfig());
    return Run(*b, ServScreen(), {{19, 8, 96, 0, 2, 7}, {4, 4, 3, 91, 15, 30}}, 3);
  }

  // --- What was shown last ---
  // The name on list row i (1..16), trailing blanks removed.
  std::string NameOnRow(int i) const {
    std::string s = Shown(kFirstRow + i - 1, 18, 30);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The names of the 16 rows, "" for an empty row.
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (int i = 1; i <= 16; ++i) v.push_back(NameOnRow(i));
    return v;
  }
  // The list row the bar was drawn on (0: none).
  int BarRow() const {
    for (int i = 1; i <= 16; ++i)
      if (shown().at(kFirstRow + i - 1, 3).attr == kBarHue) return i;
    return 0;
  }
  // The names N(first) .. N(last), padded with "" to 16 rows.
  static std::vector<std::string> Page(int first, int last) {
    std::vector<std::string> v;
    for (int i = first; i <= last; ++i) v.push_back(Numbered(i));
    while (v.size() < 16) v.push_back("");
    return v;
  }
};

}  // namespace skelmar::browse::testing
