// The browse engine's steps on SCANDATA by SCA.BY_NAME against plain SQLite.
//
//   browse_bench [--records=N] [benchmark options]
//
// Two files are built once per run, each through the service in one batch, in
// a fresh directory under $TMPDIR (or /tmp) that is removed at the end: a
// small one of 10 000 records and a large one of N (default 1 000 000). On
// each the engine builds a page (the first page, and the page around a record
// in the middle), pages down, scrolls one line and makes a locator jump; the
// baseline is one prepared indexed statement stepped 17 times over the same
// kind of rows (a page from the middle of the key), on the same file.
//
// Each step's record reads (NEXT, PREVIOUS, GET) and positionings (SET, SKIP)
// are counted through the engine's own counters and shown as the counters
// "reads" and "seeks". After the benchmarks the ratio of each step's time to
// the 17 plain reads of the same file is printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "ui/lists/engine.h"
#include "ui/lists/locator.h"
#include "ui/lists/reads.h"
#include "platform/host/clock.h"
#include "platform/screen/screen.h"
#include "platform/term/backend.h"
#include "ui/globals.h"
#include "store/records.h"

namespace skelmar {
namespace {

using browse::Browse;
using browse::BrowseConfig;
using browse::Column;
using browse::ReadCounts;
using browse::Reads;

// --- A back end that never waits: a timed wait ends at once, and the clock
// moves by the time waited, so the locator's pause costs nothing. ---
class BenchBackend : public term::Backend {
 public:
  explicit BenchBackend(host::TestClock& clock) : clock_(clock) {}
  void Present(const screen::VirtualScreen&) override {}
  term::InputEvent Wait(int timeoutCs) override {
    if (timeoutCs > 0) clock_.Advance(static_cast<std::uint32_t>(timeoutCs));
    return {};
  }

 private:
  host::TestClock& clock_;
};

// --- The browse: the name order, 16 rows ---

struct FreqEntry {
  std::uint8_t BANK = 0;
  std::uint8_t CHANNEL = 0;
  FixedString<30> NAME{};
  Decimal FREQ{};
  FixedString<2> STATE{};
  FixedString<5> SERVABVR{};
  std::uint32_t recno = 0;
};

std::uint8_t g_row = 1;
FixedString<30> g_jump{};

const screen::ScreenDef& NameScreen() {
  using namespace screen;
  // clang-format off
  static const ScreenDef def = Screen(0, 0).Hue(0x70).Items({
      Display(24, 49, 30, g_jump),
      Entry(24, 79),
      Entry(24, 79),
      Repeat(16).Step(1).Index(g_row).Items({
          Point(7, 3, 1, 77).Selected(0x0F),
      }),
  });
  // clang-format on
  return def;
}

BrowseConfig<FreqEntry> NameConfig() {
  BrowseConfig<FreqEntry> c;
  c.file = &SCANDATA;
  c.key = &ScandataRecord::BY_NAME;
  c.rows = 16;
  c.list = {7, 3, 16, 77};
  c.highlight = &g_row;
  // clang-format off
  c.columns = {
      {4,  "@n2",   [](FreqEntry& e) { return screen::Var(e.BANK); }},
      {11, "@n3",   [](FreqEntry& e) { return screen::Var(e.CHANNEL); }},
      {18, "@s30",  [](FreqEntry& e) { return screen::Var(e.NAME); }},
      {50, "@n9.4", [](FreqEntry& e) { return screen::Var(e.FREQ); }},
      {62, "@s2",   [](FreqEntry& e) { return screen::Var(e.STATE); }},
      {69, "@s5",   [](FreqEntry& e) { return screen::Var(e.SERVABVR); }},
  };
  // clang-format on
  c.makeEntry = [](FreqEntry& e) {
    e.BANK = SCA.BANK;
    e.CHANNEL = SCA.CHANNEL;
    e.NAME = SCA.NAME;
    e.FREQ = SCA.FREQ;
    e.STATE = SCA.STATE;
    e.SERVABVR = SCA.SERVABVR;
  };
  c.restoreKey = [](const FreqEntry& e) { SCA.NAME = e.NAME; };
  c.escStaysOpen = 1;
  c.locator = browse::LocatorConfig{screen::Var(SCA.NAME), {24, 49, 30, "", screen::Var(g_jump)}};
  return c;
}

// --- The files ---

struct Sample {
  ScandataRecord record;
  std::uint32_t recno;
};

struct DataSet {
  std::size_t records = 0;
  std::string dir;
  std::vector<Sample> samples;  // records from the middle half of the key
};

std::string g_root;
std::vector<DataSet> g_sets;
std::map<std::string, double> g_seconds;  // "<records>/<step>" -> seconds per step

void Enter(const DataSet& set) {
  SCANDATA.Close();
  if (::chdir(set.dir.c_str()) != 0) {
    std::perror("chdir");
    std::exit(1);
  }
}

void EnsureOpen(const DataSet& set) {
  char cwd[4096];
  if (!::getcwd(cwd, sizeof cwd) || set.dir != cwd) Enter(set);
  if (!SCANDATA.IsOpen()) SCANDATA.Open();
  if (files::ErrorCode() != 0) {
    std::fprintf(stderr, "open: %s\n", files::Error().c_str());
    std::exit(1);
  }
}

void Build(std::size_t records) {
  DataSet set;
  set.records = records;
  set.dir = g_root + "/" + std::to_string(records);
  std::filesystem::create_directory(set.dir);
  Enter(set);
  SCANDATA.Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, records);
  std::printf("SCANDATA: %zu records built in %.1f s\n", records, secs);
  // Samples from the middle half of the name order.
  SCANDATA.Open();
  SCANDATA.Set(ScandataRecord::BY_NAME, static_cast<std::uint32_t>(records / 4));
  for (std::size_t i = 0; i < 256 && !SCANDATA.Eof(); ++i) {
    SCANDATA.Next();
    set.samples.push_back({SCA, SCANDATA.Pointer()});
    SCANDATA.Skip(static_cast<int>(records / 2 / 256));
  }
  SCANDATA.Close();
  g_sets.push_back(set);
}

// --- Measuring ---

ReadCounts Delta(const ReadCounts& a, const ReadCounts& b) {
  ReadCounts d;
  d.next = b.next - a.next;
  d.previous = b.previous - a.previous;
  d.get = b.get - a.get;
  d.set = b.set - a.set;
  d.setValue = b.setValue - a.setValue;
  d.setAt = b.setAt - a.setAt;
  d.skip = b.skip - a.skip;
  d.position = b.position - a.position;
  return d;
}

void Count(benchmark::State& state, const ReadCounts& d) {
  state.counters["reads"] = static_cast<double>(d.records());
  state.counters["seeks"] = static_cast<double>(d.set + d.setValue + d.setAt + d.skip);
}

using Clock = std::chrono::steady_clock;

// Runs `step` once to count its reads, then times it; `reset` (untimed) puts
// the page back in the middle every `every` steps.
template <typename Step, typename Reset>
void Measure(benchmark::State& state, const std::string& name, Step step, Reset reset, int every) {
  reset();
  const ReadCounts before = Reads();
  step();
  Count(state, Delta(before, Reads()));
  double secs = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    if (n % every == 0) {
      state.PauseTiming();
      reset();
      state.ResumeTiming();
    }
    auto t0 = Clock::now();
    step();
    secs += std::chrono::duration<double>(Clock::now() - t0).count();
    ++n;
    benchmark::DoNotOptimize(SCA);
  }
  g_seconds[name] = secs / static_cast<double>(n);
}

struct Screen {
  host::TestClock clock;
  BenchBackend backend{clock};
  screen::Window window;
  Screen() {
    host::InstallClock(&clock);
    term::Install(&backend);
    screen::ResetService();
    window.Open(NameScreen());
  }
  ~Screen() {
    window.Close();
    term::Install(nullptr);
    host::InstallClock(nullptr);
  }
};

std::string Name(const DataSet& set, const char* step) {
  return std::to_string(set.records) + "/" + step;
}

void PageAroundSample(Browse<FreqEntry>& b, const Sample& s) {
  SCA = s.record;
  TargetRecord = s.recno;
  b.PageAround();
}

void BM_Browse(benchmark::State& state, std::size_t setIndex, const char* step) {
  const DataSet& set = g_sets[setIndex];
  EnsureOpen(set);
  Screen scr;
  Browse<FreqEntry> b(NameConfig());
  ClearAcceptStep();
  std::size_t at = 0;
  auto next = [&]() -> const Sample& { return set.samples[at++ % set.samples.size()]; };
  const std::string name = Name(set, step);
  const std::string s = step;
  if (s == "FirstPage") {
    Measure(
        state, name, [&] { b.FirstPage(); }, [] {}, 1 << 30);
  } else if (s == "PageAround") {
    Measure(
        state, name, [&] { PageAroundSample(b, next()); }, [] {}, 1 << 30);
  } else if (s == "PgDn") {
    Measure(
        state, name, [&] { b.NextPage(); }, [&] { PageAroundSample(b, next()); }, 64);
  } else if (s == "LineDown") {
    LastKey = keys::Down;
    Measure(
        state, name, [&] { b.LineForward(); }, [&] { PageAroundSample(b, next()); }, 256);
  } else if (s == "LocatorJump") {
    std::int32_t count = 0;
    Measure(
        state, name,
        [&] {
          // Type the first ten characters of a name in the middle: the first
          // ends the list field, the others are waiting; then the pause.
          const std::string text = next().record.NAME.str().substr(0, 10);
          LocatorReset = 1;
          browse::LOCATOR(count, b.config().locator->display, 3, SCANDATA, ScandataRecord::BY_NAME,
                          TargetRecord, b.config().locator->keyField);
          LocatorReset = 0;
          for (std::size_t i = 1; i < text.size(); ++i)
            screen::StuffKey(static_cast<unsigned char>(text[i]));
          LastKey = static_cast<unsigned char>(text[0]);
          if (browse::LOCATOR(count, b.config().locator->display, 3, SCANDATA,
                              ScandataRecord::BY_NAME, TargetRecord,
                              b.config().locator->keyField) == 1) {
            b.table().Free();
            b.ForwardFill();
          }
        },
        [] {}, 1 << 30);
  }
}

// 17 reads of a page from the middle of the key by one prepared statement on a
// connection of its own (the service holds its file, so it is closed
// meanwhile): the rows the engine reads for a page, without the engine.
void BM_Plain17(benchmark::State& state, std::size_t setIndex) {
  const DataSet& set = g_sets[setIndex];
  Enter(set);
  sqlite3* db = nullptr;
  sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-16384", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  const char* sql =
      "SELECT r.* FROM sortkeys k INDEXED BY \"BY_NAME\" CROSS JOIN records r ON r.recno = "
      "k.recno WHERE (k.\"NAME_KEY\" <> x'"
      "202020202020202020202020202020202020202020202020202020202020') AND k.\"NAME_KEY\" >= ?1 "
      "ORDER BY k.\"NAME_KEY\", k.recno";
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  const int columns = sqlite3_column_count(s);
  std::vector<bool> text;
  for (int c = 0; c < columns; ++c) {
    const char* t = sqlite3_column_decltype(s, c);
    text.push_back(t && (std::strcmp(t, "TEXT") == 0 || std::strcmp(t, "BLOB") == 0));
  }
  std::size_t at = 0;
  double secs = 0;
  std::int64_t n = 0;
  char buffer[512];
  for (auto _ : state) {
    // The name's sort bytes: its 30 bytes with a-z as A-Z.
    std::string key(set.samples[at++ % set.samples.size()].record.NAME.view());
    key.resize(30, ' ');
    for (char& c : key) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    auto t0 = Clock::now();
    sqlite3_bind_blob(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    for (int row = 0; row < 17 && sqlite3_step(s) == SQLITE_ROW; ++row) {
      std::size_t off = 0;
      for (int c = 0; c < columns; ++c) {
        if (text[static_cast<std::size_t>(c)]) {
          const unsigned char* v = sqlite3_column_text(s, c);
          const std::size_t len = static_cast<std::size_t>(sqlite3_column_bytes(s, c));
          const std::size_t take = std::min(len, sizeof buffer - off);
          if (v) std::memcpy(buffer + off, v, take);
          off += take;
        } else {
          const std::int64_t v = sqlite3_column_int64(s, c);
          if (off + sizeof v <= sizeof buffer) std::memcpy(buffer + off, &v, sizeof v);
          off += sizeof v;
        }
      }
      benchmark::DoNotOptimize(buffer);
    }
    sqlite3_reset(s);
    secs += std::chrono::duration<double>(Clock::now() - t0).count();
    ++n;
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.counters["reads"] = 17;
  g_seconds[Name(set, "Plain17")] = secs / static_cast<double>(n);
}

const char* const kSteps[] = {"FirstPage", "PageAround", "PgDn", "LineDown", "LocatorJump"};

void Register() {
  for (std::size_t i = 0; i < g_sets.size(); ++i) {
    const std::string prefix = std::to_string(g_sets[i].records);
    benchmark::RegisterBenchmark((prefix + "/Plain17").c_str(), BM_Plain17, i)
        ->Unit(benchmark::kMicrosecond);
    for (const char* step : kSteps)
      benchmark::RegisterBenchmark((prefix + "/" + step).c_str(), BM_Browse, i, step)
          ->Unit(benchmark::kMicrosecond);
  }
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  std::size_t large = 1000000;
  std::vector<char*> args = bench::TakeRecordsArg(argc, argv, large);
  if (large < 10000) large = 10000;
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());

  const bench::TempDir root("skelmar-bench", false);
  g_root = root.path();
  Build(10000);
  if (large != 10000) Build(large);

  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nEach step against 17 plain reads of a page on the same file (time ratio):\n");
  for (const DataSet& set : g_sets) {
    const auto plain = g_seconds.find(Name(set, "Plain17"));
    if (plain == g_seconds.end()) continue;
    std::printf("  %zu records (17 plain reads: %.1f us)\n", set.records, plain->second * 1e6);
    for (const char* step : kSteps) {
      const auto it = g_seconds.find(Name(set, step));
      if (it == g_seconds.end()) continue;
      std::printf("    %-12s %8.1f us   ratio %.2f\n", step, it->second * 1e6,
                  it->second / plain->second);
    }
  }

  SCANDATA.Close();
  return 0;
}
