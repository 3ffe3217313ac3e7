// The radio programmer's generic CSV.
//
// Columns are found by their header names. Name, Frequency and Comment are the
// name, frequency and remarks; the memory Location is the bank and channel
// (bank = Location / 100 + 1, channel = Location % 100, so bank 1 holds
// locations 0-99); the settings of the radio (duplex, offset, tones, mode,
// step, skip, power) that differ from their usual values follow the comment in
// the remarks as "{Mode=NFM; Tone=Tone; rToneFreq=100.0}", and an export puts
// them back in their columns.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"

namespace skelmar::exchange {

namespace {

constexpr int kChannelsPerBank = 100;
constexpr int kLocations = 255 * kChannelsPerBank;  // bank 1 .. 255

// The columns an export writes, in order.
const char* const kColumns[] = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};
constexpr int kColumnCount = sizeof kColumns / sizeof kColumns[0];

// Where a column named in kColumns stands in an export's row.
std::size_t ExportColumn(const char* name) {
  std::size_t col = 0;
  while (std::strcmp(kColumns[col], name) != 0) ++col;
  return col;
}

// The radio settings kept in the remarks, with the value an export writes
// when the remarks name none.
struct SettingColumn {
  const char* name;
  const char* usual;  // nullptr for Mode: FM, or AM on airband
};
const SettingColumn kSettings[] = {
    {"Duplex", ""},         {"Offset", "0.000000"}, {"Tone", ""},
    {"rToneFreq", "88.5"},  {"cToneFreq", "88.5"},  {"DtcsCode", "023"},
    {"DtcsPolarity", "NN"}, {"RxDtcsCode", "023"},  {"CrossMode", "Tone->Tone"},
    {"Mode", nullptr},      {"TStep", "5.00"},      {"Skip", ""},
    {"Power", ""},
};

const char* UsualMode(std::int64_t units) { return IsAirband(units) ? "AM" : "FM"; }

bool Number(std::string_view s, double* v) {
  std::string t(Trim(s));
  if (t.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(t.c_str(), &end);
  return end && *end == '\0';
}

// Equal as the radio takes them: numbers by value, words without regard to case.
bool SameSetting(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  if (Number(a, &x) && Number(b, &y)) return x == y;
  return Folded(Trim(a)) == Folded(Trim(b));
}

class ChirpMapper : public RowMapper {
 public:
  explicit ChirpMapper(const std::vector<std::string>& header)
      : location_(ColumnOf(header, "Location")),
        name_(ColumnOf(header, "Name")),
        freq_(ColumnOf(header, "Frequency")),
        comment_(ColumnOf(header, "Comment")) {
    for (const SettingColumn& s : kSettings) settings_.push_back(ColumnOf(header, s.name));
  }

  bool Map(FieldReader& f, Entry& e) override {
    if (!f.Text(name_, Trim(f.raw(name_)), e.rec.NAME) || !f.Frequency(freq_, e.rec.FREQ))
      return false;
    std::string_view loc = Trim(f.raw(location_));
    if (!loc.empty()) {
      int l = 0;
      if (!ParseSmall(loc, kLocations - 1, &l))
        return f.Fail(location_, "\"" + std::string(loc) +
                                     "\" is not a memory location from 0 to " +
                                     std::to_string(kLocations - 1));
      e.rec.BANK = static_cast<std::uint8_t>(l / kChannelsPerBank + 1);
      e.rec.CHANNEL = static_cast<std::uint8_t>(l % kChannelsPerBank);
    }
    std::vector<Setting> kept;
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
      std::string_view v = Trim(f.raw(settings_[i]));
      std::string_view usual =
          kSettings[i].usual ? kSettings[i].usual : UsualMode(e.rec.FREQ.units());
      if (settings_[i] < 0 || v.empty() || SameSetting(v, usual)) continue;
      kept.push_back({kSettings[i].name, std::string(v)});
    }
    std::string remarks = WithSettings(Trim(f.raw(comment_)), kept);
    return f.Text(comment_ >= 0 ? comment_ : freq_, remarks, e.remarks);
  }

 private:
  int location_, name_, freq_, comment_;
  std::vector<int> settings_;
};

std::string ChirpFrequency(std::int64_t units) {
  bool neg = units < 0;
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-units) : static_cast<std::uint64_t>(units);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%06" PRIu64, neg ? "-" : "", a / 10000,
                (a % 10000) * 100);
  return buf;
}

// The location the bank and channel give, or -1 when they give none.
int NaturalLocation(const ScandataRecord& r) {
  if (r.BANK == 0 || r.CHANNEL >= kChannelsPerBank) return -1;
  return (r.BANK - 1) * kChannelsPerBank + r.CHANNEL;
}

}  // namespace

std::unique_ptr<RowMapper> ChirpRows(const std::vector<std::string>& header, std::string* why) {
  if (ColumnOf(header, "Name") < 0 || ColumnOf(header, "Frequency") < 0) {
    *why = "a CHIRP file needs the columns Name and Frequency";
    return nullptr;
  }
  return std::make_unique<ChirpMapper>(header);
}

bool WriteChirp(const EntrySource& source, Sink& out) {
  // First look: the highest location the banks give; entries that give none,
  // or one an earlier entry took, follow it.
  int highest = -1;
  if (!source([&](const Entry& e) { highest = std::max(highest, NaturalLocation(e.rec)); }))
    return false;
  std::vector<bool> taken(kLocations, false);
  int next = highest + 1;

  std::vector<std::string> row(kColumns, kColumns + kColumnCount);
  AppendCsvRecord(out.buffer(), row);
  const std::size_t location = ExportColumn("Location"), name = ExportColumn("Name"),
                    frequency = ExportColumn("Frequency"), comment = ExportColumn("Comment");
  std::vector<std::size_t> settingColumns;
  for (const SettingColumn& s : kSettings) settingColumns.push_back(ExportColumn(s.name));
  return source([&](const Entry& e) {
    int loc = NaturalLocation(e.rec);
    if (loc < 0 || taken[static_cast<std::size_t>(loc)])
      loc = next++;
    else
      taken[static_cast<std::size_t>(loc)] = true;
    std::string remarks = Utf8(e.remarks);
    std::optional<std::vector<Setting>> settings = Settings(remarks);
    for (std::string& c : row) c.clear();
    row[location] = std::to_string(loc);
    row[name] = Utf8(e.rec.NAME);
    row[frequency] = ChirpFrequency(e.rec.FREQ.units());
    row[comment] = settings ? std::string(Comment(remarks)) : remarks;
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
      const SettingColumn& s = kSettings[i];
      std::string& cell = row[settingColumns[i]];
      cell = s.usual ? s.usual : UsualMode(e.rec.FREQ.units());
      if (settings)
        for (const Setting& kept : *settings)
          if (kept.key == s.name) cell = kept.value;
    }
    AppendCsvRecord(out.buffer(), row);
    out.Spill();
  });
}

}  // namespace skelmar::exchange
