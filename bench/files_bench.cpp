// The keyed-file service against plain SQLite, on a SCANDATA of realistic
// frequency records.
//
//   files_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N files_bench
//
// N defaults to 1 000 000. The files are built once per run, in one batch, in
// a fresh directory under $TMPDIR (or /tmp), which is removed at the end.
// After the benchmarks the ratios of reading a whole key by NEXT to one plain
// statement returning the same rows in the same order are printed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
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
#include "store/records.h"

namespace skelmar {
namespace {

using files::ErrorCode;

std::size_t g_records = 1000000;
std::vector<ScandataRecord> g_sample;  // records spread over the file
std::vector<std::uint32_t> g_sampleRecno;
std::vector<std::uint32_t> g_added;  // by the ADD benchmark, for DELETE
std::map<std::string, double> g_nextSeconds, g_plainSeconds;

KeyedFile* const kFiles[] = {&SCANDATA, &SERLIST, &INFILE, &DEFAULTS, &PRTCTL};
const char* const kKeyNames[] = {"BY_NAME", "BY_FREQ", "BY_STATE", "BY_BANK", "BY_SERVICE"};
const Key* const kKeys[] = {&SCA.BY_NAME, &SCA.BY_FREQ, &SCA.BY_STATE, &SCA.BY_BANK,
                            &SCA.BY_SERVICE};

void BuildFiles(const std::string& dir) {
  for (KeyedFile* f : kFiles) f->Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  struct stat st {};
  ::stat("SCANDATA.DAT", &st);
  std::printf("SCANDATA: %zu records built in %.1f s in %s; %.1f bytes per record\n", g_records,
              secs, dir.c_str(), static_cast<double>(st.st_size) / static_cast<double>(g_records));
  SCANDATA.Open();
  if (ErrorCode() != 0) {
    std::fprintf(stderr, "open: %s %s\n", files::Error().c_str(), files::ErrorDetail().c_str());
    std::exit(1);
  }
  for (int i = 0; i < 1000; ++i) {
    std::uint32_t r = static_cast<std::uint32_t>(1 + (rng() % g_records));
    SCANDATA.Get(r);
    g_sample.push_back(SCA);
    g_sampleRecno.push_back(r);
  }
}

void CloseFiles() {
  for (KeyedFile* f : kFiles) f->Close();
}

void EnsureOpen() {
  if (!SCANDATA.IsOpen()) SCANDATA.Open();
}

// --- Reading a whole key ---------------------------------------------------

void BM_NextWholeKey(benchmark::State& state, int key) {
  EnsureOpen();
  std::size_t rows = 0;
  double secs = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    rows = 0;
    SCANDATA.Set(*kKeys[key]);
    while (!SCANDATA.Eof()) {
      SCANDATA.Next();
      ++rows;
    }
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(SCA);
  }
  g_nextSeconds[kKeyNames[key]] = secs / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// The same rows in the same order from one plain statement on a connection of
// its own (the service's file is closed meanwhile: it holds the file).
void BM_PlainWholeKey(benchmark::State& state, int key) {
  EnsureOpen();
  std::string sql;
  for (const auto& p : SCANDATA.QueryPlans()) {
    if (p.sql.find(std::string("INDEXED BY \"") + kKeyNames[key] + "\"") != std::string::npos &&
        p.sql.find('?') == std::string::npos && p.sql.find("DESC") == std::string::npos &&
        p.sql.rfind("SELECT recno, ", 0) == 0 && p.sql.find("OFFSET") == std::string::npos) {
      sql = p.sql;
    }
  }
  SCANDATA.Close();
  sqlite3* db = nullptr;
  sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-8192", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  std::size_t rows = 0;
  double secs = 0;
  // Which columns are text, from the declared types.
  std::vector<bool> text;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    const char* t = sqlite3_column_decltype(s, c);
    text.push_back(t && std::strcmp(t, "TEXT") == 0);
  }
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    rows = 0;
    std::int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (std::size_t c = 0; c < text.size(); ++c) {
        int ci = static_cast<int>(c);
        if (text[c]) {
          benchmark::DoNotOptimize(sqlite3_column_text(s, ci));
          sum += sqlite3_column_bytes(s, ci);
        } else {
          sum += sqlite3_column_int64(s, ci);
        }
      }
      ++rows;
    }
    sqlite3_reset(s);
    secs += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  g_plainSeconds[kKeyNames[key]] = secs / static_cast<double>(state.iterations());
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}

// --- Short reads from the middle -------------------------------------------

void BM_SetAnd16Next(benchmark::State& state, int key) {
  EnsureOpen();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t at = i++ % g_sample.size();
    SCA = g_sample[at];
    SCANDATA.Set(*kKeys[key], *kKeys[key], g_sampleRecno[at]);
    for (int n = 0; n < 16 && !SCANDATA.Eof(); ++n) SCANDATA.Next();
    benchmark::DoNotOptimize(SCA);
  }
}

void BM_GetByRecordNumber(benchmark::State& state) {
  EnsureOpen();
  std::size_t i = 0;
  for (auto _ : state) {
    SCANDATA.Get(g_sampleRecno[i++ % g_sampleRecno.size()]);
    benchmark::DoNotOptimize(SCA);
  }
}

void BM_PositionInKey(benchmark::State& state) {  // POINTER(key), for the scroll bar
  EnsureOpen();
  std::size_t i = 0;
  for (auto _ : state) {
    SCANDATA.Get(g_sampleRecno[i++ % g_sampleRecno.size()]);
    benchmark::DoNotOptimize(SCANDATA.Pointer(SCA.BY_NAME));
  }
}

// --- Opening ---------------------------------------------------------------

void BM_OpenAllFive(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    for (KeyedFile* f : kFiles) f->Close();
    state.ResumeTiming();
    for (KeyedFile* f : kFiles) {
      f->Open();
      if (ErrorCode() != 0) state.SkipWithError(files::Error().c_str());
    }
  }
}

// After an unclean end OPEN also counts every key against the records.
void BM_OpenAfterUncleanEnd(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SCANDATA.Close();
    sqlite3* db = nullptr;
    sqlite3_open("SCANDATA.DAT", &db);
    sqlite3_exec(db, "UPDATE meta SET v = 0 WHERE k = 'clean'", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    state.ResumeTiming();
    SCANDATA.Open();
    if (ErrorCode() != 0) state.SkipWithError(files::Error().c_str());
  }
}

// --- Writes, each committed when it returns ----------------------------------

void BM_Add(benchmark::State& state) {
  EnsureOpen();
  std::mt19937 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    bench::FillScandata(rng, 0);
    state.ResumeTiming();
    SCANDATA.Add();
    g_added.push_back(SCANDATA.Pointer());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_Put(benchmark::State& state) {
  EnsureOpen();
  std::size_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SCANDATA.Get(g_sampleRecno[i++ % g_sampleRecno.size()]);
    SCA.CHANNEL = static_cast<std::uint8_t>(SCA.CHANNEL + 1);
    state.ResumeTiming();
    SCANDATA.Put();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_Delete(benchmark::State& state) {
  EnsureOpen();
  for (auto _ : state) {
    state.PauseTiming();
    if (g_added.empty()) {
      SCANDATA.Add();
      g_added.push_back(SCANDATA.Pointer());
    }
    SCANDATA.Get(g_added.back());
    g_added.pop_back();
    state.ResumeTiming();
    SCANDATA.Delete();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void Register() {
  for (int k = 0; k < 5; ++k) {
    std::string n = kKeyNames[k];
    benchmark::RegisterBenchmark(("WholeKey/NEXT/" + n).c_str(), BM_NextWholeKey, k)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WholeKey/Plain/" + n).c_str(), BM_PlainWholeKey, k)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
  }
  for (int k = 0; k < 5; ++k)
    benchmark::RegisterBenchmark((std::string("SetAnd16Next/") + kKeyNames[k]).c_str(),
                                 BM_SetAnd16Next, k)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("GetByRecordNumber", BM_GetByRecordNumber)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("PointerInKey/BY_NAME", BM_PositionInKey)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(50);
  benchmark::RegisterBenchmark("OpenAllFive", BM_OpenAllFive)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchmark::RegisterBenchmark("OpenAfterUncleanEnd", BM_OpenAfterUncleanEnd)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("Write/ADD", BM_Add)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(1000);
  benchmark::RegisterBenchmark("Write/PUT", BM_Put)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(1000);
  benchmark::RegisterBenchmark("Write/DELETE", BM_Delete)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(1000);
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
  const bench::TempDir dir("skelmar-bench", true);
  BuildFiles(dir.path());
  Register();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!g_nextSeconds.empty()) {
    std::printf("\nWhole key by NEXT vs one plain statement (same rows, same order):\n");
    for (const char* k : kKeyNames) {
      if (!g_nextSeconds.count(k) || !g_plainSeconds.count(k)) continue;
      std::printf("  %-10s  NEXT %8.1f ms  plain %8.1f ms  ratio %.2f\n", k, g_nextSeconds[k] * 1e3,
                  g_plainSeconds[k] * 1e3, g_nextSeconds[k] / g_plainSeconds[k]);
    }
  }
  CloseFiles();
  return 0;
}
