// The Name report of a large list to a file, against the sqlite3 shell writing
// the same columns (name, frequency, service description, state) in the same
// order to a file, in the same run, the two sides alternated.
//
//   name_report_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N name_report_bench
//
// N defaults to 1 000 000. The files are built once, in a fresh directory
// under $TMPDIR (or /tmp), removed at the end. The ratio of the report's time
// to the shell's is printed at the end (goal: within 1.5).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <random>
#include <string>

#include "bench_baseline.h"
#include "bench_data.h"
#include "platform/host/clock.h"
#include "reports/batch_report.h"
#include "store/records.h"
#include "ui/globals.h"

namespace skelmar {
namespace {

std::size_t g_records = 1000000;
double g_reportSeconds = 0, g_shellSeconds = 0;
long long g_reportBytes = 0, g_shellBytes = 0;


void BuildFiles(const std::string& dir) {
  for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Create();
  bench::BuildSerlist();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  std::printf("SCANDATA: %zu records built in %.1f s in %s\n", g_records, secs, dir.c_str());
  SERLIST.Close();
  DEFAULTS.Close();
}

long long FileSize(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// The report through the batch entry, the files open (opening not timed).
double RunReport() {
  SCANDATA.Open();
  SERLIST.Open();
  const double s = bench::SecondsOf([] {
    reports::BatchFailure failure;
    if (reports::RunReportToFile(reports::ReportId::Name, {}, "name_report.txt", -1, &failure) != 0)
      std::fprintf(stderr, "report: %s\n", failure.why.c_str());
  });
  SCANDATA.Close();
  SERLIST.Close();
  g_reportBytes = FileSize("name_report.txt");
  return s;
}

// The sqlite3 shell: the same four columns in name order, service
// descriptions joined from the service list, into a file.
double RunShell() {
  const char* sql =
      "ATTACH 'SERLIST.DAT' AS s;"
      "SELECT r.NAME, r.FREQ, l.SERV, r.STATE FROM main.sortkeys k CROSS JOIN main.records r"
      " ON r.recno = k.recno LEFT JOIN s.records l ON l.ABVR = r.SERVABVR COLLATE NOCASE"
      " WHERE k.NAME_KEY <> x'202020202020202020202020202020202020202020202020202020202020'"
      " ORDER BY k.NAME_KEY, k.recno;";
  int status = 0;
  const double s = bench::SecondsOf([&] {
    status = bench::RunProcess({"sqlite3", "-batch", "SCANDATA.DAT", sql}, "", "shell_output.txt");
  });
  if (status < 0)
    std::fprintf(stderr, "sqlite3 could not be started\n");
  else if (status != 0)
    std::fprintf(stderr, "sqlite3 failed\n");
  g_shellBytes = FileSize("shell_output.txt");
  return s;
}

// One iteration: the shell and the report (the baseline alternated with the
// measured side, each first in every other iteration).
void BM_NameReport(benchmark::State& state) {
  bench::Alternated t = bench::Alternate(state, RunShell, RunReport);
  g_shellSeconds = t.baselineMean();
  g_reportSeconds = t.measuredMean();
  state.counters["report_s"] = g_reportSeconds;
  bench::ShowShellRatio(state, t);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records);
  const bench::TempDir dir("skelmar-bench", true);
  BuildFiles(dir.path());
  TodayDate = host::DayNumber(2026, 12, 24);
  benchmark::RegisterBenchmark("NameReport/ReportVsSqlite3Shell", BM_NameReport)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\nName report of %zu entries to a file: %.0f ms (%lld bytes); sqlite3 shell, same "
      "columns and order: %.0f ms (%lld bytes); ratio %.2f\n",
      g_records, g_reportSeconds * 1e3, g_reportBytes, g_shellSeconds * 1e3, g_shellBytes,
      g_reportSeconds / g_shellSeconds);
  return 0;
}
