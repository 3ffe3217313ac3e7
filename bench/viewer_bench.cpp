// The report viewer on a synthetic report file of about 100 MB (1 300 000
// lines), written by this benchmark in the shape of a listing: its lines end
// with CR LF and hold no other CR, so no line is overprinted. Its twin on the
// program's own Name report is viewer_report_bench.
//
//   IndexBuild   building the line index, against `wc -l` on the same file
//   Search       a forward search for a text found only on the last line,
//                against `grep -c -i` for it
//   Keys         End and PgUp at the end of the file in the running viewer,
//                and the same on a report of 10 000 lines (nothing may grow
//                with the file's length)
//
//   viewer_bench [--mb=N] [benchmark options]
//
// The files are written once per run in a fresh directory under $TMPDIR (or
// /tmp), removed at the end. The baselines run as programs on the same file,
// alternated with the viewer's side in every iteration, so both see the same
// page cache. After the benchmarks the ratios and the index's memory per
// line are printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "platform/host/clock.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/term/backend.h"
#include "ui/globals.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "viewer/line_index.h"
#include "viewer/viewer.h"

namespace skelmar {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t gMegabytes = 100;
std::string gBig, gSmall;  // the report files
constexpr const char* kLastLineText = "Zqxjv Last Entry";

// A report like the listing reports: a header and 59 lines a page, pages
// started by a form feed; the last line holds the only kLastLineText.
std::size_t WriteReport(const std::string& path, std::size_t bytes) {
  std::mt19937 rng(11);
  std::ofstream out(path, std::ios::binary);
  std::string page;
  std::size_t written = 0, lines = 0;
  char buf[160];
  while (written < bytes) {
    if (lines % 59 == 0) {
      std::snprintf(
          buf, sizeof buf,
          "\fName                           Frequency  Service              ST   Page %zu\r\n",
          lines / 59 + 1);
    } else {
      std::string name =
          std::string(bench::Pick(rng, bench::kCities)) + " " + bench::Pick(rng, bench::kAgencies);
      std::snprintf(buf, sizeof buf, "%-30s %9.4f  %-20s %s\r\n", name.c_str(),
                    30.0 + (rng() % 9000000) / 10000.0, bench::Pick(rng, bench::kFunctions),
                    bench::Pick(rng, bench::kStates));
    }
    out << buf;
    written += std::strlen(buf);
    ++lines;
  }
  out << kLastLineText << "   462.5625  Dispatch             OH\r\n";
  return lines + 2;
}

// Runs a program to its end, its output thrown away; seconds taken.
double RunProgram(const std::vector<std::string>& argv) {
  int status = 0;
  const double secs = bench::SecondsOf([&] { status = bench::RunProcess(argv, "", "/dev/null"); });
  if (status < 0) {
    std::perror(argv[0].c_str());
    std::exit(1);
  }
  return secs;
}

struct Pair {
  double viewer = 0, baseline = 0;
};
std::map<std::string, Pair> gPairs;
double gBytesPerLine = 0;

void BM_IndexBuild(benchmark::State& state) {
  Pair p;
  for (auto _ : state) {
    p.baseline += RunProgram({"wc", "-l", gBig});
    const auto t0 = Clock::now();
    viewer::LineIndex index;
    viewer::ReportFile file;
    file.Open(gBig, index);
    p.viewer += std::chrono::duration<double>(Clock::now() - t0).count();
    gBytesPerLine = static_cast<double>(index.MemoryBytes()) / static_cast<double>(index.Lines());
    state.counters["lines"] = static_cast<double>(index.Lines());
  }
  gPairs["index build / wc -l"] = p;
  state.counters["ratio"] = p.viewer / p.baseline;
  state.counters["index_bytes_per_line"] = gBytesPerLine;
}

void BM_Search(benchmark::State& state) {
  viewer::LineIndex index;
  viewer::ReportFile file;
  file.Open(gBig, index);
  const viewer::Needle needle = viewer::Needle::Of(kLastLineText, false);
  Pair p;
  for (auto _ : state) {
    p.baseline += RunProgram({"grep", "-c", "-i", kLastLineText, gBig});
    const auto t0 = Clock::now();
    const auto r =
        viewer::SearchForward(file, index, 1, needle, [](std::uint64_t) { return false; });
    p.viewer += std::chrono::duration<double>(Clock::now() - t0).count();
    if (r.line != index.Lines() - 1) state.SkipWithError("the search did not find the last line");
  }
  gPairs["forward search / grep -c -i"] = p;
  state.counters["ratio"] = p.viewer / p.baseline;
}

// A back end that plays keys to the viewer and times each one: from the key
// handed over to the viewer's next wait for a key.
class TimingBackend : public term::Backend {
 public:
  explicit TimingBackend(host::TestClock& clock) : clock_(clock) {}
  void Present(const screen::VirtualScreen&) override {}
  term::InputEvent Wait(int timeoutCs) override {
    if (timeoutCs == 0) return {};  // a poll: nothing waiting
    const auto now = Clock::now();
    if (last_ != 0) times_[last_].push_back(std::chrono::duration<double>(now - given_).count());
    if (script_.empty()) throw std::runtime_error("script ended");
    term::InputEvent ev;
    ev.kind = term::InputEvent::Kind::Key;
    ev.key = script_.front();
    script_.pop_front();
    last_ = ev.key;
    given_ = Clock::now();
    clock_.Advance(1);
    return ev;
  }
  std::deque<int> script_;
  std::map<int, std::vector<double>> times_;

 private:
  host::TestClock& clock_;
  int last_ = 0;
  Clock::time_point given_;
};

// Runs the viewer on the file with End, PgUp, End, PgUp ... and returns the
// mean seconds of End and of PgUp (the first End left out: it reads the
// lines into the cache).
std::pair<double, double> KeysAtTheEnd(const std::string& path, int rounds) {
  host::TestClock clock;
  TimingBackend backend(clock);
  host::InstallClock(&clock);
  term::Install(&backend);
  screen::ResetService();
  ResetGlobals();
  ResetMouseLayer();
  MOUSERESET();
  screen::SetIdleHook(MOUSEIDLE);
  ReportTarget = "Sc";
  ReportDevice = path;  // not a temporary name: the viewer leaves it
  for (int i = 0; i < rounds; ++i) {
    backend.script_.push_back(keys::End);
    backend.script_.push_back(keys::PgUp);
  }
  backend.script_.push_back(keys::Esc);
  viewer::MTVIEW();
  auto mean = [](std::vector<double> v) {
    if (v.size() > 1) v.erase(v.begin());
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
  };
  std::pair<double, double> r{mean(backend.times_[keys::End]), mean(backend.times_[keys::PgUp])};
  ResetMouseLayer();
  screen::ResetService();
  term::Install(nullptr);
  host::InstallClock(nullptr);
  return r;
}

void BM_Keys(benchmark::State& state, const std::string* path) {
  std::pair<double, double> t;
  for (auto _ : state) t = KeysAtTheEnd(*path, 200);
  state.counters["End_us"] = t.first * 1e6;
  state.counters["PgUp_us"] = t.second * 1e6;
  gPairs[std::string("End (") + (path == &gBig ? "big" : "small") + ")"] = Pair{t.first, 0};
  gPairs[std::string("PgUp (") + (path == &gBig ? "big" : "small") + ")"] = Pair{t.second, 0};
}

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--mb=", 5) == 0)
      gMegabytes = std::strtoul(argv[i] + 5, nullptr, 10);
    else
      args.push_back(argv[i]);
  }
  bench::TempDir dir("viewer-bench", false);
  gBig = dir.path() + "/big.txt";
  gSmall = dir.path() + "/small.txt";
  const std::size_t lines = WriteReport(gBig, gMegabytes * 1000 * 1000);
  WriteReport(gSmall, 10000 * 77);
  std::printf("report: %zu MB, %zu lines\n", gMegabytes, lines);

  benchmark::RegisterBenchmark("IndexBuild", BM_IndexBuild)
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Search", BM_Search)->Iterations(5)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Keys/big", BM_Keys, &gBig)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Keys/small", BM_Keys, &gSmall)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nViewer against its baselines (same file, same run):\n");
  for (const auto& [name, p] : gPairs) {
    if (p.baseline > 0)
      std::printf("  %-28s %9.1f ms  vs %9.1f ms   ratio %.2f\n", name.c_str(), p.viewer * 1e3 / 5,
                  p.baseline * 1e3 / 5, p.viewer / p.baseline);
    else
      std::printf("  %-28s %9.1f us\n", name.c_str(), p.viewer * 1e6);
  }
  std::printf("  %-28s %9.2f bytes\n", "index memory per line", gBytesPerLine);
  return 0;
}
