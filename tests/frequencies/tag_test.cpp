// Tagging in the frequency browses as a user meets it, and the tag list's
// answers when it is changed behind the tagging procedures' back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frequencies/tagging.h"
#include "frequencies/freq_fixture.h"
#include "ui/globals.h"

namespace skelmar::testing {
namespace {

class Tagging : public FreqFixture {};

constexpr int kTagCol = 76;

// Space, Ctrl-F4 and a click in the tag column on a page of 20 entries.
TEST_F(Tagging, SpaceCtrlF4AndAClickInTheTagColumnToggleTheMark) {
  AddNumbered(20);
  struct Case {
    const char* what;
    std::vector<int> script;  // keys; -r clicks the tag column of list row r, -100-r the
                              // name of row r with Shift held
    std::vector<int> marked;
    int bar;
    std::vector<std::uint32_t> tags;
  };
  const int down = k::Down, up = k::Up, ctrlF4 = k::CtrlF(4);
  // clang-format off
  const Case cases[] = {
      {"Space on row 5 marks it, the bar moves on",  {down, down, down, down, ' '},       {5},    6, {5}},
      {"Space again on it takes the mark away",      {down, down, down, down, ' ', up, ' '}, {}, 6, {}},
      {"Ctrl-F4 toggles and the bar stays",          {down, down, ctrlF4},                {3},    3, {3}},
      {"Ctrl-F4 twice",                              {down, down, ctrlF4, ctrlF4},        {},     3, {}},
      {"a click in the tag column toggles that row", {-8},                                {8},    8, {8}},
      {"tags in the order they were made",           {-9, -2, down, ' '},                 {2, 3, 9}, 4, {9, 2, 3}},
      {"a click with Shift anywhere on a row tags it", {-104},                            {4},    4, {4}},
      {"Space, then a Shift click further down",     {down, ' ', -104},                   {2, 4}, 4, {2, 4}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Restart();
    for (int key : c.script) {
      if (key <= -100)
        backend.click(kFirstRow - key - 101, 30, /*shift=*/true);
      else if (key < 0)
        backend.click(kFirstRow - key - 1, kTagCol);
      else
        backend.key(key);
    }
    EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded) << c.what;
    EXPECT_EQ(MarkedRows(), c.marked) << c.what;
    EXPECT_EQ(BarRow(), c.bar) << c.what;
    EXPECT_EQ(Tags(), c.tags) << c.what;
  }
}

TEST_F(Tagging, CtrlUTakesAllMarksAway) {
  AddNumbered(20);
  backend.key(' ').key(' ').key(' ').key(k::Ctrl('U'));
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_TRUE(Tags().empty());
  EXPECT_EQ(BarRow(), 4);
}

// A back end that presses a key once the tag-all window shows a count of
// at least `at`.
class KeyDuringTagAll : public term::HeadlessBackend {
 public:
  KeyDuringTagAll(host::TestClock* clock, int at, int key)
      : HeadlessBackend(clock), at_(at), key_(key) {}
  term::InputEvent Wait(int timeoutCs) override {
    if (!pressed_ && CountShown() >= at_) {
      pressed_ = true;
      term::InputEvent ev;
      ev.kind = term::InputEvent::Kind::Key;
      ev.key = key_;
      return ev;
    }
    return HeadlessBackend::Wait(timeoutCs);
  }
  bool pressed() const { return pressed_; }

 private:
  // The counter of the window at row 10, column 28: window row 5, column 20.
  int CountShown() const {
    if (shown().rowText(12).find("One Moment Please") == std::string::npos) return -1;
    return std::atoi(shown().rowText(14).substr(46, 6).c_str());
  }
  int at_, key_;
  bool pressed_ = false;
};

TEST_F(Tagging, CtrlAOver3000EntriesTagsThemAllAndAKeyHalfwayLeavesNone) {
  AddNumbered(3000);
  backend.key(k::Ctrl('A'));
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(TagAllCount(), 3000);
  EXPECT_EQ(Tags().size(), 3000u);
  EXPECT_EQ(MarkedRows().size(), 16u);

  Restart();
  KeyDuringTagAll interrupting(&clock, 1500, 'Z');
  term::Install(&interrupting);
  interrupting.key(k::PgDn).key(k::Ctrl('A'));
  EXPECT_EQ(Run(), SessionEnd::ScriptEnded);
  SCANDATA.Open();
  EXPECT_TRUE(interrupting.pressed());
  EXPECT_GE(TagAllCount(), 1500);
  EXPECT_LT(TagAllCount(), 3000);
  EXPECT_TRUE(Tags().empty());
  // The key was taken by tag all: the page is the one before it, unmarked,
  // and nothing was typed into "Jump to".
  const screen::VirtualScreen& last = interrupting.shown();
  EXPECT_EQ(last.rowText(kFirstRow).substr(17, 5), "N0017");
  EXPECT_EQ(last.rowText(24).substr(48, 30), std::string(30, ' '));
  for (int r = kFirstRow; r < kFirstRow + 16; ++r)
    EXPECT_EQ(last.rowText(r)[kTagCol - 1], ' ') << "row " << r;
}

// Tag all, untag one and untag all on a list of 100 000 entries.
TEST_F(Tagging, TagAllUntagOneAndUntagAllOnAHundredThousandEntries) {
  constexpr int kEntries = 100000;
  AddNumbered(kEntries);
  std::vector<std::uint32_t> byName;  // the record numbers in the Name order
  SCANDATA.Clear(files::Fill::Lowest);
  SCANDATA.Set(SCA.BY_NAME);
  while (!SCANDATA.Eof()) {
    SCANDATA.Next();
    byName.push_back(SCANDATA.Pointer());
  }
  ASSERT_EQ(byName.size(), static_cast<std::size_t>(kEntries));

  backend.key(k::Ctrl('A'));
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_EQ(TagAllCount(), kEntries);
  EXPECT_EQ(Tags(), byName);
  EXPECT_EQ(MarkedRows().size(), 16u);

  // Space on row 1 untags the first entry tagged; the bar moves on.
  Restart();
  backend.key(k::Ctrl('A')).pause(1).key(' ');  // after tag all
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  std::vector<std::uint32_t> rest(byName.begin() + 1, byName.end());
  EXPECT_EQ(Tags(), rest);
  EXPECT_EQ(MarkedRows(), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(BarRow(), 2);

  Restart();
  backend.key(k::Ctrl('A')).pause(1).key(k::PgDn).key(k::Ctrl('U'));
  EXPECT_EQ(RunProgram(), SessionEnd::ScriptEnded);
  EXPECT_TRUE(Tags().empty());
  EXPECT_TRUE(MarkedRows().empty());
  EXPECT_EQ(TagList.MemoryBytes(), 0u);  // given back
  EXPECT_EQ(NameOf(byName[16]), NameOnRow(1));
}

// The marks follow the tag list also when another procedure changes it
// directly; the entry found is the list's current one, and after a miss the
// last entry is.
TEST_F(Tagging, MarksFollowTheListWhenItIsChangedDirectly) {
  const std::uint32_t a = Add("Alpha"), b = Add("Bravo"), c = Add("Charlie");
  auto markOf = [](std::uint32_t recno) {
    SCANDATA.Get(recno);
    return MTAGGED(SCANDATA, TagList);
  };
  const std::string mark(1, kCheckMark);
  UntagAll();
  for (std::uint32_t r : {c, a}) {
    TagList.entry = r;
    TagList.Add();
  }
  EXPECT_EQ(markOf(a), mark);
  EXPECT_EQ(TagList.Pointer(), 2u);
  EXPECT_EQ(markOf(b), " ");
  EXPECT_EQ(TagList.Pointer(), 2u);  // the last entry

  TagList.Free();  // behind MTAGGED's back
  TagList.entry = b;
  TagList.Add();
  EXPECT_EQ(markOf(a), " ");
  EXPECT_EQ(markOf(b), mark);
  EXPECT_EQ(TagList.Pointer(), 1u);
  UntagAll();
}

}  // namespace
}  // namespace skelmar::testing
