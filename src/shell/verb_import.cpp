// skelmar import FILE: adds the entries of a list file in one transaction,
// storing them as they are read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/text.h"
#include "platform/host/mapped_input.h"
#include "platform/host/spool.h"
#include "shell/open_files.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/records.h"

namespace skelmar::verbs {

namespace {

// The formats come from the table of formats.
const VerbDef& Verb() {
  using exchange::FormatRow;
  using exchange::Way;
  static const std::string help =
      WrapUsage("Usage: skelmar import FILE ",
                "[--format " + exchange::FormatNames(Way::Import, &FormatRow::name, "|") +
                    "] [--dry-run] [--allow-duplicates] [--skip-bad] [--services FILE] "
                    "[--county NAME] [--state ST] [--no-clash]",
                22) +
      "Adds the entries of FILE (- for standard input) to the frequency list, all or\n"
      "nothing: a bad row is reported with its line and column and nothing is stored.\n"
      "\n"
      "  --format F          the kind of file; recognised from its header line when\n"
      "                      not given\n"
      "  --dry-run           print what would be added and store nothing\n"
      "  --allow-duplicates  add entries whose name and frequency are already in the\n"
      "                      list (or earlier in the file); otherwise they are skipped\n"
      "  --skip-bad          skip bad rows (listing each) instead of storing nothing\n"
      "  --services FILE     service codes (SERV,ABVR) to add with their descriptions\n"
      "  --county NAME       county of a RadioReference file's entries\n"
      "  --state ST          state of a RadioReference file's entries\n"
      "  --no-clash          skip entries whose bank and channel an entry of the list\n"
      "                      (or one earlier in the file) holds; otherwise each such\n"
      "                      clash is said and the entry is added\n"
      "Service codes the entries name that the service list lacks are added.\n";
  static const VerbDef verb = {
      "import",
      help.c_str(),
      {{"--format", true},
       {"--dry-run", false},
       {"--allow-duplicates", false},
       {"--skip-bad", false},
       {"--services", true},
       {"--county", true},
       {"--state", true},
       {"--no-clash", false}},
      "no file to import",
      "one file at a time",
  };
  return verb;
}

using exchange::Problem;

std::string At(const std::string& file, const Problem& p) {
  return file + ":" + exchange::Describe(p);
}

// Gives "1 entry" for 1 but "0 entries" and "2 entries" for other counts.
std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

using host::MappedInput;
using host::Spool;

// Says each message of a spool (with suffix after it), the lines as Say
// writes them but many to a write: a long list of clashes or duplicates is
// not a write a line.
void SayEach(Spool& spool, std::string_view suffix = {}) {
  std::string lines;
  auto flush = [&] {
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    lines.clear();
  };
  spool.Each([&](const std::string& text) {
    lines.append("skelmar: ").append(text).append(suffix).push_back('\n');
    if (lines.size() >= (std::size_t{1} << 16)) flush();
  });
  flush();
}

// The record files this run made, taken away again when it stores nothing:
// a failed import leaves the directory as it found it.
class MadeFiles {
 public:
  MadeFiles() {
    for (const files::KeyedFile* f : kRecordFiles)
      if (::access(f->def().diskName, F_OK) != 0) made_.push_back(f->def().diskName);
  }
  void Remove() {
    G_CLOSEFILES();
    for (const std::string& name : made_)
      for (const char* side : {"", "-wal", "-shm"}) ::unlink((name + side).c_str());
    made_.clear();
  }

 private:
  std::vector<std::string> made_;
};

std::string WouldAdd(const std::string& path, const exchange::Entry& e) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%10s  bank %u channel %u",
                exchange::FormatFrequency(e.rec.FREQ.units()).c_str(), e.rec.BANK, e.rec.CHANNEL);
  std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
  std::string code = exchange::Cp437ToUtf8Trimmed(e.rec.SERVABVR.view());
  // Padded by characters, not bytes: a name with é lines up with the rest.
  std::size_t width = 0;
  for (unsigned char c : name) width += (c & 0xC0) != 0x80;
  return path + ":" + std::to_string(e.line) + ": would add \"" + name + "\" " +
         std::string(width < 30 ? 30 - width : 0, ' ') + numbers +
         (code.empty() ? "" : "  service " + code) + "\n";
}

// Clashes of bank and channel: an entry given a bank (above 0) and channel
// that a stored entry, or one earlier in the file, already holds is said with
// its line and the entry holding it; with refuse it is passed over. The slots
// the list held are read once from the bank key alone (at most one a slot).
class ClashCheck {
 public:
  ClashCheck(const std::string& path, bool refuse, bool dryRun)
      : path_(path), refuse_(refuse), dryRun_(dryRun) {}

  bool ReadList(std::string* why) {
    if (!SCANDATA.IsOpen() || SCANDATA.Records() == 0) return true;
    SCANDATA.KeyValues(ScandataRecord::BY_BANK, [&](std::uint32_t recno, const void* record) {
      const auto& r = *static_cast<const ScandataRecord*>(record);
      if (r.BANK > 0) stored_.emplace(Slot{r.BANK, r.CHANNEL}, recno);
      return true;
    });
    if (files::ErrorCode() == 0) return true;
    *why = files::Error();
    return false;
  }

  // Whether the entry is to be added; a clash is kept in said.
  bool Admit(const exchange::Entry& e, Spool& said) {
    if (e.rec.BANK == 0) return true;
    const Slot slot{e.rec.BANK, e.rec.CHANNEL};
    const std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
    std::string holder;
    if (auto it = stored_.find(slot); it != stored_.end()) {
      SCANDATA.Get(it->second);
      holder = "\"" + exchange::Cp437ToUtf8Trimmed(SCA.NAME.view()) + "\" in the list";
    } else if (auto at = inFile_.find(slot); at != inFile_.end()) {
      holder = "\"" + at->second.first + "\" of line " + std::to_string(at->second.second);
    }
    if (holder.empty()) {
      inFile_.emplace(slot, std::make_pair(name, e.line));
      return true;
    }
    said.Add(path_ + ":" + std::to_string(e.line) + ": \"" + name + "\": bank " +
             std::to_string(e.rec.BANK) + " channel " + std::to_string(e.rec.CHANNEL) +
             " is held by " + holder +
             (refuse_ ? "; skipped" : dryRun_ ? "; would be added all the same"
                                              : "; added all the same"));
    return !refuse_;
  }

 private:
  using Slot = std::pair<int, int>;
  const std::string& path_;
  bool refuse_, dryRun_;
  std::map<Slot, std::uint32_t> stored_;                 // a record holding each slot
  std::map<Slot, std::pair<std::string, int>> inFile_;  // name and line
};

}  // namespace

int Import(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(Verb(), args, &p)) return *over;
  const std::string& path = p.operands[0];
  std::optional<exchange::Format> format;
  if (const std::string* f = p.value("--format")) {
    format = exchange::FormatNamed(*f);
    if (!format || !exchange::Can(exchange::RowOf(*format), exchange::Way::Import))
      return Usage("import", "--format is " + exchange::FormatChoice(exchange::Way::Import,
                                                                     &exchange::FormatRow::name));
  }
  exchange::ReadOptions read;
  if (const std::string* c = p.value("--county")) read.county = *c;
  if (const std::string* s = p.value("--state")) read.state = *s;
  std::string bytes;
  if (!ToField(read.county, 20, &bytes))
    return Usage("import", "--county takes a county of up to 20 characters");
  if (!ToField(read.state, 2, &bytes))
    return Usage("import", "--state takes a state of two letters");
  const bool dryRun = p.has("--dry-run");
  const bool skipBad = p.has("--skip-bad");

  std::string why;
  MappedInput input;
  if (!input.Open(path, &why)) return Fail(path, why);
  // The services file is small: read whole first, its faults told after the
  // list's.
  const std::string* servicesPath = p.value("--services");
  std::optional<std::string> servicesUnread;
  exchange::ServicesResult codes;
  if (servicesPath) {
    std::string text;
    if (!ReadWholeFile(*servicesPath, &text, &why))
      servicesUnread = why;
    else
      codes = exchange::ReadServices(text);
  }
  const bool servicesGood = !servicesUnread && !codes.fatal;

  // The rows are checked and stored as they are read, into one batch that is
  // committed only when every row was good (or skipped) and every write was.
  // A dry run gives its batch up; so does any failure.
  VerbFiles files;
  MadeFiles made;
  bool listOpen = false;
  if (servicesGood) {
    if (std::optional<int> over = OpenRecordFiles(files, dryRun ? NoList::Empty : NoList::Create))
      return *over;
    listOpen = SCANDATA.IsOpen();
  }
  exchange::ImportRun run(codes.codes, p.has("--allow-duplicates"), listOpen);
  const bool refuseClashes = p.has("--no-clash");
  ClashCheck clash(path, refuseClashes, dryRun);
  Spool bad, duplicates, wouldAdd, clashes;
  if (servicesGood && !clash.ReadList(&why)) return Fail(kScandataDef.diskName, why);
  run.Admit([&](const exchange::Entry& e) { return clash.Admit(e, clashes); });
  bool storing = servicesGood && (skipBad || codes.bad.empty());
  std::string failure;  // a read or write of the list that failed
  if (storing && !run.Begin(&failure)) storing = false;
  exchange::ReadResult rows = exchange::ReadEntries(
      input.bytes(), format, read,
      [&](exchange::Entry& e, std::size_t at) {
        input.DoneBefore(at);
        if (!storing) return;
        Problem d;
        switch (run.Take(e, &d, &failure)) {
          case exchange::ImportRun::Took::Added:
            if (dryRun) wouldAdd.Add(WouldAdd(path, e));
            break;
          case exchange::ImportRun::Took::Duplicate:
            duplicates.Add(At(path, d));
            break;
          case exchange::ImportRun::Took::Refused:  // the clash check said why
            break;
          case exchange::ImportRun::Took::Failed:
            storing = false;
            break;
        }
      },
      [&](const Problem& b, std::size_t at) {
        input.DoneBefore(at);
        bad.Add(At(path, b));
        if (!skipBad) storing = false;
      });
  auto nothingStored = [&](int status) {
    run.Abandon();
    made.Remove();
    return status;
  };
  if (rows.fatal) {
    SayEach(bad);
    Say(At(path, *rows.fatal));
    Say(path + ": nothing was stored");
    return nothingStored(kFailed);
  }
  for (const Problem& n : rows.notes) Say(At(path, n));
  if (servicesUnread) return nothingStored(Fail(*servicesPath, *servicesUnread));
  const std::size_t badRows = bad.count() + codes.bad.size();
  if (codes.fatal) {
    SayEach(bad);
    for (const Problem& b : codes.bad) Say(At(*servicesPath, b));
    Say(At(*servicesPath, *codes.fatal));
    Say(path + ": nothing was stored");
    return nothingStored(kFailed);
  }
  if (badRows > 0) {
    const char* suffix = skipBad ? "; row skipped" : "";
    SayEach(bad, suffix);
    for (const Problem& b : codes.bad) Say(At(*servicesPath, b) + suffix);
    if (!skipBad) {
      Say(path + ": " + Plural(badRows, "bad row", "bad rows") + "; nothing was stored");
      return nothingStored(kFailed);
    }
  }
  SayEach(duplicates);
  SayEach(clashes);
  for (const exchange::ServiceCode& c : run.services()) {
    const std::string& file = c.fromServicesFile ? *servicesPath : path;
    std::string where = c.line > 0 ? file + ":" + std::to_string(c.line) : file;
    Say(where + ": service code " + exchange::Cp437ToUtf8Trimmed(c.ABVR.view()) +
        (dryRun ? " would be added as \"" : " added as \"") +
        exchange::Cp437ToUtf8Trimmed(c.SERV.view()) + "\"");
  }
  if (!failure.empty()) return nothingStored(Fail(path, failure));
  if (const std::string rounded = exchange::RoundedMessage(rows); !rounded.empty())
    Say(path + ": " + rounded);

  std::string summary = Plural(run.added(), "entry", "entries") + ", " +
                        Plural(run.services().size(), "service code", "service codes");
  std::string skipped;
  if (duplicates.count() > 0)
    skipped += "; " + Plural(duplicates.count(), "duplicate", "duplicates") + " skipped";
  if (skipBad && badRows > 0) skipped += "; " + Plural(badRows, "bad row", "bad rows") + " skipped";
  if (refuseClashes && clashes.count() > 0)
    skipped += "; " + Plural(clashes.count(), "clash", "clashes") + " skipped";

  if (dryRun) {
    run.Abandon();
    wouldAdd.Each(
        [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); });
    std::printf("%s: dry run: %s would be added%s; nothing was stored\n", path.c_str(),
                summary.c_str(), skipped.c_str());
    return kDone;
  }
  if (!run.Commit(&why)) return Fail(path, why);
  std::printf("%s: %s added%s\n", path.c_str(), summary.c_str(), skipped.c_str());
  return kDone;
}

}  // namespace skelmar::verbs
