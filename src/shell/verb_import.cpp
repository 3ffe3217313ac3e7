// skelmar import FILE: adds the entries of a list file in one transaction.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/text.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/records.h"

namespace skelmar::verbs {

namespace {

const VerbDef kVerb = {
    "import",
    "Usage: skelmar import FILE [--format native|chirp|radioreference] [--dry-run]\n"
    "                      [--allow-duplicates] [--skip-bad] [--services FILE]\n"
    "                      [--county NAME] [--state ST] [--no-clash]\n"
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
    "Service codes the entries name that the service list lacks are added.\n",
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

using exchange::Problem;

std::string At(const std::string& file, const Problem& p) {
  return file + ":" + exchange::Describe(p);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The entries that would share a bank (above 0) and channel with a stored
// entry or one earlier in the file: each said with its line; with refuse,
// taken out of the plan. False, with *why, when the list could not be read.
bool Clashes(const std::string& path, exchange::ImportPlan& plan, bool refuse, bool dryRun,
             std::size_t* found, std::string* why) {
  using Slot = std::pair<int, int>;
  std::map<Slot, std::uint32_t> stored;  // a record holding each slot the plan asks for
  for (const exchange::Entry& e : plan.entries)
    if (e.rec.BANK > 0) stored.emplace(Slot{e.rec.BANK, e.rec.CHANNEL}, 0);
  if (stored.empty()) return true;
  // A dry run without a list here: only the file's own entries can clash.
  if (SCANDATA.IsOpen()) {
    SCANDATA.KeyValues(ScandataRecord::BY_BANK, [&](std::uint32_t recno, const void* record) {
      const auto& r = *static_cast<const ScandataRecord*>(record);
      auto it = stored.find(Slot{r.BANK, r.CHANNEL});
      if (it != stored.end() && it->second == 0) it->second = recno;
      return true;
    });
    if (files::ErrorCode() != 0) {
      *why = files::Error();
      return false;
    }
  }
  std::map<Slot, const exchange::Entry*> inFile;
  std::vector<exchange::Entry> kept;
  *found = 0;
  for (exchange::Entry& e : plan.entries) {
    const Slot slot{e.rec.BANK, e.rec.CHANNEL};
    std::string holder;
    if (e.rec.BANK > 0) {
      if (const std::uint32_t recno = stored[slot]) {
        SCANDATA.Get(recno);
        holder = "\"" + exchange::Cp437ToUtf8Trimmed(SCA.NAME.view()) + "\" in the list";
      } else if (auto it = inFile.find(slot); it != inFile.end()) {
        holder = "\"" + exchange::Cp437ToUtf8Trimmed(it->second->rec.NAME.view()) +
                 "\" of line " + std::to_string(it->second->line);
      }
    }
    if (holder.empty()) {
      if (e.rec.BANK > 0) inFile.emplace(slot, &e);
      kept.push_back(std::move(e));
      continue;
    }
    ++*found;
    Say(path + ":" + std::to_string(e.line) + ": \"" +
        exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view()) + "\": bank " +
        std::to_string(e.rec.BANK) + " channel " + std::to_string(e.rec.CHANNEL) +
        " is held by " + holder +
        (refuse ? "; skipped" : dryRun ? "; would be added all the same" : "; added all the same"));
    if (!refuse) kept.push_back(std::move(e));
  }
  plan.entries = std::move(kept);
  return true;
}

}  // namespace

int Import(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;
  const std::string& path = p.operands[0];
  std::optional<exchange::Format> format;
  if (const std::string* f = p.value("--format")) {
    format = exchange::FormatNamed(*f);
    if (!format || *format == exchange::Format::Gqrx)
      return Usage("import", "--format is native, chirp or radioreference");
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

  // Everything is read and checked before the list is touched.
  std::string data, why;
  if (!ReadWholeFile(path, &data, &why)) return Fail(path, why);
  exchange::ReadResult rows = exchange::ReadEntries(data, format, read);
  std::vector<exchange::ServiceCode> services;
  std::vector<std::string> badLines;
  if (rows.fatal) {
    for (const Problem& b : rows.bad) Say(At(path, b));
    Say(At(path, *rows.fatal));
    Say(path + ": nothing was stored");
    return kFailed;
  }
  for (const Problem& n : rows.notes) Say(At(path, n));
  for (const Problem& b : rows.bad) badLines.push_back(At(path, b));
  if (const std::string* s = p.value("--services")) {
    std::string text;
    if (!ReadWholeFile(*s, &text, &why)) return Fail(*s, why);
    exchange::ServicesResult codes = exchange::ReadServices(text);
    for (const Problem& b : codes.bad) badLines.push_back(At(*s, b));
    if (codes.fatal) {
      for (const std::string& b : badLines) Say(b);
      Say(At(*s, *codes.fatal));
      Say(path + ": nothing was stored");
      return kFailed;
    }
    services = std::move(codes.codes);
  }
  if (!badLines.empty()) {
    for (const std::string& b : badLines) Say(b + (skipBad ? "; row skipped" : ""));
    if (!skipBad) {
      Say(path + ": " + Plural(badLines.size(), "bad row", "bad rows") + "; nothing was stored");
      return kFailed;
    }
  }

  // A dry run creates nothing: without a list here, nothing is stored yet.
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, dryRun ? NoList::Empty : NoList::Create))
    return *over;
  exchange::ImportPlan plan =
      exchange::PlanImport(std::move(rows.entries), services, p.has("--allow-duplicates"));
  for (const Problem& d : plan.duplicates) Say(At(path, d));
  const bool refuseClashes = p.has("--no-clash");
  std::size_t clashes = 0;
  if (!Clashes(path, plan, refuseClashes, dryRun, &clashes, &why)) return Fail(path, why);
  for (const exchange::ServiceCode& c : plan.services) {
    const std::string& file = c.fromServicesFile ? *p.value("--services") : path;
    std::string where = c.line > 0 ? file + ":" + std::to_string(c.line) : file;
    Say(where + ": service code " + exchange::Cp437ToUtf8Trimmed(c.ABVR.view()) +
        (dryRun ? " would be added as \"" : " added as \"") +
        exchange::Cp437ToUtf8Trimmed(c.SERV.view()) + "\"");
  }

  std::string summary = Plural(plan.entries.size(), "entry", "entries") + ", " +
                        Plural(plan.services.size(), "service code", "service codes");
  std::string skipped;
  if (!plan.duplicates.empty())
    skipped += "; " + Plural(plan.duplicates.size(), "duplicate", "duplicates") + " skipped";
  if (refuseClashes && clashes > 0)
    skipped += "; " + Plural(clashes, "clash", "clashes") + " skipped";
  if (skipBad && !badLines.empty())
    skipped += "; " + Plural(badLines.size(), "bad row", "bad rows") + " skipped";

  if (dryRun) {
    std::string out;
    for (const exchange::Entry& e : plan.entries) {
      char numbers[64];
      std::snprintf(numbers, sizeof numbers, "%10s  bank %u channel %u",
                    exchange::FormatFrequency(e.rec.FREQ.units()).c_str(), e.rec.BANK,
                    e.rec.CHANNEL);
      std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
      std::string code = exchange::Cp437ToUtf8Trimmed(e.rec.SERVABVR.view());
      out += path + ":" + std::to_string(e.line) + ": would add \"" + name + "\" " +
             std::string(name.size() < 30 ? 30 - name.size() : 0, ' ') + numbers +
             (code.empty() ? "" : "  service " + code) + "\n";
    }
    std::fputs(out.c_str(), stdout);
    std::printf("%s: dry run: %s would be added%s; nothing was stored\n", path.c_str(),
                summary.c_str(), skipped.c_str());
    return kDone;
  }
  if (!exchange::StoreImport(plan, &why)) return Fail(path, why);
  std::printf("%s: %s added%s\n", path.c_str(), summary.c_str(), skipped.c_str());
  return kDone;
}

}  // namespace skelmar::verbs
