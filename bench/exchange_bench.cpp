// Import and export of a native CSV list against the sqlite3 shell doing the
// same work, in the same run, the two sides alternated.
//
//   exchange_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N exchange_bench
//
// N defaults to 1 000 000. The list is written once as a native CSV file.
// Import: `skelmar import` (the verb itself: read, check, one transaction)
// into an empty directory vs the shell's `.import` of the same file into a
// plain table with the same five indexes. Export: `skelmar export` in the
// Name order vs the shell writing the same columns as CSV in name order.
// Each iteration runs the shell first, then the verb; the ratio is the sum of
// the verb's times over the sum of the shell's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

const char kColumns[] =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS";

double Seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs argv with standard input and output from and to files ("" leaves them).
bool RunProcess(std::vector<std::string> argv, const std::string& in, const std::string& out) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!in.empty()) {
      int fd = ::open(in.c_str(), O_RDONLY);
      if (fd < 0 || ::dup2(fd, 0) < 0) ::_exit(127);
    }
    if (!out.empty()) {
      int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
    }
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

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

void BM_ImportVsShell(benchmark::State& state) {
  const std::string list = g_root + "/list.csv", script = g_root + "/import.sql";
  const std::string shellDb = g_root + "/shell.db", ours = g_root + "/ours";
  WriteShellScript(script, list);
  double shellSecs = 0, oursSecs = 0;
  for (auto _ : state) {
    fs::remove(shellDb);
    auto t0 = std::chrono::steady_clock::now();
    if (!RunProcess({"sqlite3", shellDb}, script, ""))
      state.SkipWithError("sqlite3 .import failed");
    shellSecs += Seconds(t0);

    RemoveList(ours);
    fs::current_path(ours);
    t0 = std::chrono::steady_clock::now();
    int status = verbs::Import({list});
    double secs = Seconds(t0);
    fs::current_path(g_root);
    if (status != 0) state.SkipWithError("skelmar import failed");
    oursSecs += secs;
    state.SetIterationTime(secs);
  }
  g_importRatio = oursSecs / shellSecs;
  state.counters["shell_s"] = shellSecs / static_cast<double>(state.iterations());
  state.counters["ratio"] = g_importRatio;
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(g_records),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExportVsShell(benchmark::State& state) {
  const std::string shellDb = g_root + "/shell.db", ours = g_root + "/ours";
  const std::string query = std::string("SELECT ") + kColumns + " FROM t ORDER BY NAME";
  double shellSecs = 0, oursSecs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    if (!RunProcess({"sqlite3", "-csv", "-header", shellDb, query}, "", g_root + "/shell-out.csv"))
      state.SkipWithError("sqlite3 export failed");
    shellSecs += Seconds(t0);

    fs::current_path(ours);
    t0 = std::chrono::steady_clock::now();
    int status = verbs::Export({g_root + "/ours-out.csv"});
    double secs = Seconds(t0);
    fs::current_path(g_root);
    if (status != 0) state.SkipWithError("skelmar export failed");
    oursSecs += secs;
    state.SetIterationTime(secs);
  }
  g_exportRatio = oursSecs / shellSecs;
  state.counters["shell_s"] = shellSecs / static_cast<double>(state.iterations());
  state.counters["ratio"] = g_exportRatio;
  state.counters["rows/s"] = benchmark::Counter(static_cast<double>(g_records),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  if (const char* env = std::getenv("SKELMAR_BENCH_RECORDS"))
    g_records = std::strtoul(env, nullptr, 10);
  std::vector<char*> args = bench::TakeRecordsArg(argc, argv, g_records);
  if (g_records < 1000) g_records = 1000;
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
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
      "\n%zu rows: import %.2fx the sqlite3 shell's .import (goal 2), export %.2fx the "
      "shell's CSV output (goal 1.5)\n",
      g_records, g_importRatio, g_exportRatio);
  return 0;
}
