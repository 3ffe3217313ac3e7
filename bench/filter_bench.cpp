// The browses' filter (Ctrl-S) against plain SQLite, on a SCANDATA of N
// frequency entries.
//
//   filter_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N filter_bench
//
// N defaults to 1 000 000. The file is built once per run, in one batch, in a
// fresh directory under $TMPDIR (or /tmp), removed at the end. Printed after
// the benchmarks, within this run:
//   - applying a filter in the Name order (every record of the key read and
//     matched, the matching record numbers kept in key order) against a plain
//     query of the same record numbers, "SELECT recno ... WHERE ... ORDER BY"
//     the Name key with the filter written in SQL (LIKE, which ignores the
//     case of ASCII letters, on each text field and the remarks; a BETWEEN for
//     the frequency range), collected into a vector; the two sides alternate,
//     each first in every other round, each on a fresh connection. Three
//     filters: a text in every field, a text in the name alone, a frequency
//     range;
//   - the memory of the filter per matching entry, with its lookup built;
//   - one page (16 rows) of the filtered list, positioned on a row by its
//     record number and read as the browse reads it (the page's numbers
//     read ahead in one go), against one page of the whole list read along
//     the key; and the same page read record by record.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "frequencies/find_window.h"
#include "store/entry_match.h"
#include "store/records.h"

namespace skelmar {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t g_records = 1000000;
constexpr int kPageRows = 16;

using bench::PlainConnection;
using bench::SecondsSince;
using bench::Stmt;

// A filter and the same in SQL.
struct Case {
  const char* what;
  EntryMatch match;
  std::string where;
  double measured = 0, baseline = 0;
  std::size_t matched = 0;
};

std::string Like(const char* col, const char* text) {
  return std::string("r.\"") + col + "\" LIKE '%" + text + "%'";
}

std::vector<Case> MakeCases() {
  std::vector<Case> cases;
  {
    Case c{"text \"tac\" in every field", {}, {}};
    c.match.text = "tac";
    std::string w;
    for (const char* col :
         {"NAME", "SERVABVR", "CITY", "COUNTY", "STATE", "USER1", "USER2", "_memo"})
      w += (w.empty() ? "" : " OR ") + Like(col, "tac");
    c.where = "(" + w + ")";
    cases.push_back(c);
  }
  {
    Case c{"text \"spring\" in the name", {}, {}};
    c.match.text = "spring";
    c.match.field = MatchField::Name;
    c.where = Like("NAME", "spring");
    cases.push_back(c);
  }
  {
    Case c{"450-470 MHz", {}, {}};
    c.match.fromUnits = 4500000;
    c.match.toUnits = 4700000;
    c.where = "k.\"FREQ\" BETWEEN 4500000 AND 4700000";
    cases.push_back(c);
  }
  return cases;
}
std::vector<Case> g_cases = MakeCases();

double PlainQuery(const Case& c, std::vector<std::uint32_t>& out) {
  PlainConnection plain;
  Stmt s =
      plain.Prepare("SELECT r.recno FROM sortkeys k INDEXED BY \"BY_NAME\" CROSS JOIN records r "
                    "ON r.recno = k.recno WHERE k.\"NAME_KEY\" <> "
                    "x'202020202020202020202020202020202020202020202020202020202020' AND " +
                    c.where + " ORDER BY k.\"NAME_KEY\", k.recno");
  const auto t0 = Clock::now();
  std::vector<std::uint32_t>().swap(out);
  while (sqlite3_step(s.get()) == SQLITE_ROW)
    out.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(s.get(), 0)));
  return SecondsSince(t0);
}

double TimedFilter(const Case& c) {
  SCANDATA.Close();  // a fresh connection, as the plain side has
  SCANDATA.Open();
  ClearFilter();
  const auto t0 = Clock::now();
  ApplyFilter(c.match, 1);
  return SecondsSince(t0);
}

void BM_Filter(benchmark::State& state) {
  Case& c = g_cases[static_cast<std::size_t>(state.range(0))];
  std::vector<std::uint32_t> plainOut;
  PlainQuery(c, plainOut);  // warm the system's cache of the file
  const bench::Alternated t = bench::Alternate(
      state, [&] { return PlainQuery(c, plainOut); }, [&] { return TimedFilter(c); });
  c.measured = t.measuredMean();
  c.baseline = t.baselineMean();
  c.matched = FilterShown();
  if (plainOut.size() != c.matched) {
    std::fprintf(stderr, "%s: the filter found %zu, the query %zu\n", c.what, c.matched,
                 plainOut.size());
    std::exit(1);
  }
  state.counters["matched"] = static_cast<double>(c.matched);
  state.counters["ratio"] = t.ratio();
  state.SetLabel(c.what);
}

// --- A page of the filtered list and of the whole list ---

double g_pageFiltered = 0, g_pageWhole = 0, g_pageOneByOne = 0, g_bytesPerEntry = 0;
std::size_t g_memoryMatched = 0;

void BM_Pages(benchmark::State& state) {
  ClearFilter();
  ApplyFilter(g_cases[0].match, 1);
  KeyOrderList& list = *FilterFor(1);
  std::mt19937 rng(7);
  double filtered = 0, whole = 0, oneByOne = 0;
  unsigned round = 0;
  for (auto _ : state) {
    // Filtered: position on a row by its number, read the page by number.
    const std::size_t at = rng() % (list.Size() > kPageRows ? list.Size() - kPageRows : 1);
    const std::uint32_t first = list.At(at);
    // Read ahead in one go, and the same page record by record as before the
    // read-ahead: each first in every other round (the second finds the
    // records warm).
    auto readAhead = [&] {
      const auto t = Clock::now();
      const std::size_t i = *list.IndexOf(first);
      std::uint32_t page[kPageRows];
      std::size_t n = 0;
      for (std::size_t r = i; r < i + kPageRows && r < list.Size(); ++r) page[n++] = list.At(r);
      SCANDATA.ReadAhead(page, n);
      for (std::size_t r = 0; r < n; ++r) SCANDATA.Get(page[r]);
      filtered += SecondsSince(t);
      SCANDATA.ReadAhead(nullptr, 0);
    };
    auto byRecord = [&] {
      const auto t = Clock::now();
      const std::size_t i = *list.IndexOf(first);
      for (std::size_t r = i; r < i + kPageRows && r < list.Size(); ++r) SCANDATA.Get(list.At(r));
      oneByOne += SecondsSince(t);
    };
    if (++round % 2) {
      readAhead();
      byRecord();
    } else {
      byRecord();
      readAhead();
    }
    // Whole: position on the same record along the key, read on.
    SCANDATA.Get(first);
    const auto t0 = Clock::now();
    SCANDATA.Set(SCA.BY_NAME, SCA.BY_NAME, first);
    for (int r = 0; r < kPageRows && !SCANDATA.Eof(); ++r) SCANDATA.Next();
    whole += SecondsSince(t0);
  }
  g_pageFiltered = filtered / static_cast<double>(state.iterations());
  g_pageWhole = whole / static_cast<double>(state.iterations());
  g_pageOneByOne = oneByOne / static_cast<double>(state.iterations());
  g_memoryMatched = list.Live();
  g_bytesPerEntry = static_cast<double>(list.MemoryBytes()) / static_cast<double>(list.Live());
  ClearFilter();
}

void Ratio(const char* what, double measured, double baseline, const char* against) {
  bench::PrintRatio(what, measured, baseline, against, 40, 28);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records, 1000);
  const bench::TempDir dir("skelmar-filter", true);
  SCANDATA.Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  SCANDATA.Open();
  std::printf("SCANDATA: %zu entries built in %.1f s\n", g_records, secs);
  for (std::size_t i = 0; i < g_cases.size(); ++i)
    benchmark::RegisterBenchmark("BM_Filter", BM_Filter)
        ->Arg(static_cast<int>(i))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_records >= 1000000 ? 4 : 10);
  benchmark::RegisterBenchmark("BM_Pages", BM_Pages)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(2000);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nRatios (same run, %zu entries):\n", g_records);
  for (const Case& c : g_cases) {
    const std::string what = std::string(c.what) + " (" + std::to_string(c.matched) + ")";
    Ratio(what.c_str(), c.measured, c.baseline, "plain SELECT recno");
  }
  std::printf("  memory per matching entry: %.2f bytes (%zu entries, lookup built)\n",
              g_bytesPerEntry, g_memoryMatched);
  Ratio("one page of the filtered list", g_pageFiltered, g_pageWhole, "one page of the whole list");
  Ratio("  the same read record by record", g_pageOneByOne, g_pageWhole,
        "one page of the whole list");
  SCANDATA.Close();
  return 0;
}
