// The random-input run: a seeded stream of keys, clicks and pauses through
// the headless back end over the whole program, started again each time it
// ends, on a frequency list of a few dozen entries. It fails on an unexpected
// failure that ended the program, on a hang (the program polling for input
// without end, counted in waits, never in wall-clock time), and on a record
// file that no longer passes SQLite's integrity check or was not closed in
// order. Run under `make test-asan` it also fails on any sanitizer report.
//
// In ctest it plays a few thousand events. `make monkey` plays many more:
//   SKELMAR_MONKEY_EVENTS  the number of events (default 3000)
//   SKELMAR_MONKEY_SEED    the seed (default a fixed one); a failure names it
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "frequencies/freq_fixture.h"
#include "platform/screen/keys.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

// Consecutive waits that neither take input nor let test time pass; beyond
// this the program is taken to be polling without end.
constexpr int kHangPolls = 200000;

struct Hang : std::runtime_error {
  Hang() : std::runtime_error("the program polled for input without end (a hang)") {}
};

// The headless back end, counting polls that make no progress.
class MonkeyBackend : public term::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  term::InputEvent Wait(int timeoutCs) override {
    term::InputEvent ev = HeadlessBackend::Wait(timeoutCs);
    if (ev.kind != term::InputEvent::Kind::Timeout || timeoutCs != 0)
      polls_ = 0;
    else if (++polls_ > kHangPolls)
      throw Hang();
    return ev;
  }

 private:
  int polls_ = 0;
};

long EnvNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// "ok" from PRAGMA integrity_check, or what it found.
std::string Integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The keys compare with SQLite's own memcmp, so the check also proves every index in order.
    sqlite3_stmt* st = nullptr;
    result.clear();
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        result += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      result = sqlite3_errmsg(db);
    sqlite3_finalize(st);
    if (sqlite3_prepare_v2(db, "SELECT v FROM meta WHERE k = 'clean'", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 1)
      result += " (not closed in order)";
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

class Monkey : public FreqFixture {
 protected:
  void SetUp() override {
    FreqFixture::SetUp();
    term::Install(&monkey);
    AddNumbered(40);
    SCANDATA.Close();
  }
  void TearDown() override {
    term::Install(&backend);
    FreqFixture::TearDown();
  }

  // One random event onto the script.
  void ScriptOne(std::mt19937& rng) {
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const std::string kText = "abcdefghijklmnopqrstuvwxyzAEIMNOSTWY0123456789 .-/,*";
    // clang-format off
    static const int kMoves[] = {
      keys::Up, keys::Down, keys::Left, keys::Right, keys::PgUp, keys::PgDn, keys::Home,
      keys::End, keys::Tab, keys::ShiftTab, keys::Enter, keys::Backspace, keys::Del, keys::Ins,
      keys::CtrlHome, keys::CtrlEnd, keys::CtrlLeft, keys::CtrlRight, keys::CtrlPgUp,
      keys::CtrlPgDn, keys::KeypadStar, keys::KeypadPlus, keys::KeypadMinus, keys::ShiftSpace,
    };
    static const int kCommands[] = {
      keys::Esc, keys::Enter, keys::CtrlEnter, keys::F(1), keys::F(2), keys::F(3), keys::F(4),
      keys::F(10), keys::ShiftF(1), keys::CtrlF(1), keys::Ctrl('A'), keys::Ctrl('T'),
      keys::Ctrl('U'), keys::Ctrl('V'), keys::Ctrl('Z'), keys::Alt('A'), keys::Alt('R'),
      keys::CtrlBackspace, keys::ShiftEsc, keys::ShiftEnter,
    };
    // The words of the browse's menu bar (row 1) and order bar (row 3).
    static const int kBarWords[][2] = {
      {1, 2}, {1, 7}, {1, 15}, {1, 23}, {1, 33}, {1, 75},
      {3, 8}, {3, 22}, {3, 37}, {3, 53}, {3, 67},
    };
    // clang-format on
    const int kind = pick(100);
    if (kind < 30) {
      monkey.key(static_cast<unsigned char>(
          kText[static_cast<std::size_t>(pick(static_cast<int>(kText.size())))]));
    } else if (kind < 58) {
      monkey.key(kMoves[pick(std::size(kMoves))]);
    } else if (kind < 72) {
      monkey.key(kCommands[pick(std::size(kCommands))]);
    } else if (kind < 86) {
      monkey.click(1 + pick(25), 1 + pick(80), pick(10) == 0);
    } else if (kind < 92) {
      const auto& w = kBarWords[pick(std::size(kBarWords))];
      monkey.click(w[0], w[1]);
    } else if (kind < 95) {
      term::MouseEvent ev;
      ev.kind = pick(2) ? term::MouseEvent::Kind::WheelUp : term::MouseEvent::Kind::WheelDown;
      ev.row = 1 + pick(25);
      ev.col = 1 + pick(80);
      monkey.mouse(ev);
    } else if (kind < 99) {
      monkey.pause(static_cast<std::uint32_t>(1 + pick(60)));
    } else {
      monkey.key(pick(4) == 0 ? keys::CtrlEsc : keys::Esc);  // now and then the way out
    }
  }

  MonkeyBackend monkey{&clock};
};

TEST_F(Monkey, RandomKeysAndClicksOverEveryScreen) {
  const long events = EnvNumber("SKELMAR_MONKEY_EVENTS", 3000);
  const unsigned seed = static_cast<unsigned>(EnvNumber("SKELMAR_MONKEY_SEED", 20261224));
  SCOPED_TRACE("SKELMAR_MONKEY_SEED=" + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr long kChunk = 250;  // events scripted at a time; the session goes on across them
  long scripted = 0;
  int sessions = 0;
  while (scripted < events) {
    while (monkey.scriptEmpty() && scripted < events) {
      for (long i = 0; i < kChunk && scripted < events; ++i, ++scripted) ScriptOne(rng);
    }
    const SessionEnd end = Run();
    ASSERT_LE(++sessions, events) << "sessions that end without taking input";
    SCOPED_TRACE("session " + std::to_string(sessions) + " after event " +
                 std::to_string(scripted));
    ASSERT_EQ(SessionFailure(), "");
    ASSERT_NE(end, SessionEnd::Terminated);
    for (const auto& entry : fs::directory_iterator(fs::current_path())) {
      if (entry.path().extension() != ".DAT") continue;
      ASSERT_EQ(Integrity(entry.path().string()), "ok") << entry.path().filename();
    }
    // A session that ended with events left goes on with them in a fresh
    // start; one that ran out of them gets the next ones.
    if (end == SessionEnd::ScriptEnded) monkey.clearScript();
    Restart();
    term::Install(&monkey);
  }
  EXPECT_GT(sessions, 0);
}

}  // namespace
}  // namespace skelmar::testing
