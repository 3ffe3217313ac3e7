// skelmar find TEXT: the entries that hold a text, as the browses' find
// shows them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "platform/text/cp437.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/entry_match.h"
#include "store/records.h"

namespace skelmar::verbs {

namespace {

const VerbDef kVerb = {
    "find",
    "Usage: skelmar find TEXT [--field NAME] [--from MHZ] [--to MHZ] [--monitored]\n"
    "                    [--order ORDER] [--format table|native|chirp]\n"
    "Prints the entries of the frequency list that hold TEXT, case ignored,\n"
    "anywhere in a field (the remarks too), as Ctrl-S in the list finds them. An\n"
    "empty TEXT (\"\") finds by the other options alone.\n"
    "\n"
    "  --field NAME     look only in one field: name, service, city, county,\n"
    "                   state, user1, user2 or remarks (every: all of them)\n"
    "  --from MHZ       only frequencies from MHZ up\n"
    "  --to MHZ         only frequencies up to MHZ\n"
    "  --monitored      only the entries marked as monitored\n"
    "  --order ORDER    name (the default), bank, state, service or frequency, in\n"
    "                   that list's order and with its entries (bank leaves out\n"
    "                   the entries without a bank)\n"
    "  --format F       table (name, frequency, service, city, state,\n"
    "                   bank/channel; the default to a terminal), native (the\n"
    "                   default otherwise: every field, UTF-8 CSV) or chirp\n"
    "\n"
    "Exit status: 0 something matched, 1 nothing did, 2 bad usage.\n",
    {{"--field", true},
     {"--from", true},
     {"--to", true},
     {"--monitored", false},
     {"--order", true},
     {"--format", true}},
    "no text to find (\"\" finds by the other options alone)",
    "one text at a time (quote a text with blanks)",
};

struct Order {
  const char* name;
  const Key* key;
};
const Order kOrders[] = {
    {"name", &ScandataRecord::BY_NAME},      {"bank", &ScandataRecord::BY_BANK},
    {"state", &ScandataRecord::BY_STATE},    {"service", &ScandataRecord::BY_SERVICE},
    {"frequency", &ScandataRecord::BY_FREQ},
};

std::string ServiceError() {
  const std::string detail = files::ErrorDetail();
  return files::Error() + (detail.empty() ? "" : " (" + detail + ")");
}

// One column of the table: the value, padded to its width (one column a byte).
void Cell(std::string& line, std::string_view bytes, std::size_t width, bool right = false) {
  const std::size_t pad = bytes.size() < width ? width - bytes.size() : 0;
  if (right) line.append(pad, ' ');
  text::AppendCp437AsUtf8(line, bytes);  // a control byte as its glyph, never raw
  if (!right) line.append(pad, ' ');
  line += "  ";
}

void Trim(std::string& line) { line.erase(line.find_last_not_of(' ') + 1); }

std::string TableHeader() {
  std::string h;
  Cell(h, "Name", 30);
  Cell(h, "Frequency", 10, true);
  Cell(h, "Service", 7);
  Cell(h, "City", 20);
  Cell(h, "State", 5);
  h += "Bank/Channel";
  return h + "\n";
}

std::string TableRow(const exchange::Entry& e) {
  std::string line;
  const ScandataRecord& r = e.rec;
  Cell(line, r.NAME.str(), 30);
  Cell(line, exchange::FormatFrequency(r.FREQ.units()), 10, true);
  Cell(line, r.SERVABVR.str(), 7);
  Cell(line, r.CITY.str(), 20);
  Cell(line, r.STATE.str(), 5);
  if (r.BANK != 0) line += std::to_string(r.BANK) + "/" + std::to_string(r.CHANNEL);
  Trim(line);
  return line + "\n";
}

// --from / --to: a frequency in MHz.
bool Bound(const ParsedArgs& p, const char* option, std::optional<std::int64_t>* units,
           std::string* why) {
  const std::string* v = p.value(option);
  if (!v) return true;
  std::int64_t u = 0;
  const exchange::FreqParse r = exchange::ParseFrequency(*v, &u);
  if (r != exchange::FreqParse::Ok || text::Trim(*v).empty()) {
    *why = std::string(option) + ": " +
           (text::Trim(*v).empty() ? std::string("no frequency given")
                                       : exchange::FrequencyProblem(r, *v));
    return false;
  }
  *units = u;
  return true;
}

}  // namespace

int Find(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;

  EntryMatch match;
  // A text the list cannot hold (a character outside code page 437) is in no
  // entry: nothing matches.
  const bool storable = ToField(p.operands[0], 120, &match.text);
  if (const std::string* f = p.value("--field")) {
    const std::optional<MatchField> field = MatchFieldNamed(*f);
    if (!field)
      return Usage("find",
                   "--field is every, name, service, city, county, state, user1, user2 or remarks");
    match.field = *field;
  }
  std::string why;
  if (!Bound(p, "--from", &match.fromUnits, &why) || !Bound(p, "--to", &match.toUnits, &why))
    return Usage("find", why);
  if (match.fromUnits && match.toUnits && *match.fromUnits > *match.toUnits)
    return Usage("find", "--from is above --to");
  match.monitored = p.has("--monitored");
  const Order* order = &kOrders[0];
  if (const std::string* o = p.value("--order")) {
    order = nullptr;
    for (const Order& k : kOrders)
      if (text::SameFolded(*o, k.name)) order = &k;
    if (!order) return Usage("find", "--order is name, bank, state, service or frequency");
  }
  enum class Out { Table, Native, Chirp };
  std::optional<Out> format;
  if (const std::string* f = p.value("--format")) {
    const std::string v = text::UpperAscii(*f);
    if (v == "TABLE")
      format = Out::Table;
    else if (v == "NATIVE")
      format = Out::Native;
    else if (v == "CHIRP")
      format = Out::Chirp;
    else
      return Usage("find", "--format is table, native or chirp");
  }

  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;
  VerbOutput out(nullptr);
  if (!out.ready(&why)) return Fail(out.name(), why);
  if (!format) format = out.sink().terminal() ? Out::Table : Out::Native;

  // The entries that match, in the order's sequence; the Bank order holds
  // those with a bank, as its list shows them.
  const EntryMatcher matches(match);
  files::KeyedFile::Contains narrow;  // SQLite leaves out what cannot match
  if (!matches.Narrowing(&narrow)) narrow = {};
  const bool bankOrder = order->key == &ScandataRecord::BY_BANK;
  std::size_t found = 0;
  bool readFailed = false;
  const exchange::EntrySource source = [&](const exchange::EntryVisitor& visit) {
    if (!storable) return true;
    exchange::Entry e = exchange::BlankEntry();
    found = 0;
    SCANDATA.ReadAll(*order->key, {}, narrow, &e.rec, &e.remarks, [&](std::uint32_t) {
      if (bankOrder && e.rec.BANK == 0) return true;
      if (!matches(e.rec, e.remarks)) return true;
      ++found;
      visit(e);
      return true;
    });
    readFailed = files::ErrorCode() != 0;
    return !readFailed;
  };

  if (*format == Out::Table) {
    bool headed = false;
    const bool ok = source([&](const exchange::Entry& e) {
      if (!headed) out.sink().buffer() += TableHeader();
      headed = true;
      out.sink().buffer() += TableRow(e);
      out.sink().Spill();
    });
    if (!ok) return Fail(kScandataDef.diskName, ServiceError());
  } else {
    exchange::WriteOptions options;
    options.note = [](const std::string& what) { Say(what); };
    options.highestBank = exchange::HighestStoredBank;
    if (!exchange::WriteEntries(
            *format == Out::Chirp ? exchange::Format::Chirp : exchange::Format::Native, source,
            out.sink(), options)) {
      if (out.sink().failed()) return Fail(out.name(), out.sink().error());
      return Fail(kScandataDef.diskName, ServiceError());
    }
  }
  if (!out.finish(&why)) return Fail(out.name(), why);
  return found > 0 ? kDone : kFailed;
}

}  // namespace skelmar::verbs
