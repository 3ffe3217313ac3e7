// The keyed-file service against plain SQLite, on a SCANDATA of realistic
// frequency records.
//
//   files_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N files_bench
//
// N defaults to 1 000 000. The files are built once per run, in one batch, in
// a fresh directory under $TMPDIR (or /tmp), which is removed at the end.
// After the benchmarks the ratios are printed: reading a whole key by NEXT to
// one plain statement returning the same rows in the same order, and ADD, PUT
// and DELETE to plain SQLite statements on a copy of the file with the same
// settings.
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
std::map<std::string, double> g_nextSeconds, g_plainSeconds;

const char* const kKeyNames[] = {"BY_NAME", "BY_FREQ", "BY_STATE", "BY_BANK", "BY_SERVICE"};
const Key* const kKeys[] = {&SCA.BY_NAME, &SCA.BY_FREQ, &SCA.BY_STATE, &SCA.BY_BANK,
                            &SCA.BY_SERVICE};

void BuildFiles(const std::string& dir) {
  for (KeyedFile* f : kRecordFiles) f->Create();
  std::mt19937 rng(1991);
  const double secs = bench::BuildScandata(rng, g_records);
  struct stat st {};
  ::stat("SCANDATA.DAT", &st);
  std::printf("SCANDATA: %zu records built in %.1f s in %s; %.1f bytes per record\n", g_records,
              secs, dir.c_str(), static_cast<double>(st.st_size) / static_cast<double>(g_records));
  // The baseline of the writes: the same file, written without the service.
  std::filesystem::copy_file("SCANDATA.DAT", "PLAIN.DAT");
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
  for (KeyedFile* f : kRecordFiles) f->Close();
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
        p.sql.rfind("SELECT r.recno, ", 0) == 0 && p.sql.find("OFFSET") == std::string::npos) {
      sql = p.sql;
    }
  }
  SCANDATA.Close();
  sqlite3* db = nullptr;
  sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA cache_size=-16384", nullptr, nullptr,
               nullptr);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_close(db);
    return;
  }
  std::size_t rows = 0;
  double secs = 0;
  // Which columns are text or bytes, from the declared types.
  std::vector<bool> text;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    const char* t = sqlite3_column_decltype(s, c);
    text.push_back(t && (std::strcmp(t, "TEXT") == 0 || std::strcmp(t, "BLOB") == 0));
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
    for (KeyedFile* f : kRecordFiles) f->Close();
    state.ResumeTiming();
    for (KeyedFile* f : kRecordFiles) {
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

// --- Writes against plain SQLite ----------------------------------------------
//
// The baseline: a copy of SCANDATA.DAT (the same table, keys and size) on a
// connection of its own with the service's settings (WAL, synchronous=FULL,
// exclusive locking, one transaction a write), written by plain prepared
// statements: the least work that stores the same rows. Rounds of writes
// alternate which side goes first, so a cold cache favours neither.

class PlainFile {
 public:
  explicit PlainFile(const char* name) {
    sqlite3_open_v2(name, &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db_,
                 "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL; "
                 "PRAGMA synchronous=FULL; PRAGMA cache_size=-16384",
                 nullptr, nullptr, nullptr);
    std::string cols =
        "NAME, SERVABVR, FREQ, CITY, COUNTY, STATE, MONITOR, DATE, BANK, CHANNEL, "
        "USER1, USER2, _memo";
    Prepare(&insert_, "INSERT INTO records(" + cols +
                          ") VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    Prepare(&update_,
            "UPDATE records SET NAME = ?1, SERVABVR = ?2, FREQ = ?3, CITY = ?4, COUNTY = ?5, "
            "STATE = ?6, MONITOR = ?7, DATE = ?8, BANK = ?9, CHANNEL = ?10, USER1 = ?11, "
            "USER2 = ?12, _memo = ?13 WHERE recno = ?14");
    // The columns the keys compare, beside the records.
    Prepare(&insertKeys_,
            "INSERT INTO sortkeys(recno, NAME_KEY, SERVABVR_KEY, FREQ, CITY_KEY, COUNTY_KEY, "
            "STATE_KEY, BANK, CHANNEL) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // A PUT here changes the channel alone, so the least work sets that
    // column of sortkeys alone (the service, too, sets only what changed).
    Prepare(&updateKeys_, "UPDATE sortkeys SET CHANNEL = ?9 WHERE recno = ?1");
    Prepare(&delete_, "DELETE FROM records WHERE recno = ?1");
  }
  ~PlainFile() {
    for (sqlite3_stmt* s : {insert_, update_, delete_, insertKeys_, updateKeys_})
      sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  std::int64_t Add(const ScandataRecord& r, const std::string& memo) {
    Begin();
    Bind(insert_, r, memo);
    Step(insert_);
    const std::int64_t recno = sqlite3_last_insert_rowid(db_);
    BindKeys(insertKeys_, recno, r);
    Step(insertKeys_);
    Commit();
    return recno;
  }
  void Put(std::int64_t recno, const ScandataRecord& r, const std::string& memo) {
    Begin();
    Bind(update_, r, memo);
    sqlite3_bind_int64(update_, 14, recno);
    Step(update_);
    BindKeys(updateKeys_, recno, r);
    Step(updateKeys_);
    Commit();
  }
  void Delete(std::int64_t recno) {
    Begin();
    sqlite3_bind_int64(delete_, 1, recno);
    Step(delete_);
    Commit();
  }

 private:
  void Prepare(sqlite3_stmt** s, const std::string& sql) {
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) !=
        SQLITE_OK) {
      std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db_));
      std::exit(1);
    }
  }
  void Begin() { sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
  void Commit() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
  void Step(sqlite3_stmt* s) {
    if (sqlite3_step(s) != SQLITE_DONE) std::fprintf(stderr, "plain: %s\n", sqlite3_errmsg(db_));
    sqlite3_reset(s);
  }
  template <int N>
  static void Text(sqlite3_stmt* s, int i, const FixedString<N>& f) {
    std::string_view v = f.view();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
  }
  // The sort column of a field: its bytes over the full width, a-z as A-Z.
  template <int N>
  static void Sort(sqlite3_stmt* s, int i, const FixedString<N>& f) {
    char bytes[N];
    std::string_view v = f.view();
    for (int k = 0; k < N; ++k) {
      const char c = static_cast<std::size_t>(k) < v.size() ? v[static_cast<std::size_t>(k)] : ' ';
      bytes[k] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    sqlite3_bind_blob(s, i, bytes, N, SQLITE_TRANSIENT);
  }
  static void Bind(sqlite3_stmt* s, const ScandataRecord& r, const std::string& memo) {
    Text(s, 1, r.NAME);
    Text(s, 2, r.SERVABVR);
    sqlite3_bind_int64(s, 3, r.FREQ.units());
    Text(s, 4, r.CITY);
    Text(s, 5, r.COUNTY);
    Text(s, 6, r.STATE);
    Text(s, 7, r.MONITOR);
    Text(s, 8, r.DATE);
    sqlite3_bind_int(s, 9, r.BANK);
    sqlite3_bind_int(s, 10, r.CHANNEL);
    Text(s, 11, r.USER1);
    Text(s, 12, r.USER2);
    sqlite3_bind_text(s, 13, memo.data(), static_cast<int>(memo.size()), SQLITE_STATIC);
  }
  static void BindKeys(sqlite3_stmt* s, std::int64_t recno, const ScandataRecord& r) {
    sqlite3_bind_int64(s, 1, recno);
    Sort(s, 2, r.NAME);
    Sort(s, 3, r.SERVABVR);
    sqlite3_bind_int64(s, 4, r.FREQ.units());
    Sort(s, 5, r.CITY);
    Sort(s, 6, r.COUNTY);
    Sort(s, 7, r.STATE);
    sqlite3_bind_int(s, 8, r.BANK);
    sqlite3_bind_int(s, 9, r.CHANNEL);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* insertKeys_ = nullptr;
  sqlite3_stmt* updateKeys_ = nullptr;
};

struct WriteFigures {
  double service = 0, plain = 0;  // seconds
  std::size_t writes = 0;         // on each side
};
std::map<std::string, WriteFigures> g_writes;

// One benchmark iteration: `rounds` rounds of `perRound` ADDs, then as many
// PUTs of the added records, then DELETEs of them, on both sides, write by
// write.
void BM_WritesVsPlain(benchmark::State& state) {
  EnsureOpen();
  const int rounds = 20, perRound = 50;
  PlainFile plain("PLAIN.DAT");
  std::mt19937 rng(7);
  using Clock = std::chrono::steady_clock;
  auto secs = [](Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      std::vector<ScandataRecord> recs(perRound);
      std::vector<std::string> memos(perRound);
      for (int i = 0; i < perRound; ++i) {
        bench::FillScandata(rng, 0);
        recs[i] = SCA;
        memos[i] = ScandataRecord::REMARKS.str();
      }
      std::vector<std::uint32_t> mine(perRound);
      std::vector<std::int64_t> theirs(perRound);
      // One write of each side, which goes first alternating write by write.
      auto serviceWrite = [&](const char* op, int i) {
        WriteFigures& w = g_writes[op];
        if (op[0] == 'A') {
          SCA = recs[i];
          ScandataRecord::REMARKS = memos[i];
          auto t0 = Clock::now();
          SCANDATA.Add();
          w.service += secs(t0);
          mine[i] = SCANDATA.Pointer();
        } else {
          SCANDATA.Get(mine[i]);
          SCA.CHANNEL = static_cast<std::uint8_t>(SCA.CHANNEL + 1);
          auto t0 = Clock::now();
          if (op[0] == 'P')
            SCANDATA.Put();
          else
            SCANDATA.Delete();
          w.service += secs(t0);
        }
        if (ErrorCode() != 0) state.SkipWithError(files::ErrorDetail().c_str());
        ++w.writes;
      };
      auto plainWrite = [&](const char* op, int i) {
        WriteFigures& w = g_writes[op];
        ScandataRecord r = recs[i];
        r.CHANNEL = static_cast<std::uint8_t>(r.CHANNEL + 1);
        auto t0 = Clock::now();
        if (op[0] == 'A')
          theirs[i] = plain.Add(recs[i], memos[i]);
        else if (op[0] == 'P')
          plain.Put(theirs[i], r, memos[i]);
        else
          plain.Delete(theirs[i]);
        w.plain += secs(t0);
      };
      for (const char* op : {"ADD", "PUT", "DELETE"})
        for (int i = 0; i < perRound; ++i) {
          if ((i + round) % 2 == 0) {
            serviceWrite(op, i);
            plainWrite(op, i);
          } else {
            plainWrite(op, i);
            serviceWrite(op, i);
          }
        }
    }
  }
  for (const char* op : {"ADD", "PUT", "DELETE"}) {
    const WriteFigures& w = g_writes[op];
    state.counters[std::string(op) + "_ratio"] = w.service / w.plain;
  }
}

// OPEN of a cleanly closed SCANDATA alone, with its check.
void BM_OpenScandata(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    SCANDATA.Close();
    state.ResumeTiming();
    SCANDATA.Open();
    if (ErrorCode() != 0) state.SkipWithError(files::Error().c_str());
  }
}

void Register() {
  for (int k = 0; k < 5; ++k) {
    std::string n = kKeyNames[k];
    // Which side goes first alternates from key to key.
    auto next = [&] {
      benchmark::RegisterBenchmark(("WholeKey/NEXT/" + n).c_str(), BM_NextWholeKey, k)
          ->Iterations(2)
          ->Unit(benchmark::kMillisecond);
    };
    auto plain = [&] {
      benchmark::RegisterBenchmark(("WholeKey/Plain/" + n).c_str(), BM_PlainWholeKey, k)
          ->Iterations(2)
          ->Unit(benchmark::kMillisecond);
    };
    if (k % 2 == 0) {
      next();
      plain();
    } else {
      plain();
      next();
    }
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
  benchmark::RegisterBenchmark("OpenScandata", BM_OpenScandata)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchmark::RegisterBenchmark("Writes/vs_plain_SQLite", BM_WritesVsPlain)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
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
  if (!g_writes.empty()) {
    std::printf(
        "\nWrites, each on disk when it returns, vs plain SQLite (same file and settings):\n");
    for (const char* op : {"ADD", "PUT", "DELETE"}) {
      const WriteFigures& w = g_writes[op];
      if (w.writes == 0) continue;
      double n = static_cast<double>(w.writes);
      std::printf("  %-6s  service %7.0f/s  plain %7.0f/s  ratio %.2f (time per write)\n", op,
                  n / w.service, n / w.plain, w.service / w.plain);
    }
  }
  CloseFiles();
  return 0;
}
