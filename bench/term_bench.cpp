// Drawing through the ncursesw back end: a full-screen redraw against a change
// of one row, in time and in bytes written to the terminal. The back end
// writes to /dev/null for the timings and to a temporary file to count bytes,
// so no terminal is needed. After the benchmarks the ratios of a one-row
// change to a full redraw are printed (the goal for bytes: under 5 %).
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/term/ncurses_backend.h"

namespace skelmar {
namespace {

using screen::VirtualScreen;
using term::NcursesBackend;

// A screen like the program's: a list in a form window, a menu bar, a bar on
// one row, a notice box; two variants that differ in every cell.
VirtualScreen MakeScreen(int variant) {
  VirtualScreen vs;
  const char* words[] = {"COUNTY SHERIFF", "FIRE DISPATCH", "AIRPORT TOWER", "MARINE CH 16",
                         "HIGHWAY PATROL", "AMATEUR RPT",   "PUBLIC WORKS",  "EMS NORTH"};
  for (int r = 1; r <= screen::kRows; ++r)
    for (int c = 1; c <= screen::kCols; ++c) {
      std::uint8_t attr = 0x1F;
      if (r == 1)
        attr = 0x70;  // menu bar
      else if (r == 9)
        attr = 0x70;  // the bar of the list
      else if (r >= 18 && r <= 22 && c >= 20 && c <= 60)
        attr = 0x4F;  // notice
      else if (c >= 40 && c <= 48)
        attr = 0x1E;  // a column of entry fields
      // The second variant: other letters in lower case (rows are not shifted,
      // which ncurses would redraw by scrolling).
      const char* w = words[r % 8];
      std::uint8_t ch = static_cast<std::uint8_t>(w[(c + 5 * variant) % 14]);
      if (variant && ch >= 'A' && ch <= 'Z') ch = static_cast<std::uint8_t>(ch + 32);
      if (c == 1 || c == 80) ch = 0xDB;  // frame
      if (variant) attr ^= 0x01;
      vs.put(r, c, ch, attr);
    }
  return vs;
}

// One row of a screen replaced by that row of the other variant.
VirtualScreen WithRow(const VirtualScreen& base, const VirtualScreen& from, int row) {
  VirtualScreen vs = base;
  for (int c = 1; c <= screen::kCols; ++c) vs.at(row, c) = from.at(row, c);
  return vs;
}

std::unique_ptr<NcursesBackend> Open(std::FILE* out, std::FILE* in) {
  NcursesBackend::Options o;
  o.in = in;
  o.out = out;
  o.termType = "xterm-256color";
  o.catchSignals = false;
  return NcursesBackend::Start(o);
}

std::map<std::string, double> g_bytes, g_seconds;

// Bytes written per Present when it alternates between a and b.
double BytesPerPresent(const VirtualScreen& a, const VirtualScreen& b) {
  std::FILE* out = std::tmpfile();
  std::FILE* in = std::fopen("/dev/null", "r");
  double result = 0;
  {
    auto backend = Open(out, in);
    if (backend) {
      backend->Present(a);
      std::fflush(out);
      struct stat st;
      ::fstat(fileno(out), &st);
      const off_t before = st.st_size;
      const int n = 100;
      for (int i = 0; i < n; ++i) backend->Present(i % 2 ? a : b);
      std::fflush(out);
      ::fstat(fileno(out), &st);
      result = static_cast<double>(st.st_size - before) / n;
    }
  }
  std::fclose(out);
  std::fclose(in);
  return result;
}

void RunAlternating(benchmark::State& state, const std::string& name, const VirtualScreen& a,
                    const VirtualScreen& b) {
  g_bytes[name] = BytesPerPresent(a, b);
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* in = std::fopen("/dev/null", "r");
  {
    auto backend = Open(out, in);
    if (!backend) {
      state.SkipWithError("the terminal type xterm-256color is not installed");
    } else {
      backend->Present(a);
      bool flip = false;
      auto t0 = std::chrono::steady_clock::now();
      for (auto _ : state) {
        backend->Present(flip ? a : b);
        flip = !flip;
      }
      g_seconds[name] =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
          static_cast<double>(state.iterations());
      state.counters["bytes"] = g_bytes[name];
    }
  }
  std::fclose(out);
  std::fclose(in);
}

void BM_FullRedraw(benchmark::State& state) {
  RunAlternating(state, "full", MakeScreen(0), MakeScreen(1));
}

void BM_OneRowChange(benchmark::State& state) {
  VirtualScreen a = MakeScreen(0);
  RunAlternating(state, "row", a, WithRow(a, MakeScreen(1), 12));
}

// The bar of a list moving by one row: two rows change colour.
void BM_BarMove(benchmark::State& state) {
  VirtualScreen a = MakeScreen(0), b = a;
  for (int c = 2; c < screen::kCols; ++c) {
    b.at(9, c).attr = 0x1F;
    b.at(10, c).attr = 0x70;
  }
  RunAlternating(state, "bar", a, b);
}

void BM_NoChange(benchmark::State& state) {
  VirtualScreen a = MakeScreen(0);
  RunAlternating(state, "none", a, a);
}

BENCHMARK(BM_FullRedraw);
BENCHMARK(BM_OneRowChange);
BENCHMARK(BM_BarMove);
BENCHMARK(BM_NoChange);

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  using skelmar::g_bytes;
  using skelmar::g_seconds;
  if (g_bytes["full"] > 0 && g_seconds["full"] > 0) {
    std::printf("\nAgainst a full redraw (%.0f bytes):\n", g_bytes["full"]);
    for (const char* k : {"row", "bar", "none"})
      std::printf("  %-5s bytes %5.1f %%   time %5.1f %%\n", k,
                  100.0 * g_bytes[k] / g_bytes["full"], 100.0 * g_seconds[k] / g_seconds["full"]);
  }
  return 0;
}
