// Tagging against plain SQLite, on a SCANDATA of N frequency entries.
//
//   tag_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N tag_bench
//
// N defaults to 1 000 000. The file is built once per run, in one batch, in a
// fresh directory under $TMPDIR (or /tmp), which is removed at the end. The
// ratios printed after the benchmarks compare, within this run:
//   - tag all (Ctrl-A) with a plain index-only query of the record numbers
//     of the same key in key order, collected into a vector; the two sides
//     alternate, each first in every other round, each on a fresh connection;
//   - one untag and one tag (the tag list's find, delete and add, as the tag
//     commands make them) with every entry tagged, against the same with
//     none: the untags take early-tagged entries, the tags put them back at
//     the end; the two sides alternate round by round;
//   - the memory of the tag list per tag after tag all and the first lookup
//     (its own count and the heap's), and what is left after untag all, of
//     the heap and of the resident set (SQLite's page cache is given back
//     when a whole-key read ends);
//   - the tag column of one page with 100 000 tags, by the tag list's lookup
//     and by a search of the list from its first entry, with reading the
//     page's 16 entries;
//   - Change over 10 000 tagged entries, with a stand-in form that stores
//     each entry as it is, with 10 000 plain reads and rewrites of the same
//     records by record number, each committed as the service commits.
#include <benchmark/benchmark.h>
#include <malloc.h>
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

#include "bench_baseline.h"
#include "bench_data.h"
#include "frequencies/frequency_browses.h"
#include "frequencies/tagging.h"
#include "platform/host/clock.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/headless_backend.h"
#include "store/records.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"

namespace skelmar {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t g_records = 1000000;
constexpr std::size_t kPageTags = 100000;
constexpr std::size_t kChangeTags = 10000;
constexpr int kPageRows = 16;

// Seconds per iteration, by what was measured.
double g_tagAll = 0, g_tagAllAndPage = 0, g_plainRecnos = 0;
double g_toggleFull = 0, g_toggleEmpty = 0;
double g_bytesPerTag = 0, g_heapPerTag = 0, g_heapLeft = 0;
std::size_t g_tagged = 0;
double g_pageReads = 0, g_pageIndex = 0, g_pageLinear = 0;
double g_change = 0, g_plainChange = 0;

using bench::PlainConnection;
using bench::SecondsSince;
using bench::Stmt;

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

// The least work that gives what tag all gives: the record numbers of the
// Name order, read from its index alone, in a vector in key order.
constexpr const char* kPlainRecnosSql =
    "SELECT recno FROM sortkeys INDEXED BY \"BY_NAME\" WHERE \"NAME_KEY\" <> "
    "x'202020202020202020202020202020202020202020202020202020202020' ORDER BY \"NAME_KEY\", recno";

double PlainRecnos(std::vector<std::uint32_t>& out) {
  PlainConnection plain;
  Stmt s = plain.Prepare(kPlainRecnosSql);
  const auto t0 = Clock::now();
  std::vector<std::uint32_t>().swap(out);
  while (sqlite3_step(s.get()) == SQLITE_ROW)
    out.push_back(static_cast<std::uint32_t>(sqlite3_column_int64(s.get(), 0)));
  return SecondsSince(t0);
}

double TimedTagAll() {
  SCANDATA.Close();  // a fresh connection, as the plain side has
  SCANDATA.Open();
  const auto t0 = Clock::now();
  TAGALL(SCANDATA, SCA.BY_NAME);
  return SecondsSince(t0);
}

void BM_TagAllAgainstPlainRecnos(benchmark::State& state) {
  StartScreen();
  std::vector<std::uint32_t> plainOut;
  PlainRecnos(plainOut);  // warm the system's cache of the file
  double tagged = 0, plain = 0;
  int round = 0;
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      plain += PlainRecnos(plainOut);
      tagged += TimedTagAll();
    } else {
      tagged += TimedTagAll();
      plain += PlainRecnos(plainOut);
    }
  }
  const double n = static_cast<double>(state.iterations());
  g_tagAll = tagged / n;
  g_plainRecnos = plain / n;
  g_tagged = TagList.Records();
  state.counters["tags"] = static_cast<double>(TagList.Records());
  state.counters["plain_rows"] = static_cast<double>(plainOut.size());
  state.counters["same"] = TagList.InOrder() == plainOut ? 1 : 0;
  UntagAll();
}

// --- One untag and one tag ---

constexpr std::size_t kToggles = 1000;

// The untag of the tag commands: the record's entry found and deleted.
void Untag(std::uint32_t recno) {
  if (TagList.Find(recno)) TagList.Delete();
}
// The tag: the record not found, appended.
void TagOne(std::uint32_t recno) {
  if (!TagList.Find(recno)) {
    TagList.entry = recno;
    TagList.Add();
  }
}

// kToggles untags of the given records, then kToggles tags of them.
double Toggles(const std::uint32_t* recnos) {
  const auto t0 = Clock::now();
  for (std::size_t i = 0; i < kToggles; ++i) Untag(recnos[i]);
  for (std::size_t i = 0; i < kToggles; ++i) TagOne(recnos[i]);
  return SecondsSince(t0);
}

void BM_ToggleWithAllTaggedAgainstNone(benchmark::State& state) {
  StartScreen();
  TAGALL(SCANDATA, SCA.BY_NAME);
  const std::vector<std::uint32_t> byName = TagList.InOrder();
  TagList.Find(0);  // looked up once, as the page after tag all does
  RecordNumberList full;
  std::swap(full, TagList);  // every entry tagged
  RecordNumberList none;
  double onFull = 0, onNone = 0;
  std::size_t at = 0, round = 0;
  auto fullSide = [&] {
    std::swap(full, TagList);
    onFull += Toggles(&byName[at]);  // early-tagged entries, put back at the end
    std::swap(full, TagList);
  };
  auto noneSide = [&] {
    std::swap(none, TagList);
    // With none tagged the untags find nothing: the tags come first, then
    // the untags, so that each side makes kToggles of each.
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < kToggles; ++i) TagOne(byName[at + i]);
    for (std::size_t i = 0; i < kToggles; ++i) Untag(byName[at + i]);
    onNone += SecondsSince(t0);
    std::swap(none, TagList);
  };
  for (auto _ : state) {
    if (round++ % 2 == 0) {
      noneSide();
      fullSide();
    } else {
      fullSide();
      noneSide();
    }
    at += kToggles;
    if (at + kToggles > byName.size() / 2) at = 0;
  }
  const double ops = static_cast<double>(state.iterations()) * 2 * kToggles;
  g_toggleFull = onFull / ops;
  g_toggleEmpty = onNone / ops;
  state.counters["tags"] = static_cast<double>(full.Records());
  g_tagged = full.Records();
  UntagAll();
}

// --- Memory per tag ---

// Allocated from the heap, large blocks (which malloc maps apart) included.
std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// The resident set of the process (what the system counts for it), in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}
double g_residentLeft = 0;

void MeasureMemory() {
  StartScreen();
  UntagAll();
  SCANDATA.Close();  // as the program starts: SQLite's page cache empty
  SCANDATA.Open();
  const std::size_t before = HeapInUse();
  const double residentBefore = ResidentBytes();
  TAGALL(SCANDATA, SCA.BY_NAME);
  TagList.Find(0);  // looked up once, as the page's marks are: the lookup is built
  const double tags = static_cast<double>(TagList.Records());
  g_bytesPerTag = static_cast<double>(TagList.MemoryBytes()) / tags;
  g_heapPerTag = static_cast<double>(HeapInUse() - before) / tags;
  UntagAll();
  g_heapLeft = static_cast<double>(HeapInUse()) - static_cast<double>(before);
  g_residentLeft = ResidentBytes() - residentBefore;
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
    secs += SecondsSince(t0);
  }
  g_tagAllAndPage = secs / static_cast<double>(state.iterations());
  state.counters["marked"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
  UntagAll();
}

// --- The tag column of one page ---

// The mark as a search of the list from its first entry finds it.
std::string SearchedMark(files::KeyedFile& file, RecordNumberList& tags) {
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
    secs += SecondsSince(t0);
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
    secs += SecondsSince(t0);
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
    secs += SecondsSince(t0);
  }
  g_plainChange = secs / static_cast<double>(state.iterations());
}

void Register() {
  using benchmark::kMicrosecond;
  using benchmark::kMillisecond;
  benchmark::RegisterBenchmark("TagAllAgainstPlainRecnos", BM_TagAllAgainstPlainRecnos)
      ->Unit(kMillisecond)
      ->Iterations(4);
  benchmark::RegisterBenchmark("ToggleWithAllTaggedAgainstNone", BM_ToggleWithAllTaggedAgainstNone)
      ->Unit(kMillisecond)
      ->Iterations(200);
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
  bench::PrintRatio(what, measured, baseline, against, 44, 34);
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records, kPageTags + kPageRows);
  const bench::TempDir dir("skelmar-tag", true);
  BuildFile();
  Register();
  benchmark::RunSpecifiedBenchmarks();
  MeasureMemory();
  benchmark::Shutdown();
  std::printf("\nRatios (same run, %zu entries):\n", g_records);
  Ratio("tag all", g_tagAll, g_plainRecnos, "index-only record numbers");
  Ratio("tag all + marks of the first page", g_tagAllAndPage, g_plainRecnos,
        "index-only record numbers");
  if (g_toggleFull > 0 && g_toggleEmpty > 0)
    std::printf("  %-44s %10.1f ns  %-34s %10.1f ns  ratio %6.2f\n",
                ("one untag/tag, " + std::to_string(g_tagged) + " tags").c_str(),
                g_toggleFull * 1e9, "one untag/tag, none tagged", g_toggleEmpty * 1e9,
                g_toggleFull / g_toggleEmpty);
  std::printf(
      "  memory per tag after tag all: %.2f bytes (list), %.2f bytes (heap); "
      "heap left after untag all: %.0f bytes; resident set left: %.0f KiB\n",
      g_bytesPerTag, g_heapPerTag, g_heapLeft, g_residentLeft / 1024);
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
