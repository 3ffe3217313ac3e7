// The report viewer's search on reports the program writes: the Name report of
// a list of 10 000, 100 000 and 1 000 000 entries (every line of it starts
// with a CR, the way the report writer starts its lines), against
// `grep -c -i` for the same text in the same file, the two alternated in every
// iteration so both see the same page cache.
//
//   Forward/N    a search from line 1 for the page number of the last page
//                (found only in the last page's footer)
//   Backward/N   a search from the last line for the page number of page 1
//                (found only in the first page's footer)
//
//   viewer_report_bench [--records=N] [benchmark options]
//
// --records=N (or SKELMAR_BENCH_RECORDS) measures that one size. The lists
// and reports are built once per run in a fresh directory under $TMPDIR (or
// /tmp), removed at the end. After the benchmarks the times, the ratios to
// grep and the time per MB are printed (goal: within 1.5 of grep, flat per MB).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "platform/host/clock.h"
#include "reports/batch_report.h"
#include "store/records.h"
#include "ui/globals.h"
#include "viewer/line_index.h"

namespace skelmar {
namespace {


// A Name report and the two texts searched for in it.
struct Report {
  std::string path;
  double megabytes = 0;
  std::uint64_t lines = 0;
  std::string lastPage, firstPage;                // the footers' texts ("Page 1234")
  std::uint64_t lastPageLine = 0, firstPageLine = 0;  // the lines that hold them
};
std::map<std::size_t, Report> gReports;

struct Figures {
  double viewer = 0, grep = 0;
};
std::map<std::string, Figures> gFigures;

// The shown text of the footer line nearest the start (first) or the end.
void FindFooter(viewer::ReportFile& file, const viewer::LineIndex& index, bool first,
                std::string* text, std::uint64_t* line) {
  const std::uint64_t n = index.Lines();
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t l = first ? k + 1 : n - k;
    std::string shown = file.Line(index, l);
    const std::size_t at = shown.find("Page ");
    if (at == std::string::npos) continue;
    shown.erase(shown.find_last_not_of(' ') + 1);
    *text = shown.substr(at);
    *line = l;
    return;
  }
  std::fprintf(stderr, "the report has no page footer\n");
  std::exit(1);
}

// A list of `entries` entries in a directory of its own, and its Name report
// written by the program's report code.
Report WriteNameReport(const std::string& base, std::size_t entries) {
  Report r;
  const std::string dir = base + "/list-" + std::to_string(entries);
  if (::mkdir(dir.c_str(), 0700) != 0 || ::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    std::exit(1);
  }
  for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Create();
  bench::BuildSerlist();
  std::mt19937 rng(1991);
  bench::BuildScandata(rng, entries);
  SCANDATA.Open();
  r.path = dir + "/name_report.txt";
  reports::BatchFailure failure;
  if (reports::RunReportToFile(reports::ReportId::Name, {}, r.path, -1, &failure) != 0) {
    std::fprintf(stderr, "report: %s: %s\n", failure.file.c_str(), failure.why.c_str());
    std::exit(1);
  }
  for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Close();
  if (::chdir(base.c_str()) != 0) std::perror(base.c_str());

  viewer::LineIndex index;
  viewer::ReportFile file;
  file.Open(r.path, index);
  r.lines = index.Lines();
  r.megabytes = static_cast<double>(index.Bytes()) / 1e6;
  FindFooter(file, index, false, &r.lastPage, &r.lastPageLine);
  FindFooter(file, index, true, &r.firstPage, &r.firstPageLine);
  std::printf("Name report of %zu entries: %.1f MB, %llu lines; searched for \"%s\" and \"%s\"\n",
              entries, r.megabytes, static_cast<unsigned long long>(r.lines), r.lastPage.c_str(),
              r.firstPage.c_str());
  return r;
}

// grep's count goes to a file: with its output on /dev/null, GNU grep stops at
// the first match, which is not the work of counting.
double Grep(const std::string& text, const std::string& path) {
  int status = 0;
  const std::string out = path + ".grep";
  const double secs = bench::SecondsOf(
      [&] { status = bench::RunProcess({"grep", "-c", "-i", text, path}, "", out); });
  if (status != 0) {
    std::fprintf(stderr, "grep -c -i did not find \"%s\" (status %d)\n", text.c_str(), status);
    std::exit(1);
  }
  return secs;
}

void BM_Search(benchmark::State& state, std::size_t entries, bool forward) {
  const Report& r = gReports.at(entries);
  viewer::LineIndex index;
  viewer::ReportFile file;
  file.Open(r.path, index);
  const std::string& text = forward ? r.lastPage : r.firstPage;
  const std::uint64_t want = forward ? r.lastPageLine : r.firstPageLine;
  const viewer::Needle needle = viewer::Needle::Of(text, false);
  const auto never = [](std::uint64_t) { return false; };
  bool wrong = false;
  const bench::Alternated t = bench::Alternate(
      state, [&] { return Grep(text, r.path); },
      [&] {
        viewer::SearchResult found;
        const double secs = bench::SecondsOf([&] {
          found = forward ? viewer::SearchForward(file, index, 1, needle, never)
                          : viewer::SearchBackward(file, index, index.Lines(), needle, never);
        });
        wrong |= found.line != want || found.column == 0;
        return secs;
      });
  if (wrong) state.SkipWithError("the search did not find the footer");
  state.counters["grep_ms"] = t.baselineMean() * 1e3;
  state.counters["ratio"] = t.ratio();
  state.counters["ms_per_MB"] = t.measuredMean() * 1e3 / r.megabytes;
  gFigures[(forward ? "forward  " : "backward ") + std::to_string(entries)] =
      Figures{t.measuredMean(), t.baselineMean()};
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  std::size_t records = 0;
  bench::StartRun(&argc, argv, &records);
  std::vector<std::size_t> sizes = {10000, 100000, 1000000};
  if (records > 0) sizes = {records};
  const bench::TempDir dir("skelmar-viewer-bench", true);
  TodayDate = host::DayNumber(2026, 12, 24);
  for (std::size_t n : sizes) gReports[n] = WriteNameReport(dir.path(), n);

  for (std::size_t n : sizes) {
    for (bool forward : {true, false}) {
      benchmark::RegisterBenchmark(
          ((forward ? "Forward/" : "Backward/") + std::to_string(n)).c_str(),
          [n, forward](benchmark::State& s) { BM_Search(s, n, forward); })
          ->Iterations(5)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nViewer search on the program's Name report against grep -c -i (same run):\n");
  for (std::size_t n : sizes) {
    for (const char* dirName : {"forward  ", "backward "}) {
      const auto it = gFigures.find(dirName + std::to_string(n));
      if (it == gFigures.end()) continue;
      const Report& r = gReports.at(n);
      std::printf("  %s %8zu entries %7.1f MB  %8.1f ms  grep %7.1f ms  ratio %.2f  %.2f ms/MB\n",
                  dirName, n, r.megabytes, it->second.viewer * 1e3, it->second.grep * 1e3,
                  it->second.viewer / it->second.grep, it->second.viewer * 1e3 / r.megabytes);
    }
  }
  return 0;
}
