// skelmar scanner read: the channel memories of a scanner of the BC125AT
// family, read over its serial port into native CSV or into the list.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "platform/host/serial_port.h"
#include "platform/term/signals.h"
#include "scanner/scanner.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"

namespace skelmar::verbs {

namespace {

const VerbDef kVerb = {
    "scanner",
    "Usage: skelmar scanner read [--port DEVICE] [-o FILE | --import]\n"
    "Reads the 500 channel memories of a BC125AT, UBC125XLT, UBC126AT or SR30C\n"
    "scanner attached by USB, as native CSV to standard output or FILE. Channel n\n"
    "becomes bank (n - 1) / 50 + 1, channel (n - 1) % 50 + 1; the modulation,\n"
    "tone, delay, lockout and priority are kept in the remarks as settings.\n"
    "\n"
    "  --port DEVICE  the scanner's serial port (default: $SKELMAR_SCANNER_PORT)\n"
    "  -o FILE        write the CSV to FILE\n"
    "  --import       add the channels to the frequency list instead, as\n"
    "                 skelmar import does (duplicates skipped)\n",
    {{"--port", true}, {"-o", true}, {"--import", false}},
    "no action (read)",
    "one action at a time",
};

// "channel n of 500" on standard error, at most ten times a second, and only
// when it is a terminal; the line is cleared at the end.
class Progress {
 public:
  Progress() : shown_(::isatty(2) == 1), start_(Clock::now()) {}
  ~Progress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
  }
  void At(int n, int total) {
    if (!shown_) return;
    const auto now = Clock::now();
    if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    const double secs = std::chrono::duration<double>(now - start_).count();
    const double rate = secs > 0 ? (n - 1) / secs : 0;
    std::fprintf(stderr, "\rchannel %d of %d", n, total);
    if (rate > 0)
      std::fprintf(stderr, ", %.0f channels/s, about %.0f s left", rate, (total - n + 1) / rate);
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// While it lives, the signals that end the program wait: the read looks for
// one between channels and stops, the scanner is taken out of programming
// mode, and when this goes the signal ends the program as it would have.
class HeldSignals {
 public:
  HeldSignals() { term::BlockEndingSignals(); }
  ~HeldSignals() { term::UnblockEndingSignals(); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  // A signal that waits, or 0.
  static int Waiting() {
    sigset_t set;
    if (::sigpending(&set) != 0) return 0;
    for (int sig : term::EndingSignals())
      if (!term::IsFaultSignal(sig) && ::sigismember(&set, sig) == 1) return sig;
    return 0;
  }
};

// Opens the port and asks the model, at the Uniden models' 9600 baud and
// then at the SR30C's 57600. False with *why.
bool Connect(host::SerialPort& port, const std::string& path, std::string* model,
             std::string* why) {
  for (int baud : {9600, 57600}) {
    if (!port.Open(path, baud, why)) return false;
    scanner::Client client(port);
    if (client.Model(model, why)) {
      if (scanner::BaudOf(*model) == baud) return true;
      return port.Open(path, scanner::BaudOf(*model), why);
    }
    if (why->rfind("no answer", 0) != 0) return false;
  }
  *why = "no answer to MDL within a second (is it a scanner, attached and switched on?)";
  return false;
}

// Reads every channel; the programming mode is left whatever happens.
bool ReadAll(scanner::Client& client, std::vector<exchange::Entry>* entries, std::string* why) {
  scanner::ProgrammingMode mode(client);
  if (!mode.Enter(why)) return false;
  Progress progress;
  for (int n = 1; n <= scanner::kChannels; ++n) {
    progress.At(n, scanner::kChannels);
    scanner::Channel c;
    const bool stopped = HeldSignals::Waiting() != 0;
    if (stopped || !client.ReadChannel(n, &c, why)) {
      if (stopped) *why = "stopped by a signal at channel " + std::to_string(n);
      std::string left;
      if (!mode.Leave(&left) && left.find("went away") == std::string::npos)
        *why += "; leaving programming mode failed too: " + left;
      return false;
    }
    if (!c.empty()) entries->push_back(scanner::ToEntry(c));
  }
  return mode.Leave(why);
}

int Store(const std::vector<exchange::Entry>& entries, const std::string& from) {
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Create)) return *over;
  exchange::ImportRun run({}, false, true);
  std::string why;
  if (!run.Begin(&why)) return Fail(kScandataDef.diskName, why);
  std::size_t duplicates = 0;
  for (const exchange::Entry& e : entries) {
    exchange::Problem d;
    switch (run.Take(e, &d, &why)) {
      case exchange::ImportRun::Took::Added:
      case exchange::ImportRun::Took::Refused:
        break;
      case exchange::ImportRun::Took::Duplicate:
        ++duplicates;
        break;
      case exchange::ImportRun::Took::Failed:
        return Fail(kScandataDef.diskName, why + "; nothing was stored");
    }
  }
  if (!run.Commit(&why)) return Fail(kScandataDef.diskName, why);
  std::printf("%s: %zu %s added", from.c_str(), run.added(), run.added() == 1 ? "entry" : "entries");
  if (duplicates > 0)
    std::printf("; %zu %s skipped", duplicates, duplicates == 1 ? "duplicate" : "duplicates");
  std::printf("\n");
  return kDone;
}

}  // namespace

int Scanner(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;
  if (p.operands[0] != "read") return Usage("scanner", "unknown action " + p.operands[0]);
  const std::string* out = p.value("-o");
  const bool import = p.has("--import");
  if (out && import) return Usage("scanner", "-o and --import do not go together");
  std::string path;
  if (const std::string* port = p.value("--port")) path = *port;
  else if (const char* env = std::getenv("SKELMAR_SCANNER_PORT")) path = env;
  if (path.empty()) return Usage("scanner", "no port: name it with --port DEVICE");
  if (RefuseRecordFiles({out})) return kFailed;

  std::optional<VerbOutput> output;
  std::string why;
  if (!import) {
    output.emplace(out);
    if (!output->ready(&why)) return Fail(output->name(), why);
  }

  host::SerialPort port;
  std::string model;
  if (!Connect(port, path, &model, &why)) return Fail(path, why);
  scanner::Client client(port);
  std::vector<exchange::Entry> entries;
  {
    HeldSignals held;
    if (!ReadAll(client, &entries, &why)) {
      Fail(path, why + "; nothing was written");
      port.Close();
      return kFailed;  // unless a signal that waited ends the program here
    }
  }
  port.Close();

  if (import) return Store(entries, path);
  auto source = [&entries](const exchange::EntryVisitor& visit) {
    for (const exchange::Entry& e : entries) visit(e);
    return true;
  };
  exchange::WriteEntries(exchange::Format::Native, source, output->sink());
  if (!output->finish(&why)) return Fail(output->name(), why);
  return kDone;
}

}  // namespace skelmar::verbs
