// What a benchmark measured against a baseline shares: the start of the run
// (its size and Google Benchmark's options), another program run as the
// baseline (the sqlite3 shell), and the loop that alternates the baseline
// with the measured side in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_data.h"

extern char** environ;

namespace skelmar::bench {

// The run's size, then Google Benchmark's own options: records from
// SKELMAR_BENCH_RECORDS, then from --records=N (taken out of argv), and at
// least `least`; the arguments left are handed to benchmark::Initialize.
inline void StartRun(int* argc, char** argv, std::size_t* records, std::size_t least = 0) {
  if (const char* env = std::getenv("SKELMAR_BENCH_RECORDS"))
    *records = std::strtoul(env, nullptr, 10);
  std::vector<char*> rest = TakeRecordsArg(*argc, argv, *records);
  if (*records < least) *records = least;
  *argc = static_cast<int>(rest.size());
  std::copy(rest.begin(), rest.end(), argv);
  argv[*argc] = nullptr;
  benchmark::Initialize(argc, argv);
}

// Seconds that work() takes.
template <class Work>
double SecondsOf(Work&& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Runs argv (found on PATH) to its end, standard input from the file `in` and
// standard output into the file `out` ("" leaves either as it is), standard
// error into the file `err` likewise. Its exit status (128 + the signal that
// ended it), or -1 when it could not be started.
// usage: where to put the resources it used (its peak memory), or nullptr.
inline int RunProcess(std::vector<std::string> argv, const std::string& in,
                      const std::string& out, struct rusage* usage = nullptr,
                      const std::string& err = "") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!in.empty()) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  if (!out.empty())
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!err.empty())
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  struct rusage used {};
  while (::wait4(pid, &status, 0, &used) < 0) {
    if (errno != EINTR) return -1;
  }
  if (usage) *usage = used;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// The times of the two sides, summed over the iterations.
struct Alternated {
  double baseline = 0, measured = 0;
  double iterations = 0;
  double baselineMean() const { return baseline / iterations; }
  double measuredMean() const { return measured / iterations; }
  double ratio() const { return measured / baseline; }
};

// Each iteration runs the baseline and the measured side, which one first
// changing iteration by iteration so a cold cache favours neither; each
// returns the seconds of its own timed part. The iteration's time is the
// measured side's (for UseManualTime).
template <class Baseline, class Measured>
Alternated Alternate(benchmark::State& state, Baseline&& baseline, Measured&& measured) {
  Alternated t;
  bool baselineFirst = true;
  for (auto _ : state) {
    double secs = 0;
    if (baselineFirst) {
      t.baseline += baseline();
      secs = measured();
    } else {
      secs = measured();
      t.baseline += baseline();
    }
    baselineFirst = !baselineFirst;
    t.measured += secs;
    state.SetIterationTime(secs);
  }
  t.iterations = static_cast<double>(state.iterations());
  return t;
}

// The counters of a benchmark against the sqlite3 shell: the shell's seconds
// an iteration and the ratio of the measured side's time to the shell's.
inline void ShowShellRatio(benchmark::State& state, const Alternated& t) {
  state.counters["shell_s"] = t.baselineMean();
  state.counters["ratio"] = t.ratio();
}

// One line of a side measured against its baseline: the two descriptions (in
// columns of the given widths), their milliseconds and the ratio; nothing when
// either time is missing.
inline void PrintRatio(const char* what, double measured, double baseline, const char* against,
                       int whatWidth, int againstWidth) {
  if (measured <= 0 || baseline <= 0) return;
  std::printf("  %-*s %10.3f ms  %-*s %10.3f ms  ratio %6.2f\n", whatWidth, what,
              measured * 1e3, againstWidth, against, baseline * 1e3, measured / baseline);
}

}  // namespace skelmar::bench
