// Import and export of a native CSV list against the sqlite3 shell doing the
// same work, in the same run, the two sides alternated.
//
//   exchange_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N exchange_bench
//
// N defaults to 1 000 000. The list is written once as a native CSV file.
// Import: `skelmar import` (the program run beside this benchmark: read,
// check, one transaction) into an empty directory vs the shell's `.import` of
// the same file into a plain table with the same five indexes, in time and in
// peak memory (the most resident of each process). Export: `skelmar export` in the
// Name order vs the shell writing the same columns as CSV in name order.
// Each iteration runs the shell and the verb, which one first changing
// iteration by iteration; the ratio is the sum of the verb's times over the
// sum of the shell's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench_baseline.h"
#include "bench_data.h"
#include "exchange/formats.h"
#include "exchange/sink.h"
#include "shell/verbs.h"
#include "store/records.h"

namespace skelmar {
namespace {

namespace fs = std::filesystem;

std::size_t g_records = 1000000;
std::string g_root;  // the run's directory
double g_importRatio = 0, g_exportRatio = 0;
double g_importPeak = 0, g_shellPeak = 0;  // MiB

const char kColumns[] =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS";

// The list: realistic entries written as a native CSV file.
void WriteList(const std::string& path) {
  std::mt19937 rng(1991);
  exchange::FileSink out(path);
  exchange::WriteEntries(
      exchange::Format::Native,
      [&](const exchange::EntryVisitor& visit) {
        for (std::size_t i = 0; i < g_records; ++i) {
          bench::FillScandata(rng, i);
          SCA.MONITOR = SCA.MONITOR.blank() ? "" : "X";
          exchange::Entry e;
          e.rec = SCA;
          e.remarks = ScandataRecord::REMARKS;
          visit(e);
        }
        return true;
      },
      out);
  if (!out.Commit()) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), out.error().c_str());
    std::exit(1);
  }
}

// The shell's side: a plain table with the five keys' columns indexed.
void WriteShellScript(const std::string& path, const std::string& list) {
  std::ofstream s(path);
  s << "CREATE TABLE t(NAME TEXT, SERVABVR TEXT, FREQ NUMERIC, CITY TEXT, COUNTY TEXT, "
       "STATE TEXT, MONITOR TEXT, DATE TEXT, BANK INTEGER, CHANNEL INTEGER, USER1 TEXT, "
       "USER2 TEXT, REMARKS TEXT);\n"
       "CREATE INDEX by_name ON t(NAME);\n"
       "CREATE INDEX by_freq ON t(FREQ, NAME);\n"
       "CREATE INDEX by_state ON t(STATE, COUNTY, CITY, NAME);\n"
       "CREATE INDEX by_bank ON t(BANK, CHANNEL);\n"
       "CREATE INDEX by_service ON t(SERVABVR, NAME);\n"
       ".import --csv --skip 1 "
    << list << " t\n";
}

void RemoveList(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
}

// Times verb() run in dir, back in the run's directory after; a verb that
// fails ends the benchmark with `failed`.
template <class Verb>
double TimeVerbIn(const std::string& dir, benchmark::State& state, const char* failed,
                  Verb&& verb) {
  fs::current_path(dir);
  int status = 0;
  const double secs = bench::SecondsOf([&] { status = verb(); });
  fs::current_path(g_root);
  if (status != 0) state.SkipWithError(failed);
  return secs;
}

void ShowCounters(benchmark::State& state, const bench::Alternated& t) {
  bench::ShowShellRatio(state, t);
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(g_records),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

// The program beside this benchmark, which the import runs as, so that its
// peak memory is its own.
std::string Program() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "skelmar").string();
}

void BM_ImportVsShell(benchmark::State& state) {
  const std::string list = g_root + "/list.csv", script = g_root + "/import.sql";
  const std::string shellDb = g_root + "/shell.db", ours = g_root + "/ours";
  WriteShellScript(script, list);
  long shellPeak = 0, ourPeak = 0;  // KiB, the most of any iteration
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        fs::remove(shellDb);
        return bench::SecondsOf([&] {
          struct rusage used {};
          if (bench::RunProcess({"sqlite3", shellDb}, script, "", &used) != 0)
            state.SkipWithError("sqlite3 .import failed");
          shellPeak = std::max(shellPeak, used.ru_maxrss);
        });
      },
      [&] {
        RemoveList(ours);
        return bench::SecondsOf([&] {
          struct rusage used {};
          if (bench::RunProcess({Program(), "-C", ours, "import", list}, "", "/dev/null", &used) !=
              0)
            state.SkipWithError("skelmar import failed");
          ourPeak = std::max(ourPeak, used.ru_maxrss);
        });
      });
  g_importRatio = t.ratio();
  g_importPeak = ourPeak / 1024.0;
  g_shellPeak = shellPeak / 1024.0;
  ShowCounters(state, t);
  state.counters["peak_MiB"] = g_importPeak;
  state.counters["shell_peak_MiB"] = g_shellPeak;
}

void BM_ExportVsShell(benchmark::State& state) {
  const std::string shellDb = g_root + "/shell.db", ours = g_root + "/ours";
  const std::string query = std::string("SELECT ") + kColumns + " FROM t ORDER BY NAME";
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        return bench::SecondsOf([&] {
          if (bench::RunProcess({"sqlite3", "-csv", "-header", shellDb, query}, "",
                                g_root + "/shell-out.csv") != 0)
            state.SkipWithError("sqlite3 export failed");
        });
      },
      [&] {
        return TimeVerbIn(ours, state, "skelmar export failed",
                          [&] { return verbs::Export({g_root + "/ours-out.csv"}); });
      });
  g_exportRatio = t.ratio();
  ShowCounters(state, t);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records, 1000);
  const bench::TempDir dir("skelmar-exchange-bench", true);
  g_root = dir.path();
  WriteList(g_root + "/list.csv");
  // Import runs first: export reads what the last import stored.
  benchmark::RegisterBenchmark("Import/native_csv_vs_sqlite3_shell", BM_ImportVsShell)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("Export/native_csv_vs_sqlite3_shell", BM_ExportVsShell)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\n%zu rows: import %.2fx the sqlite3 shell's .import (goal 1.1), peak memory %.1f MiB "
      "(the shell %.1f MiB; goal 64), export %.2fx the shell's CSV output (goal 1.5)\n",
      g_records, g_importRatio, g_importPeak, g_shellPeak, g_exportRatio);
  return 0;
}
