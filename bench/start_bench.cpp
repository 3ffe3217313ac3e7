// The start of the program after it was killed (kill -9), against plain
// SQLite counting the table and its five indexes.
//
//   start_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N start_bench
//
// N defaults to 1 000 000. The five files are built once, in a fresh
// directory under $TMPDIR (or /tmp) that is removed at the end, SCANDATA with
// N realistic records in one batch. Before each iteration a child process
// opens SCANDATA, adds a record and kills itself with SIGKILL, leaving the
// file as a killed run leaves it (no clean-shutdown mark, its log not yet
// written back). Then, which one first alternating, the measured side runs
// the whole program (the real start-up, G_OPENFILES and the name browse)
// until it first waits for a key, that is until its first screen is shown,
// and the baseline runs on a connection of its own
//   SELECT count(*) FROM records
//   SELECT count(*) FROM sortkeys
//   SELECT count(*) FROM sortkeys INDEXED BY <key> WHERE <the key's condition>
// for each of the five keys: the least reading that touches every page of
// the tables and of each key. The start after a clean end is measured too.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/backend.h"
#include "shell/skelmar.h"
#include "store/records.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"

namespace skelmar {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t g_records = 1000000;

// Shows nothing; the first wait for a key is the first screen: its time is
// kept, and Ctrl-Esc leaves the program.
class FirstScreenBackend : public term::Backend {
 public:
  void Present(const screen::VirtualScreen&) override {}
  term::InputEvent Wait(int) override {
    if (!shown_) {
      shown_ = true;
      at_ = Clock::now();
    }
    term::InputEvent e;
    e.kind = term::InputEvent::Kind::Key;
    e.key = keys::CtrlEsc;
    return e;
  }
  void Reset() { shown_ = false; }
  bool shown() const { return shown_; }
  Clock::time_point at() const { return at_; }

 private:
  bool shown_ = false;
  Clock::time_point at_{};
};

FirstScreenBackend g_backend;

// Seconds from the start of the program to its first screen.
double StartToFirstScreen(benchmark::State& state) {
  ResetGlobals();
  ResetMouseLayer();
  screen::ResetService();
  g_backend.Reset();
  const Clock::time_point t0 = Clock::now();
  const SessionEnd end = RunSession();
  if (!g_backend.shown() || end != SessionEnd::Normal) {
    state.SkipWithError("the program did not reach its first screen");
    return 0;
  }
  return std::chrono::duration<double>(g_backend.at() - t0).count();
}

// A run killed while it held SCANDATA, just after a write.
void KilledRun() {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    SCANDATA.Open();
    SCANDATA.Clear();
    SCA.NAME = "Killed run";
    SCANDATA.Add();
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The baseline: the table and each key counted on a connection of its own.
double PlainCounts(benchmark::State& state) {
  const Clock::time_point t0 = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr);
  std::vector<std::string> counts = {"SELECT count(*) FROM records",
                                     "SELECT count(*) FROM sortkeys"};
  {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, tbl_name, sql FROM sqlite_schema WHERE type = 'index' AND "
                       "sql IS NOT NULL",
                       -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      const std::string table = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      const std::string sql = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
      counts.push_back("SELECT count(*) FROM " + table + " INDEXED BY \"" + name + "\"" +
                       sql.substr(sql.find(" WHERE ")));
    }
    sqlite3_finalize(s);
  }
  std::int64_t sum = 0;
  for (const std::string& sql : counts) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK ||
        sqlite3_step(s) != SQLITE_ROW)
      state.SkipWithError(sqlite3_errmsg(db));
    sum += sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  benchmark::DoNotOptimize(sum);
  if (counts.size() != 7) state.SkipWithError("SCANDATA has not five keys");
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_FirstScreenAfterKill(benchmark::State& state) {
  bench::Alternated t;
  bool baselineFirst = true;
  for (auto _ : state) {
    KilledRun();
    double secs = 0;
    if (baselineFirst) {
      t.baseline += PlainCounts(state);
      secs = StartToFirstScreen(state);
    } else {
      secs = StartToFirstScreen(state);
      t.baseline += PlainCounts(state);
    }
    baselineFirst = !baselineFirst;
    t.measured += secs;
    state.SetIterationTime(secs);
  }
  t.iterations = static_cast<double>(state.iterations());
  state.counters["counts_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

void BM_FirstScreenAfterCleanEnd(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(StartToFirstScreen(state));
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records, 1000);
  const bench::TempDir dir("skelmar-bench", true);
  for (files::KeyedFile* f : kRecordFiles) f->Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  for (files::KeyedFile* f : kRecordFiles) f->Close();
  std::printf("SCANDATA: %zu records built in %.1f s\n", g_records, secs);
  term::Install(&g_backend);
  benchmark::RegisterBenchmark("FirstScreen/AfterKill", BM_FirstScreenAfterKill)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(6);
  benchmark::RegisterBenchmark("FirstScreen/AfterCleanEnd", BM_FirstScreenAfterCleanEnd)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(6);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  term::Install(nullptr);
  return 0;
}
