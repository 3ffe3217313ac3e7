// The report writer on a Name-report line (name, frequency, service
// description, state) for --records=N entries (1 000 000 unless told), to a
// file, against the sqlite3 shell writing the same columns in the same order
// to a file in the same run; baseline and writer alternate. Then the same
// report with the progress window and REPORTPAUSE before every record on a
// pseudo-terminal through the ncursesw back end: the bytes the terminal was
// sent (goal: under 100 KB for a million records).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_baseline.h"
#include "bench_data.h"
#include "output/report_pause.h"
#include "output/report_writer.h"
#include "platform/screen/screen.h"
#include "platform/term/ncurses_backend.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"

namespace skelmar {
namespace {

// Set from the command line in main before MakeEntries runs, and only read after that.
std::size_t g_records = 1000000;

// One report line's data, shared by both sides. freqUnits counts ten-thousandths, so 250000 means
// 25.0000. MakeDatabase divides it by 10000.0 for the REAL column, while the writer hands the
// integer straight to gFreq.
struct Entry {
  std::string name, service, state;
  std::int64_t freqUnits;
};
std::vector<Entry> g_entries;

// The fixed seed gives the same entries on every run with the same record count. Both sides read
// g_entries, so this has to run before any benchmark.
void MakeEntries() {
  std::mt19937 rng(42);
  g_entries.resize(g_records);
  for (Entry& e : g_entries) {
    e.name =
        std::string(bench::Pick(rng, bench::kCities)) + " " + bench::Pick(rng, bench::kAgencies);
    if (rng() % 2) e.name += std::string(" ") + bench::Pick(rng, bench::kFunctions);
    e.service = std::string(bench::Pick(rng, bench::kAgencies)) + " Service";
    e.state = bench::Pick(rng, bench::kStates);
    // The multiplier runs from 0 to 101999, so values go from 250000 to 250000 + 101999 * 125 =
    // 12999875, which is 25.0000 to 1299.9875 in steps of 0.0125. The largest still fits nine
    // characters with four decimals.
    e.freqUnits = 250000 + static_cast<std::int64_t>(rng() % 102000) * 125;
  }
}

// The same entries in a plain SQLite table for the shell.
void MakeDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The BEGIN here and the COMMIT after the loop put all inserts in one transaction; otherwise
  // each row would be a transaction of its own.
  sqlite3_exec(db,
               "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
               "CREATE TABLE t(name TEXT, freq REAL, serv TEXT, state TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?,?,?,?)", -1, &s, nullptr);
  for (const Entry& e : g_entries) {
    // SQLITE_STATIC makes SQLite use the string's own memory without a copy. That holds because
    // g_entries is not changed while the statement runs.
    sqlite3_bind_text(s, 1, e.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_double(s, 2, static_cast<double>(e.freqUnits) / 10000.0);
    sqlite3_bind_text(s, 3, e.service.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(s, 4, e.state.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(s);
    // A stepped statement must be reset before it can be bound again for the next entry.
    sqlite3_reset(s);
  }
  // sqlite3_close refuses to close a connection that still has an unfinalized statement, so this
  // comes first.
  sqlite3_finalize(s);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The sqlite3 shell: the four columns, the frequency as the report shows it.
double RunShell(const std::string& db) {
  int status = 0;
  const double secs = bench::SecondsOf([&] {
    status = bench::RunProcess({"sqlite3", "-batch", db, ".output shell_out.txt",
                                "SELECT name, printf('%9.4f', freq), serv, state FROM t;"},
                               "", "");
  });
  return status == 0 ? secs : -1;
}

// The report variables and a Name-report-like layout.
FixedString<30> gName;
// The layout in NameReport is built once over these four variables, so Run changes a line by
// assigning them before it calls Print.
Decimal gFreq;
FixedString<20> gServ;
FixedString<2> gState;

// The report member is given the addresses of this object's own header and footer, so a NameReport
// should stay where it was built and not be copied.
struct NameReport {
  output::Structure header = output::Image(
      {output::Lit("Name                              Frequency    Service               State"),
       output::CR, output::LF, output::Code(205, 76), output::CR, output::LF});
  output::Structure detail =
      output::Image({output::Copy(gName, 30), output::Blanks(4), output::Number(gFreq, "@n9.4"),
                     output::Blanks(4), output::Copy(gServ, 20), output::Blanks(4),
                     output::Copy(gState, 2), output::CR, output::LF});
  output::Structure footer = output::Image({output::CR, output::LF, output::Lit("Page "),
                                            output::Number(ReportPage, "@n3").Grows(), output::CR,
                                            output::LF, output::FF});
  output::Report report{59, &header, &footer, &ReportLine, &ReportPage, &ReportDevice};

  // withPause: REPORTPAUSE before every record (the progress window is open).
  void Run(bool withPause) {
    report.Open();
    for (const Entry& e : g_entries) {
      // withPause is tested first, so the timed file run never calls REPORTPAUSE. A true result
      // ends the loop early, but the report is still closed.
      if (withPause && output::REPORTPAUSE()) break;
      gName = e.name;
      gFreq.setUnits(e.freqUnits);
      gServ = e.service;
      gState = e.state;
      report.Print(detail);
    }
    report.Close();
  }
};

double RunWriter() {
  ReportDevice = "writer_out.txt";
  NameReport r;
  const auto t0 = std::chrono::steady_clock::now();
  r.Run(false);
  return r.report.failed() ? -1 : bench::SecondsSince(t0);
}

double g_writer = 0, g_shell = 0;

void BM_NameReportWriterVsSqliteShell(benchmark::State& state) {
  bench::TempDir dir("skelmar-report-bench", true);
  MakeDatabase("plain.db");
  std::vector<double> writer, shell;
  for (auto _ : state) {
    for (int round = 0; round < 3; ++round) {  // alternated, each first in every other round
      if (round % 2 == 0) {
        shell.push_back(RunShell("plain.db"));
        writer.push_back(RunWriter());
      } else {
        writer.push_back(RunWriter());
        shell.push_back(RunShell("plain.db"));
      }
    }
  }
  // Comparing doubles for equality works here because RunShell returns exactly -1 on failure.
  // Leaving now keeps g_shell at 0, which makes main omit the ratio line.
  if (std::find(shell.begin(), shell.end(), -1.0) != shell.end()) {
    state.SkipWithError("the sqlite3 shell did not run");
    return;
  }
  std::sort(writer.begin(), writer.end());
  std::sort(shell.begin(), shell.end());
  // One iteration of three rounds gives three samples a side, so index 3 / 2 = 1 is the median and
  // a single slow round does not shift it. The sides are sorted separately, so the ratio compares
  // medians, not pairs of one round.
  g_writer = writer[writer.size() / 2];
  g_shell = shell[shell.size() / 2];
  state.counters["writer_s"] = g_writer;
  state.counters["sqlite3_s"] = g_shell;
  state.counters["ratio"] = g_writer / g_shell;
}
BENCHMARK(BM_NameReportWriterVsSqliteShell)->Iterations(1)->Unit(benchmark::kMillisecond);

// The terminal side: everything the back end writes to the pseudo-terminal
// is read from its master and counted.
double g_termBytes = -1, g_termSeconds = 0;

void BM_ProgressWindowBytesOnAPty(benchmark::State& state) {
  bench::TempDir dir("skelmar-report-pty", true);
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (::openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  std::atomic<bool> done{false};
  std::atomic<long> bytes{0};
  std::thread drain([&] {
    char buf[65536];
    while (!done) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) > 0) {
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) bytes += n;
      }
    }
  });
  std::FILE* out = ::fdopen(::dup(slave), "w");
  std::FILE* in = ::fdopen(::dup(slave), "r");
  {
    term::NcursesBackend::Options o;
    o.in = in;
    o.out = out;
    o.termType = "xterm-256color";
    o.catchSignals = false;
    auto backend = term::NcursesBackend::Start(o);
    if (!backend) {
      state.SkipWithError("the terminal type xterm-256color is not installed");
    } else {
      term::Install(backend.get());
      MOUSERESET();
      screen::Present();
      for (auto _ : state) {
        ReportDevice = "pty_out.txt";
        NameReport r;
        ::usleep(100000);
        const long before = bytes;
        const auto t0 = std::chrono::steady_clock::now();
        {
          output::ProgressWindow progress;
          r.Run(true);
        }
        screen::Present();
        g_termSeconds = bench::SecondsSince(t0);
        ::usleep(100000);  // the last bytes reach the master
        g_termBytes = static_cast<double>(bytes - before);
      }
      MOUSEEXIT2();
      term::Install(nullptr);
      state.counters["terminal_bytes"] = g_termBytes;
      state.counters["seconds"] = g_termSeconds;
    }
  }
  done = true;
  drain.join();
  std::fclose(out);
  std::fclose(in);
  ::close(slave);
  ::close(master);
}
BENCHMARK(BM_ProgressWindowBytesOnAPty)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace skelmar

int main(int argc, char** argv) {
  // The records option is taken out first, because the benchmark library would report it as
  // unrecognized and main would return 1.
  std::vector<char*> rest = skelmar::bench::TakeRecordsArg(argc, argv, skelmar::g_records);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
  skelmar::MakeEntries();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nName report of %zu entries to a file:\n", skelmar::g_records);
  // g_shell stays 0 when a filter leaves the benchmark out or it was skipped, so this also avoids
  // dividing by zero.
  if (skelmar::g_shell > 0)
    std::printf("  report writer %.3f s, sqlite3 shell %.3f s: ratio %.2f (goal: within 1.5)\n",
                skelmar::g_writer, skelmar::g_shell, skelmar::g_writer / skelmar::g_shell);
  if (skelmar::g_termBytes >= 0)
    std::printf(
        "  with the progress window on a pseudo-terminal: %.0f bytes sent in %.3f s"
        " (goal: under 100 KB)\n",
        skelmar::g_termBytes, skelmar::g_termSeconds);
  return 0;
}
