// Import and export of a list against the sqlite3 shell doing the same work,
// in the same run, the two sides alternated; and a round trip. Then the
// readers and writers of the other formats against the native one, in
// memory, on the same entries: the BC125AT and gqrx readers on 10^4 to N rows
// (a BC125AT file holds 500 channels; the rows here repeat its channels, so
// the figure is the reader's cost a row) against the native reader on the
// entries they read, and the BC125AT, gqrx and trunk-recorder writers on N
// entries (the BC125AT's on 500 channels, a file written N / 500 times, as
// the native writer is) with the scanner's settings, of which gqrx and
// trunk-recorder say what each entry loses, and those two again on settings
// they hold whole. Last, `skelmar import` of N rows of a BC125AT and a
// gqrx file against `skelmar import` of the native file of the entries they
// hold, each into an empty directory (the BC125AT file's rows repeat its 500
// channels: both imports say each clash, to /dev/null).
//
//   exchange_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N exchange_bench
//
// N defaults to 1 000 000. The list is written once as a native CSV file.
// Import: `skelmar import` (the program run beside this benchmark: read,
// check, one transaction) into an empty directory vs the shell's `.import` of
// the same file into a plain table with the same five indexes, in time and in
// peak memory (the most resident of each process). Export: `skelmar export` in
// the Name order, native, CHIRP and gqrx, vs the shell writing the same columns
// (for CHIRP the location from the bank and channel, the frequency with six
// decimals, the mode from the airband, the usual settings; for gqrx the line
// with its padding) in name order. Each iteration runs the shell and the
// verb, which one first changing iteration by iteration; the ratio is the sum
// of the verb's times over the sum of the shell's. Round trip: the native
// export imported into an empty directory and exported again gives the same
// bytes (the benchmark fails otherwise).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cctype>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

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
double g_importRatio = 0;
double g_importPeak = 0, g_shellPeak = 0;  // MiB
double g_exportRatio[3] = {0, 0, 0};  // native, chirp, gqrx
bool g_roundTripEqual = false;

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

// The shell's query writing what an export of the format writes.
std::vector<std::string> ShellExport(exchange::Format format, const std::string& db) {
  switch (format) {
    case exchange::Format::Chirp:
      return {"sqlite3", "-csv", "-header", db,
              "SELECT CASE WHEN BANK > 0 AND CHANNEL < 100 THEN (BANK - 1) * 100 + CHANNEL "
              "ELSE 2100 + rowid END AS Location, NAME AS Name, printf('%.6f', FREQ) AS "
              "Frequency, '' AS Duplex, '0.000000' AS Offset, '' AS Tone, '88.5' AS rToneFreq, "
              "'88.5' AS cToneFreq, '023' AS DtcsCode, 'NN' AS DtcsPolarity, '023' AS "
              "RxDtcsCode, 'Tone->Tone' AS CrossMode, CASE WHEN FREQ >= 108 AND FREQ < 137 "
              "THEN 'AM' ELSE 'FM' END AS Mode, '5.00' AS TStep, '' AS Skip, '50W' AS Power, "
              "REMARKS AS Comment, '' AS URCALL, '' AS RPT1CALL, '' AS RPT2CALL, '' AS DVCODE "
              "FROM t ORDER BY NAME"};
    case exchange::Format::Gqrx:
      return {"sqlite3", "-list", db,
              "SELECT printf('%-20s; #ff0000', SERVABVR) FROM (SELECT DISTINCT SERVABVR FROM t "
              "ORDER BY SERVABVR); SELECT printf('%12d; %-25s; %-20s; %10d; %s', "
              "CAST(round(FREQ * 1000000) AS INTEGER), NAME, CASE WHEN FREQ >= 108 AND FREQ < "
              "137 THEN 'AM' ELSE 'Narrow FM' END, CASE WHEN FREQ >= 108 AND FREQ < 137 THEN 10000 "
              "ELSE 20000 END, SERVABVR) FROM t ORDER BY NAME"};
    default:
      return {"sqlite3", "-csv", "-header", db,
              std::string("SELECT ") + kColumns + " FROM t ORDER BY NAME"};
  }
}

void BM_ExportVsShell(benchmark::State& state, exchange::Format format, double* ratio) {
  const std::string shellDb = g_root + "/shell.db", ours = g_root + "/ours";
  const std::string name = exchange::FormatName(format);
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        return bench::SecondsOf([&] {
          if (bench::RunProcess(ShellExport(format, shellDb), "", g_root + "/shell-out." + name) !=
              0)
            state.SkipWithError("sqlite3 export failed");
        });
      },
      [&] {
        return TimeVerbIn(ours, state, "skelmar export failed", [&] {
          return verbs::Export({g_root + "/ours-out." + name, "--format", name});
        });
      });
  *ratio = t.ratio();
  ShowCounters(state, t);
}

// Where a writer's bytes go in memory: counted, then dropped.
class CountingSink : public exchange::Sink {
 public:
  std::size_t bytes = 0;

 protected:
  bool Put(std::string_view b) override {
    bytes += b.size();
    return true;
  }
};

// The settings of the entries, one of four in turn: the scanner's (which the
// BC125AT CSV holds whole, and of which gqrx keeps only the mode and
// trunk-recorder only the tones, saying what the others lose), and those
// gqrx and trunk-recorder hold whole.
using Settings4 = std::array<const char*, 4>;
constexpr Settings4 kScannerSettings = {"", "{Mode=NFM; Tone=TSQL; cToneFreq=100.0}",
                                        "{Mode=FM; Tone=DTCS; DtcsCode=023; Skip=S}",
                                        "{Mode=AM; Delay=3}"};
constexpr Settings4 kGqrxSettings = {"", "{Mode=NFM}", "{Mode=WFM}", "{Mode=USB}"};
constexpr Settings4 kTrunkRecorderSettings = {"", "{Mode=NFM; Tone=TSQL; cToneFreq=100.0}",
                                              "{Mode=FM; Tone=DTCS; DtcsCode=023}", "{Mode=NFM}"};

// Entries of names of the scanner's characters and 16 of them, banks 1-10 of
// 50 channels, and the settings given.
std::vector<exchange::Entry> ScannerEntries(std::size_t n,
                                            const Settings4& settings = kScannerSettings) {
  std::mt19937 rng(2027);
  std::vector<exchange::Entry> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    bench::FillScandata(rng, i);
    exchange::Entry e = exchange::BlankEntry();
    std::string name = SCA.NAME.str().substr(0, 16);
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = ' ';
    e.rec.NAME = std::string(name.c_str());
    e.rec.FREQ = SCA.FREQ;
    e.rec.SERVABVR = SCA.SERVABVR;
    e.rec.BANK = static_cast<std::uint8_t>(i / 50 % 10 + 1);
    e.rec.CHANNEL = static_cast<std::uint8_t>(i % 50 + 1);
    e.remarks = settings[i % 4];
    out.push_back(e);
  }
  return out;
}

exchange::EntrySource Of(const std::vector<exchange::Entry>& entries, std::size_t times = 1) {
  return [&entries, times](const exchange::EntryVisitor& visit) {
    for (std::size_t t = 0; t < times; ++t)
      for (const exchange::Entry& e : entries) visit(e);
    return true;
  };
}

// The same entries as a file of the format: a BC125AT file is written 500
// channels at a time, its header once.
std::string FileOf(exchange::Format format, const std::vector<exchange::Entry>& entries) {
  exchange::StringSink out;
  if (format != exchange::Format::Bc125at) {
    exchange::WriteEntries(format, Of(entries), out);
    return out.str();
  }
  std::string all;
  for (std::size_t at = 0; at < entries.size(); at += 500) {
    std::vector<exchange::Entry> part(entries.begin() + static_cast<std::ptrdiff_t>(at),
                                      entries.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(at + 500, entries.size())));
    exchange::StringSink chunk;
    exchange::WriteEntries(format, Of(part), chunk);
    const std::string& text = chunk.str();
    all += at == 0 ? text : text.substr(text.find('\n') + 1);
  }
  return all;
}

// The native file of the entries a file of another format holds, read as
// they are written.
std::string NativeOf(const std::string& data) {
  exchange::StringSink out;
  exchange::WriteEntries(
      exchange::Format::Native,
      [&](const exchange::EntryVisitor& visit) {
        exchange::ReadResult r = exchange::ReadEntries(
            data, std::nullopt, {}, [&](exchange::Entry& e, std::size_t) { visit(e); },
            [](const exchange::Problem&, std::size_t) {});
        return !r.fatal;
      },
      out);
  return out.str();
}

std::size_t ReadAll(const std::string& data, benchmark::State& state) {
  std::size_t rows = 0;
  exchange::ReadResult r = exchange::ReadEntries(
      data, std::nullopt, {}, [&](exchange::Entry& e, std::size_t) { rows += e.rec.FREQ.units() > 0; },
      [&](const exchange::Problem&, std::size_t) { state.SkipWithError("a bad row"); });
  if (r.fatal) state.SkipWithError(r.fatal->why.c_str());
  return rows;
}

std::map<std::string, double> g_readerRatio, g_writerRatio;

void BM_ReaderVsNative(benchmark::State& state, exchange::Format format) {
  const std::vector<exchange::Entry> entries = ScannerEntries(static_cast<std::size_t>(state.range(0)));
  const std::string other = FileOf(format, entries);
  const std::string native = NativeOf(other);
  std::size_t a = 0, b = 0;
  bench::Alternated t = bench::Alternate(
      state, [&] { return bench::SecondsOf([&] { a = ReadAll(native, state); }); },
      [&] { return bench::SecondsOf([&] { b = ReadAll(other, state); }); });
  if (a != b) state.SkipWithError("rows differ");
  g_readerRatio[std::string(exchange::FormatName(format)) + " " + std::to_string(state.range(0))] =
      t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

// settings: those of the entries; what the writer says they lose is counted
// (notes a row).
void BM_WriterVsNative(benchmark::State& state, exchange::Format format, const Settings4& settings,
                       const std::string& what) {
  // 10^5 entries visited over and over: N rows without N entries in memory.
  // A BC125AT file holds 500 channels: 500 entries, a file of them written
  // N / 500 times.
  const bool channels = format == exchange::Format::Bc125at;
  const std::size_t unique = std::min<std::size_t>(g_records, channels ? 500 : 100000);
  const std::vector<exchange::Entry> entries = ScannerEntries(unique, settings);
  const std::size_t rounds = std::max<std::size_t>(1, g_records / unique);
  const std::size_t files = channels ? rounds : 1, times = channels ? 1 : rounds;
  std::size_t notes = 0;
  exchange::WriteOptions options;
  options.note = [&notes](const std::string&) { ++notes; };
  // The codes, as the export finds them in the service key (gqrx's tags).
  std::set<std::string> codes;
  for (const exchange::Entry& e : entries) codes.insert(e.rec.SERVABVR.str());
  options.entryCodes = [&codes](std::vector<std::string>* out) {
    out->assign(codes.begin(), codes.end());
    return true;
  };
  auto write = [&](exchange::Format f) {
    return bench::SecondsOf([&] {
      for (std::size_t i = 0; i < files; ++i) {
        CountingSink out;
        exchange::WriteEntries(f, Of(entries, times), out, options);
      }
    });
  };
  bench::Alternated t = bench::Alternate(
      state, [&] { return write(exchange::Format::Native); }, [&] { return write(format); });
  g_writerRatio[what] = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
  // The notes of both sides over the rows of the measured one.
  state.counters["notes_a_row"] =
      static_cast<double>(notes) / (t.iterations * static_cast<double>(files * times * unique));
}

std::map<std::string, double> g_importVsNative;

// `skelmar import` of N rows of the format against `skelmar import` of the
// native file of the same entries, each into an empty directory, as their
// own processes, whatever they say to /dev/null.
void BM_ImportVsNative(benchmark::State& state, exchange::Format format) {
  const std::string name = exchange::FormatName(format);
  const std::string file = g_root + "/rows." + name, native = g_root + "/rows-native." + name;
  const std::string dir = g_root + "/import-" + name;
  {
    const std::string data = FileOf(format, ScannerEntries(g_records));
    std::ofstream(file, std::ios::binary) << data;
    std::ofstream(native, std::ios::binary) << NativeOf(data);
  }
  auto import = [&](const std::string& path) {
    RemoveList(dir);
    return bench::SecondsOf([&] {
      if (bench::RunProcess({Program(), "-C", dir, "import", path}, "", "/dev/null", nullptr,
                            "/dev/null") != 0)
        state.SkipWithError("skelmar import failed");
    });
  };
  bench::Alternated t =
      bench::Alternate(state, [&] { return import(native); }, [&] { return import(file); });
  g_importVsNative[name] = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

std::map<std::string, double> g_exportVsNative;

// `skelmar export --format F` of the stored list against `skelmar export`
// (native) of the same list, as their own processes, what they say of
// entries they cannot write whole going to /dev/null.
void BM_ExportVsNative(benchmark::State& state, exchange::Format format) {
  const std::string name = exchange::FormatName(format), ours = g_root + "/ours";
  auto run = [&](std::vector<std::string> args) {
    return bench::SecondsOf([&] {
      std::vector<std::string> argv = {Program(), "-C", ours, "export"};
      argv.insert(argv.end(), args.begin(), args.end());
      if (bench::RunProcess(argv, "", "/dev/null", nullptr, "/dev/null") != 0)
        state.SkipWithError("skelmar export failed");
    });
  };
  bench::Alternated t = bench::Alternate(
      state, [&] { return run({g_root + "/export-native.csv"}); },
      [&] { return run({g_root + "/export." + name, "--format", name}); });
  g_exportVsNative[name] = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

std::string Contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Export, import into an empty directory, export again: the same bytes.
void BM_RoundTrip(benchmark::State& state) {
  const std::string ours = g_root + "/ours", again = g_root + "/again";
  const std::string first = g_root + "/round-1.csv", second = g_root + "/round-2.csv";
  for (auto _ : state) {
    const double secs = bench::SecondsOf([&] {
      RemoveList(again);
      TimeVerbIn(ours, state, "skelmar export failed", [&] { return verbs::Export({first}); });
      TimeVerbIn(again, state, "skelmar import failed", [&] { return verbs::Import({first}); });
      TimeVerbIn(again, state, "skelmar export failed", [&] { return verbs::Export({second}); });
    });
    state.SetIterationTime(secs);
  }
  g_roundTripEqual = Contents(first) == Contents(second);
  if (!g_roundTripEqual) state.SkipWithError("the second export differs from the first");
  state.counters["bytes_equal"] = g_roundTripEqual ? 1 : 0;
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
  const exchange::Format formats[] = {exchange::Format::Native, exchange::Format::Chirp,
                                      exchange::Format::Gqrx};
  for (int i = 0; i < 3; ++i)
    benchmark::RegisterBenchmark(
        ("Export/" + std::string(exchange::FormatName(formats[i])) + "_vs_sqlite3_shell").c_str(),
        [i, f = formats[i]](benchmark::State& state) {
          BM_ExportVsShell(state, f, &g_exportRatio[i]);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::RegisterBenchmark("RoundTrip/native_export_import_export", BM_RoundTrip)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  for (exchange::Format f : {exchange::Format::Bc125at, exchange::Format::Gqrx}) {
    const std::string name = exchange::FormatName(f);
    auto* b = benchmark::RegisterBenchmark(("Reader/" + name + "_vs_native").c_str(),
                                           [f](benchmark::State& s) { BM_ReaderVsNative(s, f); });
    for (std::size_t n = 10000; n <= g_records; n *= 10) b->Arg(static_cast<long>(n));
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
  }
  // The writers on the scanner's settings, and gqrx and trunk-recorder on
  // settings they hold whole too.
  const struct {
    exchange::Format format;
    const Settings4* settings;
    const char* what;
  } writers[] = {
      {exchange::Format::Bc125at, &kScannerSettings, "bc125at"},
      {exchange::Format::Gqrx, &kScannerSettings, "gqrx, the scanner's settings"},
      {exchange::Format::Gqrx, &kGqrxSettings, "gqrx, settings it holds"},
      {exchange::Format::TrunkRecorder, &kScannerSettings, "trunk-recorder, the scanner's settings"},
      {exchange::Format::TrunkRecorder, &kTrunkRecorderSettings,
       "trunk-recorder, settings it holds"},
  };
  for (const auto& w : writers) {
    const bool whole = w.settings != &kScannerSettings;
    benchmark::RegisterBenchmark(("Writer/" + std::string(exchange::FormatName(w.format)) +
                                  "_vs_native" + (whole ? "/settings_it_holds" : ""))
                                     .c_str(),
                                 [w](benchmark::State& s) {
                                   BM_WriterVsNative(s, w.format, *w.settings, w.what);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  for (exchange::Format f : {exchange::Format::Bc125at, exchange::Format::Gqrx})
    benchmark::RegisterBenchmark(
        ("Import/" + std::string(exchange::FormatName(f)) + "_vs_native").c_str(),
        [f](benchmark::State& s) { BM_ImportVsNative(s, f); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  for (exchange::Format f :
       {exchange::Format::Bc125at, exchange::Format::Gqrx, exchange::Format::TrunkRecorder})
    benchmark::RegisterBenchmark(
        ("Export/" + std::string(exchange::FormatName(f)) + "_vs_native").c_str(),
        [f](benchmark::State& s) { BM_ExportVsNative(s, f); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [what, ratio] : g_readerRatio)
    std::printf("reader %s rows: %.2fx the native reader (goal 1.3)\n", what.c_str(), ratio);
  for (const auto& [what, ratio] : g_importVsNative)
    std::printf("import %s, %zu rows: %.2fx the native import of the same entries (goal 1.3)\n",
                what.c_str(), g_records, ratio);
  for (const auto& [what, ratio] : g_exportVsNative)
    std::printf("export %s of %zu entries: %.2fx the native export of the list (goal 1.3)\n",
                what.c_str(), g_records, ratio);
  for (const auto& [what, ratio] : g_writerRatio)
    std::printf("writer %s, %zu entries: %.2fx the native writer (goal 1.3)\n", what.c_str(),
                g_records, ratio);
  std::printf(
      "\n%zu rows: import %.2fx the sqlite3 shell's .import (goal 1.1), peak memory %.1f MiB "
      "(the shell %.1f MiB; goal 64); export %.2fx native, %.2fx CHIRP, %.2fx gqrx the shell "
      "writing the same (goal 1.2); round trip %s\n",
      g_records, g_importRatio, g_importPeak, g_shellPeak, g_exportRatio[0], g_exportRatio[1],
      g_exportRatio[2], g_roundTripEqual ? "byte-equal" : "DIFFERS");
  return g_roundTripEqual ? 0 : 1;
}
