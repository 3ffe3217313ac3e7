// skelmar scanner read and write: the channel memories of a scanner of the
// BC125AT family, read over its serial port into native CSV or into the list,
// and the list's banks written into them.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/text.h"
#include "platform/host/serial_port.h"
#include "platform/term/signals.h"
#include "scanner/backup.h"
#include "scanner/list_channels.h"
#include "scanner/ports.h"
#include "scanner/scanner.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"

namespace skelmar::verbs {

namespace {

const VerbDef kVerb = {
    "scanner",
    "Usage: skelmar scanner read [--port DEVICE] [-o FILE | --import]\n"
    "       skelmar scanner write [--port DEVICE] [--banks 1-10] [--dry-run]\n"
    "                             [--backup FILE]\n"
    "Reads the 500 channel memories of a BC125AT, UBC125XLT, UBC126AT or SR30C\n"
    "scanner attached by USB, as native CSV to standard output or FILE. Channel n\n"
    "becomes bank (n - 1) / 50 + 1, channel (n - 1) % 50 + 1; the modulation,\n"
    "tone, delay, lockout and priority are kept in the remarks as settings.\n"
    "\n"
    "  --port DEVICE  the scanner's serial port (default: $SKELMAR_SCANNER_PORT,\n"
    "                 else the one scanner attached by USB)\n"
    "  -o FILE        write the CSV to FILE\n"
    "  --import       add the channels to the frequency list instead, as\n"
    "                 skelmar import does (duplicates skipped)\n"
    "\n"
    "write programs the list's entries of the chosen banks into the scanner\n"
    "(channel = (bank - 1) * 50 + channel), names cut to 16 characters. It\n"
    "reads the scanner first and keeps what it held in a backup, native CSV as\n"
    "read writes it; writes only the channels that differ; deletes the channels\n"
    "of the chosen banks that the list leaves empty; then reads them back and\n"
    "compares. An entry the scanner cannot hold is said and left out, and the\n"
    "exit status is then 1.\n"
    "  --banks A-B    the banks to program (default 1-10)\n"
    "  --dry-run      only say what would be written and deleted\n"
    "  --backup FILE  the backup (default scanner-backup-YYYYMMDD-HHMMSS.csv\n"
    "                 here); never written over a file that is there\n",
    {{"--port", true}, {"-o", true}, {"--import", false}, {"--dry-run", false}, {"--banks", true},
     {"--backup", true}},
    "no action (read)",
    "one action at a time",
};

// "channel n of 500" on standard error, at most ten times a second, and only
// when it is a terminal; the line is cleared at the end. What is being done
// ("writing ") goes before it; the rate is of the channels since it changed.
class Progress {
 public:
  Progress() : shown_(::isatty(2) == 1) {}
  ~Progress() {
    if (drawn_) std::fputs("\r\033[K", stderr);
  }
  void At(int n, int total, const char* doing = "") {
    if (!shown_) return;
    const auto now = Clock::now();
    if (doing != doing_) {
      doing_ = doing;
      start_ = now;
      first_ = n;
    } else if (drawn_ && now - last_ < std::chrono::milliseconds(100)) {
      return;
    }
    last_ = now;
    drawn_ = true;
    const double secs = std::chrono::duration<double>(now - start_).count();
    const double rate = secs > 0 ? (n - first_) / secs : 0;
    std::fprintf(stderr, "\r%schannel %d of %d", doing, n, total);
    if (rate > 0)
      std::fprintf(stderr, ", %.0f channels/s, about %.0f s left", rate, (total - n + 1) / rate);
    std::fputs("\033[K", stderr);
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_;
  bool drawn_ = false;
  const char* doing_ = nullptr;
  int first_ = 1;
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

// Reads channels first to last into (*current)[n], the progress on standard
// error; a signal that waits stops it between channels. The programming mode
// is left whatever happens.
bool ReadChannels(scanner::Client& client, int first, int last,
                  std::vector<scanner::Channel>* current, std::string* why) {
  Progress progress;
  scanner::ChannelRun run;
  run.progress = [&progress](int n, int total) { progress.At(n, total); };
  run.stop = [] { return HeldSignals::Waiting() != 0; };
  scanner::ReadResult r = scanner::ReadChannels(client, run, first, last);
  *current = std::move(r.channels);
  // "stopped at channel n": by a signal, here.
  *why = r.stopped ? "stopped by a signal" + r.why.substr(std::string_view("stopped").size())
                   : r.why;
  return r.ok;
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

// "A-B" or "A", banks 1 to 10.
bool ParseBanks(const std::string& text, int* from, int* to) {
  const std::size_t dash = text.find('-');
  const std::string a = text.substr(0, dash), b = dash == std::string::npos ? a : text.substr(dash + 1);
  auto bank = [](const std::string& t, int* v) {
    if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos)
      return false;
    *v = std::stoi(t);
    return *v >= 1 && *v <= scanner::kChannels / scanner::kChannelsPerBank;
  };
  return bank(a, from) && bank(b, to) && *from <= *to;
}


std::string Describe(const scanner::Channel& c) {
  return (c.name.empty() ? "(no name)" : c.name) + " " + exchange::FormatFrequency(c.units);
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// scanner write: programs the list's entries of the chosen banks, deletes
// the channels there that the list leaves empty, and reads them back; with
// --dry-run, says what it would change and writes nothing.
int WriteList(const ParsedArgs& p, const std::string& path, int baud) {
  const bool dryRun = p.has("--dry-run");
  int from = 1, to = scanner::kChannels / scanner::kChannelsPerBank;
  if (const std::string* b = p.value("--banks"))
    if (!ParseBanks(*b, &from, &to)) return Usage("scanner", "--banks is A-B, banks 1 to 10");
  const std::string* backupArg = p.value("--backup");
  if (dryRun && backupArg) return Usage("scanner", "a dry run writes nothing: no --backup");
  if (RefuseRecordFiles({backupArg})) return kFailed;
  std::string backup = backupArg ? *backupArg : "";
  if (!dryRun && backupArg && ::access(backup.c_str(), F_OK) == 0)
    return Fail(backup, "a file of that name is there already; nothing was written");

  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;
  scanner::ListChannels list;
  if (!scanner::ChannelsOfList(from, to, &list)) return Fail(kScandataDef.diskName, files::Error());
  for (const std::string& left : list.leftOut) Say(left + "; left out");
  const bool refused = !list.leftOut.empty();
  const std::vector<scanner::Channel>& wanted = list.channels;

  host::SerialPort port;
  std::string model, why;
  if (!scanner::Connect(port, path, baud, &model, &why)) return Fail(path, why);
  scanner::Client client(port);
  HeldSignals held;
  std::vector<scanner::Channel> current;
  // A dry run reads the chosen banks; a write all the scanner holds, for the backup.
  const int first = dryRun ? (from - 1) * scanner::kChannelsPerBank + 1 : 1;
  const int last = dryRun ? to * scanner::kChannelsPerBank : scanner::kChannels;
  if (!ReadChannels(client, first, last, &current, &why))
    return Fail(path, why + "; nothing was written");  // a signal that waited ends the program here

  const scanner::WritePlan plan = scanner::PlanWrite(current, wanted, from, to);
  for (const scanner::Channel& c : plan.write)
    std::printf("write %s: %s\n", scanner::Where(c.index).c_str(), Describe(c).c_str());
  for (int n : plan.erase)
    std::printf("delete %s: %s (the list leaves it empty)\n", scanner::Where(n).c_str(),
                Describe(current[n]).c_str());
  if (dryRun) {
    std::printf("%s: dry run: %zu to write, %zu to delete, %d unchanged; nothing was written\n",
                path.c_str(), plan.write.size(), plan.erase.size(), plan.unchanged);
    return refused ? kFailed : kDone;
  }
  std::fflush(stdout);
  if (!scanner::WriteBackup(current, backupArg ? *backupArg : "", &backup, &why))
    return Fail(backup, "the backup could not be written: " + why +
                            "; nothing was written to the scanner");

  scanner::WriteResult r;
  {
    Progress progress;
    const int changes = int(plan.write.size() + plan.erase.size());
    scanner::ChannelRun run;
    run.progress = [&](int n, int total) {
      if (n <= changes) progress.At(n, changes, "writing ");
      else progress.At(n - changes, total - changes, "reading back ");
    };
    run.stop = [] { return HeldSignals::Waiting() != 0; };
    r = scanner::CarryOut(client, plan, run);
  }
  const std::string done = Count(std::size_t(r.written), "channel written", "channels written") +
                           ", " + std::to_string(r.deleted) + " deleted";
  for (const scanner::Unverified& u : r.unverified)
    Say(scanner::Where(u.index) + " did not verify: " + u.why);
  if (!r.why.empty()) {
    // "stopped at channel n": by a signal, here.
    const std::string why = r.stopped ? "stopped by a signal" +
                                            r.why.substr(std::string_view("stopped").size())
                                      : r.why;
    const bool readBack = r.verified > 0 || !r.unverified.empty();
    Fail(path, why + "; " + done + (readBack ? "" : ", not read back") + "; what it held is in " +
                   backup);
    return kFailed;  // a signal that waited ends the program here
  }
  std::printf("%s: %d written, %d deleted, %d unchanged; %s; what it held is in %s\n",
              path.c_str(), r.written, r.deleted, r.unchanged,
              r.unverified.empty()
                  ? "all read back as written"
                  : (std::to_string(r.unverified.size()) + " did not verify").c_str(),
              backup.c_str());
  return refused || !r.unverified.empty() ? kFailed : kDone;
}

// The port of the one scanner attached, when neither --port nor the
// environment names one (SKELMAR_SYS_ROOT: another /sys tree, for tests).
std::optional<int> FindPort(std::string* path, int* baud) {
  const char* root = std::getenv("SKELMAR_SYS_ROOT");
  const std::vector<scanner::FoundPort> found =
      scanner::FindScannerPorts(root && *root ? root : "/sys");
  auto named = [](const scanner::FoundPort& f) {
    return f.device + (f.product.empty() ? "" : " (" + f.product + ")");
  };
  if (found.empty()) {
    Say("no scanner found: connect it, or name its port with --port");
    return kFailed;
  }
  if (found.size() > 1) {
    for (const scanner::FoundPort& f : found) Say("a scanner on " + named(f));
    return Usage("scanner", std::to_string(found.size()) + " scanners found: name one with --port");
  }
  Say("using the scanner on " + named(found[0]));
  *path = found[0].device;
  *baud = found[0].baud;
  return std::nullopt;
}

}  // namespace

int Scanner(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;
  const std::string& action = p.operands[0];
  if (action != "read" && action != "write") return Usage("scanner", "unknown action " + action);
  std::string path;
  if (const std::string* port = p.value("--port")) path = *port;
  else if (const char* env = std::getenv("SKELMAR_SCANNER_PORT")) path = env;
  int baud = 9600;
  if (path.empty())
    if (std::optional<int> over = FindPort(&path, &baud)) return *over;
  if (action == "write") return WriteList(p, path, baud);
  const std::string* out = p.value("-o");
  const bool import = p.has("--import");
  if (out && import) return Usage("scanner", "-o and --import do not go together");
  if (RefuseRecordFiles({out})) return kFailed;

  std::optional<VerbOutput> output;
  std::string why;
  if (!import) {
    output.emplace(out);
    if (!output->ready(&why)) return Fail(output->name(), why);
  }

  host::SerialPort port;
  std::string model;
  if (!scanner::Connect(port, path, baud, &model, &why)) return Fail(path, why);
  scanner::Client client(port);
  std::vector<scanner::Channel> current;
  {
    HeldSignals held;
    if (!ReadChannels(client, 1, scanner::kChannels, &current, &why)) {
      Fail(path, why + "; nothing was written");
      port.Close();
      return kFailed;  // unless a signal that waited ends the program here
    }
  }
  port.Close();
  std::vector<exchange::Entry> entries;
  for (const scanner::Channel& c : current)
    if (c.index > 0 && !c.empty()) entries.push_back(scanner::ToEntry(c));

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
