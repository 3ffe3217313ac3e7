// Start-up, opening the record files, STOP and the ways the program ends.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "program_fixture.h"
#include "shell/open_files.h"
#include "store/records.h"
#include "ui/stop.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

class Startup : public ProgramFixture {};

std::vector<std::string> Row25Lines(const term::HeadlessBackend& b) {
  std::vector<std::string> lines;
  for (const auto& vs : b.history()) {
    std::string r = vs.rowText(25);
    if (r.find("OPENING:") != std::string::npos || r.find("REBUILDING") != std::string::npos)
      if (lines.empty() || lines.back() != r) lines.push_back(r);
  }
  return lines;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(Startup, EmptyDirectoryCreatesTheFiveFilesInOrder) {
  backend.keepHistory();
  backend.key(keys::CtrlEsc);  // leave the first screen
  Run();
  std::vector<std::string> lines = Row25Lines(backend);
  std::vector<std::string> expected;
  for (const char* name : {"SCANDATA", "SERLIST", "INFILE", "DEFAULTS", "PRTCTL"})
    expected.push_back(Trim(std::string(30, ' ') + "OPENING: " + name));
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(Trim(lines[i]), expected[i]);
  // The line is white on bright blue across the whole row.
  EXPECT_EQ(backend.history().front().at(25, 1).attr, 0x9F);
  for (const char* f : {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT", "PRTCTL.DAT"})
    EXPECT_TRUE(fs::exists(f)) << f;
  // Tab and Shift-Tab are Down and Up for the whole run.
  screen::StuffKey(keys::Tab);
  screen::StuffKey(keys::ShiftTab);
  EXPECT_EQ(screen::ReadKey(), keys::Down);
  EXPECT_EQ(screen::ReadKey(), keys::Up);
}

TEST_F(Startup, DamagedKeysAreRebuiltAndEveryRecordIsReadAfterwards) {
  // A first run creates the files; then three records.
  backend.key(keys::CtrlEsc);
  Run();
  OPEN1FILE(SCANDATA);
  for (const char* name : {"Zulu", "alpha", "Mike"}) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.STATE = "NY";
    SCA.BANK = 1;
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0);
  }
  G_CLOSEFILES();
  {  // Someone drops the name index.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("SCANDATA.DAT", &db), SQLITE_OK);
    char* err = nullptr;
    sqlite3_exec(db, "SELECT name FROM sqlite_schema WHERE type='index'", nullptr, nullptr, &err);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL",
                       -1, &st, nullptr);
    std::vector<std::string> indexes;
    while (sqlite3_step(st) == SQLITE_ROW)
      indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    ASSERT_FALSE(indexes.empty());
    sqlite3_exec(db, ("DROP INDEX \"" + indexes.front() + "\"").c_str(), nullptr, nullptr, &err);
    sqlite3_close(db);
  }
  Restart();
  backend.keepHistory();
  backend.key(keys::CtrlEsc);
  Run();
  std::vector<std::string> lines = Row25Lines(backend);
  bool rebuilt = false;
  for (const std::string& l : lines)
    if (Trim(l) == Trim(std::string(12, ' ') + "REBUILDING KEY  FILES FOR: SCANDATA"))
      rebuilt = true;
  EXPECT_TRUE(rebuilt) << ::testing::PrintToString(lines);
  // Every order reads the three records.
  OPEN1FILE(SCANDATA);
  ASSERT_EQ(files::ErrorCode(), 0);
  for (const files::Key* key : {&SCA.BY_NAME, &SCA.BY_STATE, &SCA.BY_BANK, &SCA.BY_SERVICE}) {
    SCANDATA.Clear(files::Fill::Lowest);
    SCANDATA.Set(*key);
    int n = 0;
    while (!SCANDATA.Eof()) {
      SCANDATA.Next();
      if (files::ErrorCode() == 0) ++n;
    }
    EXPECT_EQ(n, 3);
  }
  G_CLOSEFILES();
}

TEST_F(Startup, AFileThatIsNotADatabaseStopsTheProgram) {
  { std::ofstream("SCANDATA.DAT") << "This is a letter to my scanner club, not a database.\n"; }
  backend.key(keys::Enter);  // go on: the program cannot, and ends
  EXPECT_EQ(Run(), SessionEnd::Failed);
  EXPECT_EQ(ExitStatus(SessionEnd::Failed, 0), 1);
  const auto& vs = backend.shown();
  EXPECT_NE(vs.rowText(12).find("'INVALID DATA FILE in SCANDATA'"), std::string::npos) << vs.text();
  EXPECT_NE(vs.rowText(14).find("Press Esc to quit program, Enter to continue"), std::string::npos);
  EXPECT_NE(vs.rowText(13).find("not a data file of this program"), std::string::npos);
  EXPECT_FALSE(fs::exists("SERLIST.DAT"));  // it never got that far
}

TEST_F(Startup, EscInTheStopBoxEndsTheProgram) {
  { std::ofstream("SCANDATA.DAT") << "junk"; }
  backend.key(keys::Esc);
  EXPECT_EQ(Run(), SessionEnd::Stopped);
}

// A file that cannot be created may be passed over with Enter; its first use
// then ends the program with a message that names it.
TEST_F(Startup, AFileLeftNotOpenEndsTheProgramAtItsFirstUse) {
  fs::create_directory("SCANDATA.DAT-wal");  // SQLite cannot make its log
  backend.keepHistory();
  backend.key(keys::Enter);  // past "Can't Create SCANDATA ..."
  backend.key(keys::Enter);  // past the fatal error
  backend.key(keys::CtrlEsc);
  EXPECT_EQ(Run(), SessionEnd::Failed);  // ended by the second box
  std::vector<std::string> messages;
  for (const auto& vs : backend.history()) {
    std::string r = Trim(vs.rowText(12));
    if (r.find('\'') != std::string::npos && (messages.empty() || messages.back() != r))
      messages.push_back(r);
  }
  ASSERT_EQ(messages.size(), 2u) << ::testing::PrintToString(messages);
  EXPECT_NE(messages[0].find("'Can't Create SCANDATA ACCESS DENIED'"), std::string::npos);
  EXPECT_NE(messages[1].find("'FILE NOT OPEN in SCANDATA'"), std::string::npos);
  EXPECT_TRUE(fs::exists("SERLIST.DAT"));  // the other files were opened
}

// Stops of a start, as shown on row 12 (the message line of the box).
std::vector<std::string> StopMessages(const term::HeadlessBackend& b) {
  std::vector<std::string> messages;
  for (const auto& vs : b.history()) {
    std::string r = Trim(vs.rowText(12));
    if (r.find('\'') != std::string::npos && (messages.empty() || messages.back() != r))
      messages.push_back(r);
  }
  return messages;
}

// Where nothing can be created the start shows the STOP of a failed create
// for each file and ends at the first use of one.
TEST_F(Startup, StartWhereNothingCanBeCreated) {
  backend.keepHistory();
  for (int i = 0; i < 6; ++i) backend.key(keys::Enter);
  backend.key(keys::CtrlEsc);
  ASSERT_EQ(::chdir("/proc"), 0);
  SessionEnd end = Run();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(end, SessionEnd::Failed);
  std::vector<std::string> messages = StopMessages(backend);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.front().find("'Can't Create SCANDATA ACCESS DENIED'"), std::string::npos)
      << messages[0];
}

// The text of the STOP box shown: the rows inside its frame, trimmed and
// joined by blanks ("" when no box is shown).
std::string BoxText(const screen::VirtualScreen& vs) {
  if (vs.rowText(10).find("Program Stop") == std::string::npos) return "";
  std::string text;
  for (int row = 11; row <= 15; ++row) {
    std::string r = Trim(vs.rowText(row).substr(17, 46));
    r.erase(0, r.find_first_not_of(' '));
    if (!r.empty()) text += (text.empty() ? "" : " ") + r;
  }
  return text;
}

// Every STOP box shown since the history held `from` screens, in order, as
// BoxText gives it.
std::vector<std::string> Boxes(const term::HeadlessBackend& b, std::size_t from) {
  std::vector<std::string> boxes;
  for (std::size_t i = from; i < b.history().size(); ++i) {
    std::string text = BoxText(b.history()[i]);
    if (!text.empty() && (boxes.empty() || boxes.back() != text)) boxes.push_back(text);
  }
  return boxes;
}

std::string Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file found empty in place (0 bytes, or one whose making never finished)
// once held something: a STOP names it before it is made anew, and only
// once; Esc leaves it as it is. On a first start, with no other record file
// in the directory, it is made anew without a word.
TEST_F(Startup, AnEmptyFileIsToldOnceAndMadeAnew) {
  struct Case {
    const char* what;
    bool marked;  // the program's mark and no tables, else 0 bytes
    bool alone;   // no other record file in the directory
    int key;
    const char* detail;  // nullptr: no box
  };
  // clang-format off
  const Case cases[] = {
      {"0 bytes",            false, false, keys::Enter, "the file holds 0 bytes: there is nothing in it to keep"},
      {"never completed",    true,  false, keys::Enter, "the file was never completed: there is nothing in it to keep"},
      {"0 bytes, Esc",       false, false, keys::Esc,   "the file holds 0 bytes: there is nothing in it to keep"},
      {"0 bytes, first start", false, true, keys::Enter, nullptr},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove(entry.path());
    if (!c.alone) {
      Restart();
      backend.key(keys::CtrlEsc);
      ASSERT_EQ(Run(), SessionEnd::Normal);
      for (const char* f : {"SCANDATA.DAT", "SCANDATA.DAT-wal", "SCANDATA.DAT-shm"}) fs::remove(f);
    }
    std::ofstream("SCANDATA.DAT").close();
    if (c.marked) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open("SCANDATA.DAT", &db), SQLITE_OK);
      sqlite3_exec(db, "PRAGMA application_id=1397443922; PRAGMA user_version=1", nullptr, nullptr,
                   nullptr);
      sqlite3_close(db);
    }
    const std::string before = Bytes("SCANDATA.DAT");
    Restart();
    backend.keepHistory();
    std::size_t mark = backend.history().size();
    if (c.detail) backend.key(c.key);
    backend.key(keys::CtrlEsc);
    SessionEnd end = Run();
    std::vector<std::string> boxes = Boxes(backend, mark);
    if (!c.detail) {
      EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    } else {
      ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
      EXPECT_EQ(boxes[0], std::string("'SCANDATA.DAT is empty: Enter makes it anew' ") + c.detail +
                              " Press Esc to quit program, Enter to continue");
    }
    if (c.key == keys::Esc) {
      EXPECT_EQ(end, SessionEnd::Stopped);
      EXPECT_EQ(Bytes("SCANDATA.DAT"), before);
      continue;
    }
    EXPECT_EQ(end, SessionEnd::Normal);
    OPEN1FILE(SCANDATA);
    EXPECT_EQ(files::ErrorCode(), 0);
    EXPECT_EQ(SCANDATA.Records(), 0u);
    G_CLOSEFILES();
    // Made anew, the file is not told of again.
    Restart();
    mark = backend.history().size();
    backend.key(keys::CtrlEsc);
    EXPECT_EQ(Run(), SessionEnd::Normal);
    EXPECT_TRUE(Boxes(backend, mark).empty());
  }
}

// A file of the program's own cut short fails at OPEN: the STOP names it
// with SQLite's words and says how many records can still be read; Enter
// rebuilds it from them and the program goes on, Esc ends it and leaves the
// file as it was. Cut to its first page, the box says plainly that nothing
// can be read, and Enter makes it anew.
TEST_F(Startup, AFileCutShortIsRebuiltFromTheStopBox) {
  const int n = 2000;
  backend.key(keys::CtrlEsc);
  Run();
  OPEN1FILE(SCANDATA);
  SCANDATA.BeginBatch();
  for (int i = 0; i < n; ++i) {
    SCANDATA.Clear();
    SCA.NAME = "N" + std::to_string(10000 + i);
    SCANDATA.Add();
  }
  SCANDATA.EndBatch();
  G_CLOSEFILES();
  const std::string whole = Bytes("SCANDATA.DAT");
  struct Case {
    const char* what;
    std::size_t size;
    int key;
  };
  const Case cases[] = {
      {"cut in half", whole.size() / 2, keys::Enter},
      {"cut in half, Esc", whole.size() / 2, keys::Esc},
      {"its first page only", 4096, keys::Enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* f : {"SCANDATA.DAT-wal", "SCANDATA.DAT-shm"}) fs::remove(f);
    std::ofstream("SCANDATA.DAT", std::ios::binary) << whole.substr(0, c.size);
    Restart();
    backend.keepHistory();
    std::size_t mark = backend.history().size();
    backend.key(c.key);
    backend.key(keys::CtrlEsc);
    SessionEnd end = Run();
    std::vector<std::string> boxes = Boxes(backend, mark);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    const std::string& box = boxes[0];
    EXPECT_EQ(box.rfind("'INVALID DATA FILE in SCANDATA' database disk image is malformed. ", 0),
              0u)
        << box;
    if (c.key == keys::Esc) {
      EXPECT_EQ(end, SessionEnd::Stopped);
      EXPECT_EQ(Bytes("SCANDATA.DAT"), whole.substr(0, c.size));
      continue;
    }
    EXPECT_EQ(end, SessionEnd::Normal);
    OPEN1FILE(SCANDATA);
    ASSERT_EQ(files::ErrorCode(), 0) << files::ErrorDetail();
    const std::uint32_t kept = SCANDATA.Records();
    if (c.size == 4096) {
      EXPECT_NE(box.find("No record in it can be read: Enter makes it anew, empty"),
                std::string::npos)
          << box;
      EXPECT_EQ(kept, 0u);
    } else {
      EXPECT_GT(kept, static_cast<std::uint32_t>(n / 4));
      EXPECT_NE(box.find(std::to_string(kept) + " records can still be read, " +
                         std::to_string(n - kept) + " cannot: Enter rebuilds it from them"),
                std::string::npos)
          << box;
      // Each kept record is the one that had its number.
      SCANDATA.Set();
      while (!SCANDATA.Eof()) {
        SCANDATA.Next();
        ASSERT_EQ(files::ErrorCode(), 0);
        ASSERT_EQ(SCA.NAME.str(), "N" + std::to_string(10000 + SCANDATA.Pointer() - 1));
      }
    }
    G_CLOSEFILES();
    Restart();
    mark = backend.history().size();
    backend.key(keys::CtrlEsc);
    EXPECT_EQ(Run(), SessionEnd::Normal);  // the next start is a plain one
    EXPECT_TRUE(Boxes(backend, mark).empty());
  }
}

// A link in place of a data file that leads to no file is refused with a
// STOP naming the link and what is wrong with it; nothing is created at its
// target, and the link stays.
TEST_F(Startup, BrokenLinksRefusedAndNamed) {
  struct Case {
    const char* what;
    const char* target;
    const char* detail;
  };
  const Case cases[] = {
      {"dangling", "/nonexistent-skelmar/SCANDATA.DAT",
       "the link SCANDATA.DAT points to /nonexistent-skelmar/SCANDATA.DAT, which does not exist"},
      {"a loop", "SCANDATA.DAT",
       "the link SCANDATA.DAT leads round a loop of links: too many levels of links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    fs::remove("SCANDATA.DAT");
    ASSERT_EQ(::symlink(c.target, "SCANDATA.DAT"), 0);
    backend.keepHistory();
    const std::size_t mark = backend.history().size();
    backend.key(keys::Enter);
    EXPECT_EQ(Run(), SessionEnd::Failed);
    std::vector<std::string> boxes = Boxes(backend, mark);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], std::string("'PATH NOT FOUND in SCANDATA' ") + c.detail +
                            " Press Esc to quit program, Enter to continue");
    EXPECT_TRUE(fs::is_symlink("SCANDATA.DAT"));
    EXPECT_FALSE(fs::exists("SERLIST.DAT"));
  }
}

TEST_F(Startup, WithDebugMarkerNoFileIsCreated) {
  { std::ofstream("DEBUG") << ""; }
  backend.key(keys::CtrlEsc);
  Run();
  for (const char* f : {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT", "PRTCTL.DAT"})
    EXPECT_FALSE(fs::exists(f)) << f;
}

// The environment flags and the marker files, and what they switch.
TEST_F(Startup, EnvironmentAndMarkerFiles) {
  struct Case {
    const char* what;
    const char* marker;  // a file made in the directory, or nullptr
    const char* env;     // a variable set for the run, or nullptr
    int underWindows, underDesqview, allowGlyphs;
  };
  // clang-format off
  const Case cases[] = {
      {"plain terminal",            nullptr,  nullptr,           0, 0, 1},
      {"NOZUBM: no graphic glyphs", "NOZUBM", nullptr,           0, 0, 0},
      {"NOZUB",                     "NOZUB",  nullptr,           0, 0, 1},
      {"a desktop session",         nullptr,  "DISPLAY=:0",      1, 0, 0},
      {"inside tmux",               nullptr,  "TMUX=/tmp/x,1,0", 0, 1, 1},
  };
  // clang-format on
  struct SavedEnv {
    const char* name;
    std::optional<std::string> value;
  } saved[] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"TMUX", {}}, {"STY", {}}};
  for (auto& e : saved) {
    if (const char* v = std::getenv(e.name)) e.value = v;
    ::unsetenv(e.name);
  }
  for (const Case& c : cases) {
    Restart();
    for (const char* m : {"NOZUB", "NOZUBM"}) fs::remove(m);
    if (c.marker) std::ofstream(c.marker) << "";
    std::string env = c.env ? c.env : "";
    if (c.env)
      ::setenv(env.substr(0, env.find('=')).c_str(), env.substr(env.find('=') + 1).c_str(), 1);
    backend.key(keys::CtrlEsc);
    Run();
    if (c.env) ::unsetenv(env.substr(0, env.find('=')).c_str());
    EXPECT_EQ(UnderWindows, c.underWindows) << c.what;
    EXPECT_EQ(UnderOS2, 0) << c.what;
    EXPECT_EQ(UnderDesqview, c.underDesqview) << c.what;
    EXPECT_EQ(AllowGraphicGlyphs, c.allowGlyphs) << c.what;
    EXPECT_EQ(UseGraphicCursor, 0) << c.what;  // a terminal has no graphic mouse cursor
    EXPECT_EQ(GraphicGlyphs, 0) << c.what;
  }
  for (auto& e : saved)
    if (e.value) ::setenv(e.name, e.value->c_str(), 1);
}

TEST_F(Startup, StopBoxLayout) {
  screen::Vs().fill(screen::Cell{'.', 0x07});
  backend.key(keys::Enter);
  STOP("Minimum Memory = 123456");
  const auto& vs = backend.shown();  // as it was shown while waiting
  EXPECT_EQ(vs.at(10, 16).ch, 219);  // the box: 7 x 50 at row 10, column 16
  EXPECT_EQ(vs.at(16, 65).ch, 219);
  EXPECT_EQ(vs.at(10, 66).ch, '.');
  EXPECT_NE(vs.rowText(10).find("Program Stop"), std::string::npos);
  EXPECT_NE(vs.rowText(10).find(VersionText()), std::string::npos);
  EXPECT_EQ(vs.rowText(12).substr(17, 46), StopMessageLine("Minimum Memory = 123456"));
  EXPECT_EQ(Trim(StopMessageLine("Minimum Memory = 123456")),
            std::string(10, ' ') + "'Minimum Memory = 123456'");
  EXPECT_EQ(vs.at(12, 30).attr, 0x4F);
  // After Enter the screen beneath is back.
  EXPECT_EQ(screen::Vs().at(12, 30).ch, '.');
  // A restart at BAILOUT now is the box's doing (exit status 1); after
  // another key it is the user's.
  EXPECT_TRUE(StopBoxJustClosed());
  backend.key('a');
  screen::ReadKey();
  EXPECT_FALSE(StopBoxJustClosed());
  // No message, and a message too long for the box.
  EXPECT_NE(StopMessageLine("").find("'NO REASON GIVEN'"), std::string::npos);
  EXPECT_EQ(StopMessageLine(std::string(60, 'x')), "'" + std::string(45, 'x'));
}

// What the system said is wrapped over the box's free rows, so every word
// shows; the message and the keys line keep their rows while it fits.
TEST_F(Startup, StopBoxShowsTheDetailWhole) {
  struct Case {
    const char* detail;
    int messageRow, keysRow;
    std::vector<std::string> rows;  // rows below the message, trimmed
  };
  const std::string longWord(50, 'w');
  // clang-format off
  const Case cases[] = {
    {"the file is in use by another run of the program", 12, 15,
     {"the file is in use by another run of the", "program"}},
    {"the file or its directory cannot be written", 12, 14,
     {"the file or its directory cannot be written"}},
    {"SQLite said: database disk image is malformed while reading page 4711 of SCANDATA.DAT", 12, 15,
     {"SQLite said: database disk image is malformed", "while reading page 4711 of SCANDATA.DAT"}},
    {"one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
     "sixteen seventeen", 11, 15,
     {"one two three four five six seven eight nine", "ten eleven twelve thirteen fourteen fifteen",
      "sixteen seventeen"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    screen::ResetService();
    backend.key(keys::Enter);
    STOP("ACCESS DENIED in SCANDATA", c.detail);
    const auto& vs = backend.shown();
    auto inside = [&](int row) {
      std::string t = Trim(vs.rowText(row).substr(17, 46));
      return t.substr(std::min(t.size(), t.find_first_not_of(' ')));
    };
    EXPECT_EQ(inside(c.messageRow), "'ACCESS DENIED in SCANDATA'");
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(inside(c.messageRow + 1 + static_cast<int>(i)), c.rows[i]);
    EXPECT_NE(vs.rowText(c.keysRow).find("Press Esc to quit program, Enter to continue"),
              std::string::npos);
    EXPECT_EQ(vs.at(16, 40).ch, 220);  // the frame is whole
  }
  // A word longer than the line is broken; a detail beyond three lines ends in "...".
  EXPECT_EQ(StopDetailLines(longWord), (std::vector<std::string>{std::string(46, 'w'), "wwww"}));
  const std::vector<std::string> tooLong = StopDetailLines(std::string(200, 'x'));
  ASSERT_EQ(tooLong.size(), 3u);
  EXPECT_EQ(tooLong[2], std::string(43, 'x') + "...");
}

}  // namespace
}  // namespace skelmar::testing
