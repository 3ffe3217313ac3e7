// Programming a scanner over its serial line: the simulated scanner
// (skelmar_scanner_sim) paces the line as 9600 baud, 8N1 does (960 bytes a
// second each way), and each run is measured against the least time the line
// allows for the bytes of the commands and answers the job needs.
//
//   write:   500 channels into an empty scanner, as scanner write does it:
//            MDL, the scanner read (PRG, 500 CIN,n, EPG), then PRG, 500
//            channel writes, the 500 read back, EPG.
//   rewrite: the same list into a scanner that holds it already: MDL and the
//            read, nothing written.
//
// Goal for both: at most 1.2 times the least time. One iteration each, about
// 75 s and 28 s at 500 channels; --records=N programs the first N channels.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "platform/host/serial_port.h"
#include "scanner/scanner.h"

extern char** environ;

namespace skelmar {
namespace {

constexpr int kBaud = 9600;
constexpr double kBytesPerSecond = kBaud / 10.0;

std::size_t g_channels = scanner::kChannels;
double g_write = 0, g_writeLeast = 0, g_rewrite = 0, g_rewriteLeast = 0;

// The simulated scanner at 9600 baud holding channels, killed when this goes.
class Sim {
 public:
  Sim(const std::string& dir, const std::vector<scanner::Channel>& channels) {
    const std::string file = dir + "/channels";
    {
      std::ofstream out(file);
      // The simulator's file holds what CIN writes, without the word.
      for (const scanner::Channel& c : channels) out << scanner::WriteCommand(c).substr(4) << "\n";
    }
    int fds[2];
    if (::pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<std::string> args = {SKELMAR_SCANNER_SIM, "--channels", file, "--baud",
                                     std::to_string(kBaud)};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') port_ += c;
    ::close(fds[0]);
  }
  ~Sim() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
  const std::string& port() const { return port_; }

 private:
  pid_t pid_ = -1;
  std::string port_;
};

// Realistic channels 1..n: names of up to 16 characters, frequencies in the
// bands, tones of each kind.
std::vector<scanner::Channel> List(std::size_t n) {
  std::vector<scanner::Channel> out;
  const char* mods[] = {"AUTO", "AM", "FM", "NFM"};
  for (std::size_t i = 0; i < n; ++i) {
    scanner::Channel c;
    c.index = int(i + 1);
    c.name = std::string(bench::kCities[i % 30]) + " " + bench::kFunctions[i % 14];
    if (c.name.size() > 16) c.name.resize(16);
    while (c.name.back() == ' ') c.name.pop_back();
    c.units = 1500000 + std::int64_t(i) * 125;  // 150.0000 MHz on, 12.5 kHz apart
    c.modulation = mods[i % 4];
    c.tone = i % 3 == 0 ? 0 : i % 3 == 1 ? 64 + int(i % 50) : 128 + int(i % 104);
    c.delay = int(i % 6);
    c.lockout = i % 7 == 0;
    c.priority = i % 11 == 0;
    out.push_back(c);
  }
  return out;
}

// The bytes of a command and its answer, each with its CR.
std::size_t Exchange(const std::string& command, const std::string& answer) {
  return command.size() + 1 + answer.size() + 1;
}

// The least bytes of MDL and a read of channels 1..n holding `held`
// (empty channels where it holds none).
std::size_t ReadBytes(std::size_t n, const std::vector<scanner::Channel>& held) {
  std::size_t bytes = Exchange("MDL", "MDL,BC125AT") + Exchange("PRG", "PRG,OK") +
                      Exchange("EPG", "EPG,OK");
  for (std::size_t i = 1; i <= n; ++i) {
    scanner::Channel c;
    c.index = int(i);
    c.modulation = "AUTO";
    if (i <= held.size()) c = held[i - 1];
    bytes += Exchange("CIN," + std::to_string(i), scanner::WriteCommand(c));
  }
  return bytes;
}

// What scanner write does, through the same functions: MDL, the read, the
// plan, and carrying it out. False with *why.
bool WriteList(const std::string& port, const std::vector<scanner::Channel>& list,
               scanner::WriteResult* result, std::string* why) {
  host::SerialPort line;
  if (!line.Open(port, kBaud, why)) return false;
  scanner::Client client(line);
  std::string model;
  if (!client.Model(&model, why)) return false;
  const scanner::ReadResult read = scanner::ReadChannels(client, {}, 1, int(g_channels));
  if (!read.ok) {
    *why = read.why;
    return false;
  }
  const int banks = int((g_channels + scanner::kChannelsPerBank - 1) / scanner::kChannelsPerBank);
  *result = scanner::CarryOut(client, scanner::PlanWrite(read.channels, list, 1, banks), {});
  *why = result->why;
  return result->ok;
}

void Run(benchmark::State& state, bool held, double* measured, double* least) {
  const std::vector<scanner::Channel> list = List(g_channels);
  std::size_t bytes = ReadBytes(g_channels, held ? list : std::vector<scanner::Channel>{});
  if (!held)
    for (const scanner::Channel& c : list)
      bytes += Exchange(scanner::WriteCommand(c), "CIN,OK") +
               Exchange("CIN," + std::to_string(c.index), scanner::WriteCommand(c));
  if (!held) bytes += Exchange("PRG", "PRG,OK") + Exchange("EPG", "EPG,OK");
  *least = double(bytes) / kBytesPerSecond;
  double total = 0;
  for (auto _ : state) {
    const bench::TempDir dir("skelmar-scanner", false);
    const Sim sim(dir.path(), held ? list : std::vector<scanner::Channel>{});
    scanner::WriteResult r;
    std::string why;
    bool ok = false;
    const double secs = bench::SecondsOf([&] { ok = WriteList(sim.port(), list, &r, &why); });
    if (!ok) {
      state.SkipWithError(why.c_str());
      return;
    }
    if (r.written != (held ? 0 : int(g_channels)) || r.verified != r.written) {
      state.SkipWithError("the write did not do what was planned");
      return;
    }
    state.SetIterationTime(secs);
    total += secs;
  }
  *measured = total / double(state.iterations());
  state.counters["least_s"] = *least;
  state.counters["ratio"] = *measured / *least;
}

void BM_Write(benchmark::State& state) { Run(state, false, &g_write, &g_writeLeast); }
void BM_Rewrite(benchmark::State& state) { Run(state, true, &g_rewrite, &g_rewriteLeast); }

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  using namespace skelmar;
  bench::StartRun(&argc, argv, &g_channels, 1);
  if (g_channels > std::size_t(scanner::kChannels)) g_channels = scanner::kChannels;
  benchmark::RegisterBenchmark("BM_Write", BM_Write)
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_Rewrite", BM_Rewrite)
      ->UseManualTime()
      ->Unit(benchmark::kSecond)
      ->Iterations(1);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nRatios (same run, %zu channels at %d baud):\n", g_channels, kBaud);
  bench::PrintRatio("write into an empty scanner", g_write, g_writeLeast, "least time of the line",
                    34, 24);
  bench::PrintRatio("rewrite of an unchanged scanner", g_rewrite, g_rewriteLeast,
                    "least time of the reads", 34, 24);
  return 0;
}
