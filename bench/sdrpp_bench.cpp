// The SDR++ bookmarks against the native CSV, on the same N entries, in the
// same run, the two sides alternated:
//  - import: `skelmar import` (run as the program beside this benchmark:
//    read, check, one transaction) of the SDR++ file vs of the native file,
//    each into an empty directory, in time and in peak memory;
//  - export: `skelmar export --format sdrpp` vs the native `skelmar export`
//    of the list the last import stored;
//  - in memory: the SDR++ reader vs the native reader on the two files, and
//    the SDR++ writer vs the native writer on the entries.
//
//   sdrpp_bench [--records=N] [benchmark options]
//   SKELMAR_BENCH_RECORDS=N sdrpp_bench
//
// N defaults to 1 000 000. The entries are what an SDR++ file holds: a name
// (each its own, so the export renames none), a frequency, and the mode and
// bandwidth as the remarks' settings, the other fields blank.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "exchange/formats.h"
#include "exchange/sink.h"
#include "store/records.h"

namespace skelmar {
namespace {

namespace fs = std::filesystem;

std::size_t g_records = 1000000;
std::string g_root;
std::vector<exchange::Entry> g_entries;
std::string g_native, g_sdrpp;  // the entries as the two files
double g_import = 0, g_export = 0, g_reader = 0, g_writer = 0;
double g_ourPeak = 0, g_nativePeak = 0;  // MiB

// The entries, made one by one: the same every time.
exchange::EntrySource Made() {
  return [](const exchange::EntryVisitor& visit) {
    std::mt19937 rng(2027);
    static const char* const kSettings[] = {"", "{Mode=NFM}", "{Mode=AM}",
                                            "{Mode=USB; Bandwidth=3000}"};
    for (std::size_t i = 0; i < g_records; ++i) {
      bench::FillScandata(rng, i);
      exchange::Entry e = exchange::BlankEntry();
      e.rec.NAME = SCA.NAME.str().substr(0, 22) + " " + std::to_string(i);
      e.rec.FREQ = SCA.FREQ;
      e.remarks = kSettings[i % 4];
      visit(e);
    }
    return true;
  };
}

// The entries kept in memory.
exchange::EntrySource Source() {
  return [](const exchange::EntryVisitor& visit) {
    for (const exchange::Entry& e : g_entries) visit(e);
    return true;
  };
}

std::string FileOf(exchange::Format format) {
  exchange::StringSink out;
  exchange::WriteEntries(format, Source(), out);
  return out.str();
}

// The entries and the two files in memory, for the readers and writers,
// made after the verbs have run: a process spawned counts its parent's
// memory at the start in its peak.
void Ensure() {
  if (!g_entries.empty()) return;
  g_entries.reserve(g_records);
  Made()([](const exchange::Entry& e) { g_entries.push_back(e); });
  g_native = FileOf(exchange::Format::Native);
  g_sdrpp = FileOf(exchange::Format::Sdrpp);
}

// The entries written as a file of the format; its size in MB.
double Save(exchange::Format format, const std::string& path) {
  exchange::FileSink out(path);
  exchange::WriteEntries(format, Made(), out);
  if (!out.Commit()) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), out.error().c_str());
    std::exit(1);
  }
  return static_cast<double>(fs::file_size(path)) / 1e6;
}

std::string Program() {
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "skelmar").string();
}

void Empty(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
}

// Runs the program to its end; false when it failed. peak: the most
// resident memory of any run, KiB.
bool Run(const std::vector<std::string>& args, long* peak = nullptr) {
  std::vector<std::string> argv = {Program()};
  argv.insert(argv.end(), args.begin(), args.end());
  struct rusage used {};
  const int status = bench::RunProcess(argv, "", "/dev/null", &used);
  if (peak) *peak = std::max(*peak, used.ru_maxrss);
  return status == 0;
}

void BM_Import(benchmark::State& state) {
  const std::string native = g_root + "/native", ours = g_root + "/ours";
  long nativePeak = 0, ourPeak = 0;
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        Empty(native);
        return bench::SecondsOf([&] {
          if (!Run({"-C", native, "import", g_root + "/list.csv"}, &nativePeak))
            state.SkipWithError("native import failed");
        });
      },
      [&] {
        Empty(ours);
        return bench::SecondsOf([&] {
          if (!Run({"-C", ours, "import", g_root + "/list.json"}, &ourPeak))
            state.SkipWithError("SDR++ import failed");
        });
      });
  g_import = t.ratio();
  g_ourPeak = ourPeak / 1024.0;
  g_nativePeak = nativePeak / 1024.0;
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
  state.counters["peak_MiB"] = g_ourPeak;
  state.counters["native_peak_MiB"] = g_nativePeak;
}

void BM_Export(benchmark::State& state) {
  const std::string list = g_root + "/ours";
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        return bench::SecondsOf([&] {
          if (!Run({"-C", list, "export", g_root + "/out.csv"}))
            state.SkipWithError("native export failed");
        });
      },
      [&] {
        return bench::SecondsOf([&] {
          if (!Run({"-C", list, "export", g_root + "/out.json", "--format", "sdrpp"}))
            state.SkipWithError("SDR++ export failed");
        });
      });
  g_export = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

std::size_t ReadAll(const std::string& data, benchmark::State& state) {
  std::size_t rows = 0;
  exchange::ReadResult r = exchange::ReadEntries(
      data, std::nullopt, {}, [&](exchange::Entry& e, std::size_t) { rows += e.rec.FREQ.units() > 0; },
      [&](const exchange::Problem&, std::size_t) { state.SkipWithError("a bad row"); });
  if (r.fatal) state.SkipWithError(r.fatal->why.c_str());
  return rows;
}

void BM_Reader(benchmark::State& state) {
  Ensure();
  std::size_t a = 0, b = 0;
  bench::Alternated t = bench::Alternate(
      state, [&] { return bench::SecondsOf([&] { a = ReadAll(g_native, state); }); },
      [&] { return bench::SecondsOf([&] { b = ReadAll(g_sdrpp, state); }); });
  if (a != b || a != g_records) state.SkipWithError("the two files give other entries");
  g_reader = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

class CountingSink : public exchange::Sink {
 protected:
  bool Put(std::string_view) override { return true; }
};

void BM_Writer(benchmark::State& state) {
  Ensure();
  std::size_t notes = 0;
  exchange::WriteOptions options;
  options.note = [&notes](const std::string&) { ++notes; };
  bench::Alternated t = bench::Alternate(
      state,
      [&] {
        return bench::SecondsOf([&] {
          CountingSink out;
          exchange::WriteEntries(exchange::Format::Native, Source(), out, options);
        });
      },
      [&] {
        return bench::SecondsOf([&] {
          CountingSink out;
          exchange::WriteEntries(exchange::Format::Sdrpp, Source(), out, options);
        });
      });
  if (notes) state.SkipWithError("the export said something of an entry");
  g_writer = t.ratio();
  state.counters["native_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_records, 1000);
  const bench::TempDir dir("skelmar-sdrpp-bench", true);
  g_root = dir.path();
  const double nativeMb = Save(exchange::Format::Native, g_root + "/list.csv");
  const double sdrppMb = Save(exchange::Format::Sdrpp, g_root + "/list.json");
  // What writing them took goes back to the system: a process spawned
  // counts its parent's memory at the start in its peak.
  ::malloc_trim(0);
  // Import runs first: export reads what the last import stored.
  const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
      {"Import/sdrpp_vs_native", BM_Import},
      {"Export/sdrpp_vs_native", BM_Export},
      {"Reader/sdrpp_vs_native", BM_Reader},
      {"Writer/sdrpp_vs_native", BM_Writer}};
  for (auto [name, fn] : benchmarks)
    benchmark::RegisterBenchmark(name, fn)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf(
      "\n%zu entries (SDR++ file %.1f MB, native %.1f MB): import %.2fx the native import, peak "
      "memory %.1f MiB (native %.1f MiB); export %.2fx the native export (goal 1.3 each); in "
      "memory the reader %.2fx, the writer %.2fx the native one\n",
      g_records, sdrppMb, nativeMb, g_import, g_ourPeak, g_nativePeak,
      g_export, g_reader, g_writer);
  return 0;
}
