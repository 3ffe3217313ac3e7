// The radio programmer's generic CSV.
//
// Columns are found by their header names. Name, Frequency and Comment are the
// name, frequency and remarks; the memory Location is the bank and channel
// (bank = Location / 100 + 1, channel = Location % 100, so bank 1 holds
// locations 0-99); the settings of the radio (duplex, offset, tones, mode,
// step, skip, power) that differ from their usual values follow the comment in
// the remarks as "{Mode=NFM; Tone=Tone; rToneFreq=100.0}", and an export puts
// them back in their columns.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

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

// What a column of the radio programmer takes, as its reader checks it.
enum class Takes {
  Word,      // one of a list of words (compared without regard to case, written as listed)
  Offset,    // MHz, not negative, up to six decimals
  ToneFreq,  // Hz, above 50 and below 300
  Dtcs,      // a code of octal digits, 0 to 777
  Step,      // kHz, above 0
  Power,     // watts: a number, "W" after it or not
};

const char* const kDuplexes[] = {"", "+", "-", "split", "off", nullptr};
const char* const kToneModes[] = {"", "Tone", "TSQL", "DTCS", "DTCS-R", "TSQL-R", "Cross", nullptr};
const char* const kPolarities[] = {"NN", "NR", "RN", "RR", nullptr};
const char* const kCrossModes[] = {"Tone->Tone", "DTCS->",     "->DTCS", "Tone->DTCS", "DTCS->Tone",
                                   "->Tone",     "DTCS->DTCS", "Tone->", nullptr};
const char* const kModes[] = {"WFM",  "FM",    "NFM", "AM",   "NAM", "DV",   "USB",  "LSB",
                              "CW",   "RTTY",  "DIG", "PKT",  "NCW", "NCWR", "CWR",  "P25",
                              "Auto", "RTTYR", "FSK", "FSKR", "DMR", "DN",   "NXDN", nullptr};
const char* const kSkips[] = {"", "S", "P", nullptr};

// The radio settings kept in the remarks, with the value an export writes
// when the remarks name none.
struct SettingColumn {
  const char* name;
  const char* usual;  // nullptr for Mode: FM, or AM on airband
  Takes takes;
  const char* const* words = nullptr;
};
const SettingColumn kSettings[] = {
    {"Duplex", "", Takes::Word, kDuplexes},
    {"Offset", "0.000000", Takes::Offset},
    {"Tone", "", Takes::Word, kToneModes},
    {"rToneFreq", "88.5", Takes::ToneFreq},
    {"cToneFreq", "88.5", Takes::ToneFreq},
    {"DtcsCode", "023", Takes::Dtcs},
    {"DtcsPolarity", "NN", Takes::Word, kPolarities},
    {"RxDtcsCode", "023", Takes::Dtcs},
    {"CrossMode", "Tone->Tone", Takes::Word, kCrossModes},
    {"Mode", nullptr, Takes::Word, kModes},
    {"TStep", "5.00", Takes::Step},
    {"Skip", "", Takes::Word, kSkips},
    {"Power", "50W", Takes::Power},
};

const SettingColumn* SettingNamed(std::string_view key) {
  for (const SettingColumn& s : kSettings)
    if (key == s.name) return &s;
  return nullptr;
}

const char* UsualMode(std::int64_t units) { return IsAirband(units) ? "AM" : "FM"; }

// digits, a point and digits, or either alone: the whole part and the decimals.
bool PlainDecimal(std::string_view s, std::string_view* whole, std::string_view* frac) {
  std::size_t point = s.find('.');
  *whole = s.substr(0, point);
  *frac = point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  if (whole->empty() && frac->empty()) return false;
  for (std::string_view part : {*whole, *frac})
    for (char c : part)
      if (c < '0' || c > '9') return false;
  return true;
}

double ValueOf(std::string_view s) { return std::strtod(std::string(s).c_str(), nullptr); }

// The form the column takes of value, written into *cell; false when the
// radio programmer would refuse it, with what it takes in *takes.
bool Accepted(const SettingColumn& c, std::string_view value, std::string* cell,
              std::string* takes) {
  std::string_view whole, frac;
  switch (c.takes) {
    case Takes::Word: {
      std::string folded = text::UpperAscii(value);
      *takes = "one of ";
      for (const char* const* w = c.words; *w; ++w) {
        if (text::UpperAscii(*w) == folded) {
          *cell = *w;
          return true;
        }
        *takes += std::string(w == c.words ? "" : ", ") + (**w ? *w : "(empty)");
      }
      return false;
    }
    case Takes::Offset:
      *takes = "a frequency in MHz of up to six decimals";
      if (!PlainDecimal(value, &whole, &frac) || frac.size() > 6 || whole.size() > 9) return false;
      *cell = std::string(whole.empty() ? "0" : whole) + "." + std::string(frac) +
              std::string(6 - frac.size(), '0');
      while (cell->size() > 8 && (*cell)[0] == '0' && (*cell)[1] != '.') cell->erase(0, 1);
      return true;
    case Takes::ToneFreq:
      *takes = "a tone in Hz above 50 and below 300";
      if (!PlainDecimal(value, &whole, &frac) || whole.size() > 3) return false;
      if (ValueOf(value) <= 50 || ValueOf(value) >= 300) return false;
      *cell = value;
      return true;
    case Takes::Dtcs: {
      *takes = "a DTCS code of octal digits such as 023";
      if (value.empty() || value.size() > 3) return false;
      for (char d : value)
        if (d < '0' || d > '7') return false;
      *cell = std::string(3 - value.size(), '0') + std::string(value);
      return true;
    }
    case Takes::Step:
      *takes = "a step in kHz above 0";
      if (!PlainDecimal(value, &whole, &frac) || whole.size() > 6 || ValueOf(value) <= 0)
        return false;
      *cell = value;
      return true;
    case Takes::Power: {
      *takes = "a power in watts such as 50W";
      std::string_view n = value;
      if (!n.empty() && (n.back() == 'W' || n.back() == 'w')) n = text::Trim(n.substr(0, n.size() - 1));
      if (!PlainDecimal(n, &whole, &frac) || whole.size() > 6) return false;
      *cell = value;
      return true;
    }
  }
  return false;
}

bool Number(std::string_view s, double* v) {
  std::string t(text::Trim(s));
  if (t.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(t.c_str(), &end);
  return end && *end == '\0';
}

// Equal as the radio takes them: numbers by value, words without regard to case.
bool SameSetting(std::string_view a, std::string_view b) {
  double x = 0, y = 0;
  if (Number(a, &x) && Number(b, &y)) return x == y;
  return text::UpperAscii(text::Trim(a)) == text::UpperAscii(text::Trim(b));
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

  bool commentRows() const override { return true; }

  bool Map(FieldReader& f, Entry& e) override {
    if (!f.Text(name_, text::Trim(f.raw(name_)), e.rec.NAME) || !f.Frequency(freq_, e.rec.FREQ))
      return false;
    std::string_view loc = text::Trim(f.raw(location_));
    if (!loc.empty()) {
      int l = 0;
      if (!ParseSmall(loc, kLocations - 1, &l))
        return f.Fail(location_, Quoted(loc) + " is not a memory location from 0 to " +
                                     std::to_string(kLocations - 1));
      e.rec.BANK = static_cast<std::uint8_t>(l / kChannelsPerBank + 1);
      e.rec.CHANNEL = static_cast<std::uint8_t>(l % kChannelsPerBank);
    }
    std::vector<Setting> kept;
    for (std::size_t i = 0; i < std::size(kSettings); ++i) {
      std::string_view v = text::Trim(f.raw(settings_[i]));
      std::string_view usual =
          kSettings[i].usual ? kSettings[i].usual : UsualMode(e.rec.FREQ.units());
      if (settings_[i] < 0 || v.empty() || SameSetting(v, usual)) continue;
      kept.push_back({kSettings[i].name, std::string(v)});
    }
    std::string remarks = WithSettings(text::Trim(f.raw(comment_)), kept);
    return f.Text(comment_ >= 0 ? comment_ : freq_, remarks, e.remarks);
  }

 private:
  int location_, name_, freq_, comment_;
  std::vector<int> settings_;
};

// The location the bank and channel give, or -1 when they give none.
int NaturalLocation(int bank, int channel) {
  if (bank == 0 || channel >= kChannelsPerBank) return -1;
  return (bank - 1) * kChannelsPerBank + channel;
}
int NaturalLocation(const ScandataRecord& r) { return NaturalLocation(r.BANK, r.CHANNEL); }

}  // namespace

bool ChirpHeader(const std::vector<std::string>& header) {
  return ColumnOf(header, "Location") >= 0 && ColumnOf(header, "Frequency") >= 0 &&
         ColumnOf(header, "Name") >= 0;
}

std::unique_ptr<RowMapper> ChirpRows(const std::vector<std::string>& header, std::string* why) {
  if (ColumnOf(header, "Name") < 0 || ColumnOf(header, "Frequency") < 0) {
    *why = "a CHIRP file needs the columns Name and Frequency";
    return nullptr;
  }
  return std::make_unique<ChirpMapper>(header);
}

bool WriteChirp(const EntrySource& source, Sink& out, const WriteOptions& options) {
  // Entries whose bank gives no location, or one an earlier entry took,
  // follow the highest location the banks give: from the bank key when the
  // source has one, else from a first look at every entry.
  int highest = -1;
  if (options.highestBank) {
    std::uint8_t bank = 0, channel = 0;
    if (!options.highestBank(kChannelsPerBank, &bank, &channel)) return false;
    highest = NaturalLocation(bank, channel);
  } else if (!source(
                 [&](const Entry& e) { highest = std::max(highest, NaturalLocation(e.rec)); })) {
    return false;
  }
  const Note& note = options.note;
  std::vector<bool> taken(kLocations, false);
  int next = highest + 1;

  std::vector<std::string> row(kColumns, kColumns + kColumnCount);
  AppendCsvRecord(out.buffer(), row);
  const std::size_t location = ExportColumn("Location"), name = ExportColumn("Name"),
                    frequency = ExportColumn("Frequency"), comment = ExportColumn("Comment");
  std::vector<std::size_t> settingColumns;
  for (const SettingColumn& s : kSettings) settingColumns.push_back(ExportColumn(s.name));
  std::vector<Setting> unknown;
  std::string takes;
  return source([&](const Entry& e) {
    std::string entryName = Utf8(e.rec.NAME);
    auto tell = [&](const std::string& what) {
      if (note)
        note(Quoted(entryName) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": " + what);
    };
    // The radio programmer passes over a row of frequency 0, and reads a
    // negative one as another frequency.
    if (e.rec.FREQ.units() <= 0) {
      tell("left out: CHIRP takes no frequency of 0 or below");
      return;
    }
    int loc = NaturalLocation(e.rec);
    if (loc < 0 || taken[static_cast<std::size_t>(loc)])
      loc = next++;
    else
      taken[static_cast<std::size_t>(loc)] = true;
    std::string remarks = Utf8(e.remarks);
    std::optional<std::vector<Setting>> settings = Settings(remarks);
    for (std::string& c : row) c.clear();
    row[location] = std::to_string(loc);
    row[name] = entryName;
    row[frequency] = FrequencyMhz(e, 6);
    for (std::size_t i = 0; i < std::size(kSettings); ++i)
      row[settingColumns[i]] =
          kSettings[i].usual ? kSettings[i].usual : UsualMode(e.rec.FREQ.units());
    unknown.clear();
    if (settings) {
      for (const Setting& kept : *settings) {
        const SettingColumn* s = SettingNamed(kept.key);
        std::string_view value = text::Trim(kept.value);
        if (kept.key == kExactFrequencyKey) {
          // the Frequency column's
        } else if (!s) {
          unknown.push_back(kept);
        } else if (!value.empty() &&
                   !Accepted(*s, value,
                             &row[settingColumns[static_cast<std::size_t>(s - kSettings)]],
                             &takes)) {
          tell(std::string(s->name) + ": " + Quoted(value) + " is not " + takes +
               ", which CHIRP takes; left out");
        }
      }
    }
    // Settings this list does not know stay in the comment.
    row[comment] = settings ? WithSettings(Comment(remarks), unknown) : remarks;
    AppendCsvRecord(out.buffer(), row);
    out.Spill();
  });
}

}  // namespace skelmar::exchange
