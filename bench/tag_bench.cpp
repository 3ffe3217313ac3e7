// Tagging against plain SQLite, on a SCANDATA of N frequency entries.
//
//   tag_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N tag_bench
//
// N defaults to 1 000 000. The file is built once per run, in one batch, in a
// fresh directory under $TMPDIR (or /tmp), which is removed at the end. The
// ratios printed after the benchmarks compare, within this run:
//   - tag all (Ctrl-A) with one plain statement reading the same key's rows
//     in the same order;
//   - the tag column of one page with 100 000 tags (the page's entries
//     tagged last), by the tag list's index and by a search of the list from
//     its first entry, with reading the page's 16 entries;
//   - Change over 10 000 tagged entries, with a stand-in form that stores
//     each entry as it is, with 10 000 plain reads and rewrites of the same
//     records by record number, each committed as the service commits.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "frequencies/frequency_browses.h"
#include "frequencies/tagging.h"
#include "platform/host/clock.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/headless_backend.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "store/records.h"

namespace skelmar {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t g_records = 1000000;
constexpr std::size_t kPageTags = 100000;
constexpr std::size_t kChangeTags = 10000;
constexpr int kPageRows = 16;

// Seconds per iteration, by what was measured.
double g_tagAll = 0, g_tagAllAndPage = 0, g_plainScan = 0;
double g_pageReads = 0, g_pageIndex = 0, g_pageLinear = 0;
double g_change = 0, g_plainChange = 0;

double Seconds(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// --- Plain SQLite, each resource released by its owner ---
struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// A plain connection to SCANDATA.DAT with the service's settings. The service
// holds its file while it is open, so it is closed meanwhile and opened again
// when the connection goes.
class PlainConnection {
 public:
  PlainConnection() {
    SCANDATA.Close();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "open: %s\n", sqlite3_errmsg(db));
      std::exit(1);
    }
    db_.reset(db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
                 "PRAGMA synchronous=FULL; PRAGMA cache_size=-8192",
                 nullptr, nullptr, nullptr);
  }
  ~PlainConnection() {
    db_.reset();
    SCANDATA.Open();
  }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  Stmt Prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "prepare %s: %s\n", sql.c_str(), sqlite3_errmsg(db_.get()));
      std::exit(1);
    }
    return Stmt(s);
  }

 private:
  Db db_;
};

// Reads every column of the row the statement stands on, as the service
// reads a record into its buffer.
std::size_t ReadRow(sqlite3_stmt* s) {
  std::size_t bytes = 0;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    if (sqlite3_column_type(s, c) == SQLITE_TEXT) {
      const unsigned char* t = sqlite3_column_text(s, c);
      bytes += static_cast<std::size_t>(sqlite3_column_bytes(s, c)) + (t ? 1 : 0);
    } else {
      bytes += static_cast<std::size_t>(sqlite3_column_int64(s, c) & 1);
    }
  }
  return bytes;
}

// The statement the service steps for NEXT over a whole key from its start.
std::string WholeKeySql(const char* keyName) {
  for (const auto& p : SCANDATA.QueryPlans()) {
    if (p.sql.find(std::string("INDEXED BY \"") + keyName + "\"") != std::string::npos &&
        p.sql.find('?') == std::string::npos && p.sql.find("DESC") == std::string::npos &&
        p.sql.rfind("SELECT recno, ", 0) == 0 && p.sql.find("OFFSET") == std::string::npos)
      return p.sql;
  }
  std::fprintf(stderr, "no whole-key statement for %s\n", keyName);
  std::exit(1);
}

// --- The file and the headless screen ---

host::TestClock g_clock;
term::HeadlessBackend g_backend{&g_clock};

void BuildFile() {
  SCANDATA.Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  SCANDATA.Open();
  if (files::ErrorCode() != 0) {
    std::fprintf(stderr, "open: %s\n", files::Error().c_str());
    std::exit(1);
  }
  std::printf("SCANDATA: %zu entries built in %.1f s\n", g_records, secs);
}

void StartScreen() {
  host::InstallClock(&g_clock);
  term::Install(&g_backend);
  screen::ResetService();
  ResetGlobals();
  ResetMouseLayer();
  MOUSERESET();
}

// The record numbers of the first page of the Name order.
std::vector<std::uint32_t> FirstPage() {
  std::vector<std::uint32_t> page;
  SCANDATA.Clear(files::Fill::Lowest);
  SCANDATA.Set(SCA.BY_NAME);
  while (page.size() < kPageRows && !SCANDATA.Eof()) {
    SCANDATA.Next();
    page.push_back(SCANDATA.Pointer());
  }
  return page;
}

void Tag(const std::vector<std::uint32_t>& recnos) {
  UntagAll();
  for (std::uint32_t r : recnos) {
    TagList.entry = r;
    TagList.Add();
  }
}

// --- Tag all ---

void BM_PlainScanByName(benchmark::State& state) {
  const std::string sql = WholeKeySql("BY_NAME");
  PlainConnection plain;
  Stmt s = plain.Prepare(sql);
  std::size_t rows = 0, bytes = 0;
  while (sqlite3_step(s.get()) == SQLITE_ROW) bytes += ReadRow(s.get());  // warm the cache
  sqlite3_reset(s.get());
  double secs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    rows = 0;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
      bytes += ReadRow(s.get());
      ++rows;
    }
    sqlite3_reset(s.get());
    secs += Seconds(t0);
  }
  benchmark::DoNotOptimize(bytes);
  g_plainScan = secs / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
}

void BM_TagAll(benchmark::State& state) {
  StartScreen();
  TAGALL(SCANDATA, SCA.BY_NAME);  // warm the cache
  double secs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TAGALL(SCANDATA, SCA.BY_NAME);
    secs += Seconds(t0);
  }
  g_tagAll = secs / static_cast<double>(state.iterations());
  state.counters["tags"] = static_cast<double>(TagList.Records());
}

// Tag all and the marks of the page shown after it (the list is indexed
// for the first page).
void BM_TagAllAndFirstPage(benchmark::State& state) {
  StartScreen();
  const std::vector<std::uint32_t> page = FirstPage();
  double secs = 0;
  std::size_t marked = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TAGALL(SCANDATA, SCA.BY_NAME);
    for (std::uint32_t r : page) {
      SCANDATA.Get(r);
      marked += MTAGGED(SCANDATA, TagList)[0] == kCheckMark;
    }
    secs += Seconds(t0);
  }
  g_tagAllAndPage = secs / static_cast<double>(state.iterations());
  state.counters["marked"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
  UntagAll();
}

// --- The tag column of one page ---

// The mark as a search of the list from its first entry finds it.
std::string SearchedMark(files::KeyedFile& file, MemoryTable<std::uint32_t>& tags) {
  for (std::size_t i = 1; i <= tags.Records(); ++i) {
    tags.Get(i);
    if (tags.entry == file.Pointer()) return std::string(1, kCheckMark);
  }
  return " ";
}

// 100 000 tags, the page's 16 entries among the last.
std::vector<std::uint32_t> PageTags(const std::vector<std::uint32_t>& page) {
  std::vector<std::uint32_t> tags;
  std::vector<bool> onPage(g_records + 1);
  for (std::uint32_t r : page) onPage[r] = true;
  for (std::uint32_t r = 1; tags.size() < kPageTags - page.size() && r <= g_records; ++r)
    if (!onPage[r]) tags.push_back(r);
  tags.insert(tags.end(), page.begin(), page.end());
  return tags;
}

template <typename Mark>
void PageColumn(benchmark::State& state, double& out, Mark mark) {
  const std::vector<std::uint32_t> page = FirstPage();
  Tag(PageTags(page));
  for (std::uint32_t r : page) {  // in step before the page is shown
    SCANDATA.Get(r);
    MTAGGED(SCANDATA, TagList);
  }
  std::size_t marked = 0;
  double secs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (std::uint32_t r : page) {
      SCANDATA.Get(r);
      marked += mark();
    }
    secs += Seconds(t0);
  }
  out = secs / static_cast<double>(state.iterations());
  state.counters["marked"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
  state.counters["tags"] = static_cast<double>(TagList.Records());
  UntagAll();
}

void BM_PageReadsOnly(benchmark::State& state) {
  PageColumn(state, g_pageReads, [] { return 0; });
}
void BM_PageTagColumnIndexed(benchmark::State& state) {
  PageColumn(state, g_pageIndex, [] { return MTAGGED(SCANDATA, TagList)[0] == kCheckMark; });
}
void BM_PageTagColumnSearched(benchmark::State& state) {
  PageColumn(state, g_pageLinear, [] { return SearchedMark(SCANDATA, TagList)[0] == kCheckMark; });
}

// --- Change over 10 000 tagged entries ---

// 10 000 record numbers spread over the file.
std::vector<std::uint32_t> ChangeTags() {
  std::vector<std::uint32_t> tags;
  const std::size_t step = g_records / kChangeTags;
  for (std::size_t i = 0; i < kChangeTags; ++i)
    tags.push_back(static_cast<std::uint32_t>(1 + i * step));
  return tags;
}

// The stand-in for the form: stores the entry as it is.
void PutForm() {
  SCANDATA.Put();
  if (files::ErrorCode() == 0) FormAction = 0;
}

void BM_ChangeOverTags(benchmark::State& state) {
  StartScreen();
  SetFrequencyForm(PutForm);
  double secs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Tag(ChangeTags());
    OrderSwitched = 1;  // the browse keeps the tags, as after an order switch
    g_backend.clearScript();
    g_backend.key(keys::Enter);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    try {
      NAMELIST();
    } catch (const term::ScriptEnded&) {
      // The browse waits for the next key: the command is done.
    }
    secs += Seconds(t0);
  }
  SetFrequencyForm(nullptr);
  g_change = secs / static_cast<double>(state.iterations());
  state.counters["left_tagged"] = static_cast<double>(TagList.Records());
}

void BM_PlainChange(benchmark::State& state) {
  const std::vector<std::uint32_t> tags = ChangeTags();
  PlainConnection plain;
  Stmt get = plain.Prepare("SELECT * FROM records WHERE recno = ?1");
  // Every column rewritten with the value read, as PUT stores the buffer.
  std::string sql = "UPDATE records SET ";
  const int columns = sqlite3_column_count(get.get());
  for (int c = 1; c < columns; ++c)
    sql += std::string(c > 1 ? ", " : "") + "\"" + sqlite3_column_name(get.get(), c) + "\" = ?" +
           std::to_string(c + 1);
  Stmt put = plain.Prepare(sql + " WHERE recno = ?1");
  double secs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (std::uint32_t r : tags) {
      sqlite3_bind_int64(get.get(), 1, r);
      if (sqlite3_step(get.get()) == SQLITE_ROW) {
        sqlite3_bind_int64(put.get(), 1, r);
        for (int c = 1; c < columns; ++c)
          sqlite3_bind_value(put.get(), c + 1, sqlite3_column_value(get.get(), c));
        sqlite3_step(put.get());
        sqlite3_reset(put.get());
      }
      sqlite3_reset(get.get());
    }
    secs += Seconds(t0);
  }
  g_plainChange = secs / static_cast<double>(state.iterations());
}

void Register() {
  using benchmark::kMicrosecond;
  using benchmark::kMillisecond;
  benchmark::RegisterBenchmark("PlainScanByName", BM_PlainScanByName)
      ->Unit(kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("TagAll", BM_TagAll)->Unit(kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("TagAllAndFirstPage", BM_TagAllAndFirstPage)
      ->Unit(kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("PageReadsOnly", BM_PageReadsOnly)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("PageTagColumnIndexed", BM_PageTagColumnIndexed)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("PageTagColumnSearched", BM_PageTagColumnSearched)
      ->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("PlainChange10000", BM_PlainChange)
      ->Unit(kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("ChangeOver10000Tags", BM_ChangeOverTags)
      ->Unit(kMillisecond)
      ->Iterations(1);
}

void Ratio(const char* what, double measured, double baseline, const char* against) {
  if (measured <= 0 || baseline <= 0) return;
  std::printf("  %-44s %10.3f ms  %-34s %10.3f ms  ratio %6.2f\n", what, measured * 1e3, against,
              baseline * 1e3, measured / baseline);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  if (const char* env = std::getenv("SKELMAR_BENCH_RECORDS"))
    g_records = std::strtoul(env, nullptr, 10);
  std::vector<char*> args = bench::TakeRecordsArg(argc, argv, g_records);
  if (g_records < kPageTags + kPageRows) g_records = kPageTags + kPageRows;
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  const bench::TempDir dir("skelmar-tag", true);
  BuildFile();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nRatios (same run, %zu entries):\n", g_records);
  Ratio("tag all", g_tagAll, g_plainScan, "plain scan of BY_NAME");
  Ratio("tag all + marks of the first page", g_tagAllAndPage, g_plainScan, "plain scan of BY_NAME");
  Ratio("page with its tag column, 100 000 tags, indexed", g_pageIndex, g_pageReads,
        "reading the page's 16 entries");
  Ratio("page with its tag column, 100 000 tags, searched", g_pageLinear, g_pageReads,
        "reading the page's 16 entries");
  Ratio("Change over 10 000 tags (stand-in form)", g_change, g_plainChange,
        "10 000 plain reads + rewrites");
  if (g_pageIndex > 0 || g_pageLinear > 0)
    std::printf("  marks alone for one page: indexed %.4f ms, searched %.4f ms\n",
                (g_pageIndex - g_pageReads) * 1e3, (g_pageLinear - g_pageReads) * 1e3);
  SCANDATA.Close();
  return 0;
}
