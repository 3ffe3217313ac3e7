// The check of the list (skelmar check) against plain SQLite finding the
// clashes and the duplicates, at 10^4, 10^5 and 10^6 entries.
//
//   check_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N check_bench
//
// N (default 1 000 000) is the largest size; each size up to it is built once,
// in a fresh directory under $TMPDIR (or /tmp) removed at the end, with the
// realistic entries of the other benchmarks spread over the whole range of
// frequencies (so that about 4 in 100 share a frequency), one entry in 20 in
// a bank, 1 in 100 of those on the channel of the one before (a clash), 1
// entry in 200 a copy of the name and frequency of the one before (a
// duplicate), and 1 in 10 000 with a code the service list lacks.
//
// Which one first alternating, the measured side runs the whole check as
// `skelmar check --format table` does: CheckList, then each entry of every
// finding read and its line of the table made. The baseline runs, on a
// connection of its own, the least that finds the clashes and the duplicates
// and steps through every row:
//   SELECT BANK, CHANNEL, count(*) FROM records WHERE BANK > 0
//     GROUP BY BANK, CHANNEL HAVING count(*) > 1
//   SELECT FREQ, NAME, count(*) FROM records WHERE FREQ <> 0
//     GROUP BY FREQ, NAME HAVING count(*) > 1
// Both read a file just opened (the system's cache warm).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "reports/list_check.h"
#include "store/records.h"

namespace skelmar {
namespace {

std::size_t g_records = 1000000;

void Die(const char* what) {
  std::fprintf(stderr, "%s: %s\n", what, files::Error().c_str());
  std::exit(1);
}

// The list of one size, in a directory of its own.
void BuildList(std::size_t records) {
  SCANDATA.Create();
  SERLIST.Create();
  if (files::ErrorCode() != 0) Die("create");
  for (const char* code : bench::kServices) {
    SERLIST.Clear();
    SER.SERV = code;
    SER.ABVR = code;
    SERLIST.Add();
  }
  SERLIST.Close();
  std::mt19937 rng(2027);
  std::uint32_t slot = 0;
  ScandataRecord previous{};
  SCANDATA.BeginBatch();
  for (std::size_t i = 0; i < records; ++i) {
    bench::FillScandata(rng, i);
    SCA.FREQ.setUnits(250000 + static_cast<std::int64_t>(rng() % 12750000));
    SCA.BANK = SCA.CHANNEL = 0;
    if (rng() % 20 == 0) {
      if (slot == 0 || rng() % 100 != 0) ++slot;  // else the channel before: a clash
      SCA.BANK = static_cast<std::uint8_t>(1 + (slot / 250) % 255);
      SCA.CHANNEL = static_cast<std::uint8_t>(1 + slot % 250);
    }
    if (i > 0 && rng() % 200 == 0) {
      SCA.NAME = previous.NAME;
      SCA.FREQ = previous.FREQ;
    }
    if (rng() % 10000 == 0) SCA.SERVABVR = "ZZZ";
    previous = SCA;
    SCANDATA.Add();
  }
  SCANDATA.EndBatch();
  SCANDATA.Close();
  if (files::ErrorCode() != 0) Die("build");
}

// The check as the verb makes it; returns its seconds, and the lines made.
double Measured(std::size_t* lines) {
  SCANDATA.Open();
  SERLIST.Open();
  if (files::ErrorCode() != 0) Die("open");
  const double secs = bench::SecondsOf([&] {
    reports::CheckResult result;
    if (!reports::CheckList({}, &result)) Die("check");
    std::string table;
    *lines = 0;
    for (const reports::Finding& f : result.findings) {
      table += reports::FindingTitle(f.kind);
      table += '\n';
      for (std::uint32_t recno : f.records) {
        SCANDATA.Get(recno);
        char numbers[48];
        std::snprintf(numbers, sizeof numbers, "  %9lld  %4u  %7u  ",
                      static_cast<long long>(SCA.FREQ.units()), SCA.BANK, SCA.CHANNEL);
        table.append(SCA.NAME.view()).append(numbers).append(SCA.SERVABVR.view()).push_back('\n');
        ++*lines;
      }
      if (table.size() > (1u << 20)) table.clear();  // as the output is spilled
    }
    benchmark::DoNotOptimize(table);
  });
  SCANDATA.Close();
  SERLIST.Close();
  return secs;
}

// The two plain queries; returns their seconds, and the rows stepped.
double Baseline(std::size_t* rows) {
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2("SCANDATA.DAT", &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(raw));
    std::exit(1);
  }
  bench::Db db(raw);
  return bench::SecondsOf([&] {
    *rows = 0;
    for (const char* sql :
         {"SELECT BANK, CHANNEL, count(*) FROM records WHERE BANK > 0 "
          "GROUP BY BANK, CHANNEL HAVING count(*) > 1",
          "SELECT FREQ, NAME, count(*) FROM records WHERE FREQ <> 0 "
          "GROUP BY FREQ, NAME HAVING count(*) > 1"}) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db.get(), sql, -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db.get()));
        std::exit(1);
      }
      bench::Stmt stmt(s);
      while (sqlite3_step(s) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(s, 2));
        ++*rows;
      }
    }
  });
}

void BM_CheckAgainstPlainQueries(benchmark::State& state) {
  const auto records = static_cast<std::size_t>(state.range(0));
  bench::TempDir dir("skelmar-check-bench", true);
  BuildList(records);
  std::size_t lines = 0, rows = 0;
  Measured(&lines);  // the system's cache warm for both
  const bench::Alternated t =
      bench::Alternate(state, [&] { return Baseline(&rows); }, [&] { return Measured(&lines); });
  state.counters["records"] = static_cast<double>(records);
  state.counters["plain_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["plain_rows"] = static_cast<double>(rows);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  skelmar::bench::StartRun(&argc, argv, &skelmar::g_records);
  for (std::size_t n = 10000; n <= skelmar::g_records; n *= 10)
    benchmark::RegisterBenchmark("BM_CheckAgainstPlainQueries", skelmar::BM_CheckAgainstPlainQueries)
        ->Arg(static_cast<std::int64_t>(n))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(n >= 1000000 ? 5 : 20);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
