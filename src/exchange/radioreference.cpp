// The frequency database's CSV export of a county, an agency or a category.
//
// Frequency Output is the frequency; the Alpha Tag is the name, or the
// Description where the row has no alpha tag (cut to the 30 characters of the
// name; the whole description is then in the remarks). The remarks hold the
// description (when it is not the name), the agency, the FCC callsign, and the
// mode, tones and repeater input as the radio programmer's settings:
// "Sheriff Dispatch; Greene County; FCC KNFA123 {Mode=NFM; Tone=TSQL;
// cToneFreq=156.7; Duplex=+; Offset=5.000000}". A mode or tone it has no
// setting for stays words ("ProVoice (digital)"). The Tag chooses the service
// code (table below); County and State come from columns of those names or
// from the command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

struct TagService {
  const char* tag;          // the database's tag, folded, '-' read as a blank
  const char* code;         // service code
  const char* description;  // description of a code the service list lacks
};

// clang-format off
const TagService kTagServices[] = {
    {"LAW DISPATCH",   "LAW",   "Law Enforcement"},
    {"LAW TAC",        "LAW",   "Law Enforcement"},
    {"LAW TALK",       "LAW",   "Law Enforcement"},
    {"FIRE DISPATCH",  "FIRE",  "Fire"},
    {"FIRE TAC",       "FIRE",  "Fire"},
    {"FIRE TALK",      "FIRE",  "Fire"},
    {"EMS DISPATCH",   "EMS",   "EMS"},
    {"EMS TAC",        "EMS",   "EMS"},
    {"EMS TALK",       "EMS",   "EMS"},
    {"HOSPITAL",       "EMS",   "EMS"},
    {"MULTI DISPATCH", "MULTI", "Multi-Agency"},
    {"MULTI TAC",      "MULTI", "Multi-Agency"},
    {"MULTI TALK",     "MULTI", "Multi-Agency"},
    {"INTEROP",        "MULTI", "Multi-Agency"},
    {"EMERGENCY OPS",  "EMGT",  "Emergency Management"},
    {"PUBLIC WORKS",   "PUBW",  "Public Works"},
    {"UTILITIES",      "UTIL",  "Utilities"},
    {"TRANSPORTATION", "TRANS", "Transportation"},
    {"AIRCRAFT",       "AIR",   "Aircraft"},
    {"RAILROAD",       "RAIL",  "Railroad"},
    {"MILITARY",       "MIL",   "Military"},
    {"FEDERAL",        "FED",   "Federal"},
    {"CORRECTIONS",    "CORR",  "Corrections"},
    {"SECURITY",       "SEC",   "Security"},
    {"SCHOOLS",        "SCHL",  "Schools"},
    {"BUSINESS",       "BUS",   "Business"},
    {"MEDIA",          "MEDIA", "Media"},
    {"HAM",            "HAM",   "Amateur Radio"},
    {"DATA",           "DATA",  "Data"},
};
const TagService kOtherService = {"", "OTHER", "Other"};
// clang-format on

const TagService* ServiceOfTag(std::string_view tag) {
  std::string t = text::UpperAscii(text::Trim(tag));
  if (t.empty()) return nullptr;
  for (char& c : t)
    if (c == '-') c = ' ';
  for (const TagService& s : kTagServices)
    if (t == s.tag) return &s;
  return &kOtherService;
}

// The database's modes as the radio programmer names them; nullptr for a
// mode it has no name for.
struct ModeName {
  const char* mode;  // the database's, folded
  const char* setting;
  bool digital;
};
const ModeName kModes[] = {
    {"FMN", "NFM", false},    {"NFM", "NFM", false},         {"FM", "FM", false},
    {"AM", "AM", false},      {"WFM", "WFM", false},         {"USB", "USB", false},
    {"LSB", "LSB", false},    {"CW", "CW", false},           {"P25", "P25", true},
    {"P25E", "P25", true},    {"P25 PHASE II", "P25", true}, {"DMR", "DMR", true},
    {"NXDN", "NXDN", true},   {"NXDN48", "NXDN", true},      {"NXDN96", "NXDN", true},
    {"D-STAR", "DV", true},   {"DSTAR", "DV", true},         {"YSF", "DN", true},
    {"TDMA", nullptr, true},  {"PROVOICE", nullptr, true},   {"DPMR", nullptr, true},
    {"TETRA", nullptr, true}, {"DIGITAL", nullptr, true},
};

const ModeName* ModeOf(std::string_view mode) {
  std::string m = text::UpperAscii(text::Trim(mode));
  for (const ModeName& n : kModes)
    if (m == n.mode) return &n;
  return nullptr;
}

// A tone column: "114.8 PL", "D023 N" (or "023 DPL"), "CSQ", or nothing.
struct Squelch {
  enum Kind { None, Pl, Dcs, Other } kind = None;
  std::string value;    // "114.8", "023"
  char polarity = 'N';  // DCS: N normal, R reversed
};

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

Squelch SquelchOf(std::string_view text) {
  Squelch q;
  std::string t = text::UpperAscii(text::Trim(text));
  if (t.empty() || t == "CSQ") return q;
  std::string_view v = t;
  if (v.size() > 3 && v.substr(v.size() - 3) == " PL") v = text::Trim(v.substr(0, v.size() - 3));
  std::size_t point = v.find('.');
  if (AllDigits(v.substr(0, point)) &&
      (point == std::string_view::npos || AllDigits(v.substr(point + 1))) && v.size() <= 5) {
    double hz = std::strtod(std::string(v).c_str(), nullptr);
    if (hz > 50 && hz < 300) {
      q.kind = Squelch::Pl;
      q.value = v;
      return q;
    }
  }
  // "D023 N", "D023 I", "023 DPL"
  std::string_view code;
  if (t.size() >= 4 && t[0] == 'D') {
    code = std::string_view(t).substr(1, 3);
    std::string_view rest = text::Trim(std::string_view(t).substr(4));
    if (rest == "I" || rest == "R")
      q.polarity = 'R';
    else if (!rest.empty() && rest != "N")
      code = {};
  } else if (t.size() == 7 && t.substr(3) == " DPL") {
    code = std::string_view(t).substr(0, 3);
  }
  if (code.size() == 3 && code.find_first_not_of("01234567") == std::string_view::npos) {
    q.kind = Squelch::Dcs;
    q.value = code;
    return q;
  }
  q.kind = Squelch::Other;
  q.value = text::Trim(text);
  return q;
}

// The radio programmer's tone settings for what the receiver hears (out) and
// what the transmitter sends (in).
void ToneSettings(const Squelch& out, const Squelch& in, std::vector<Setting>& s) {
  auto put = [&](const char* key, const std::string& value, const char* usual) {
    if (value != usual) s.push_back({key, value});
  };
  using K = Squelch;
  const bool sameDcs = out.kind == K::Dcs && in.kind == K::Dcs && out.value == in.value;
  if (out.kind == K::Pl && (in.kind == K::None || (in.kind == K::Pl && in.value == out.value))) {
    s.push_back({"Tone", "TSQL"});
    put("cToneFreq", out.value, "88.5");
  } else if (out.kind == K::None && in.kind == K::Pl) {
    s.push_back({"Tone", "Tone"});
    put("rToneFreq", in.value, "88.5");
  } else if (out.kind == K::Dcs && (in.kind == K::None || sameDcs)) {
    s.push_back({"Tone", "DTCS"});
    put("DtcsCode", out.value, "023");
    put("DtcsPolarity", std::string{in.kind == K::None ? out.polarity : in.polarity, out.polarity},
        "NN");
  } else if (out.kind != K::None || in.kind != K::None) {
    const char* tx = in.kind == K::Pl ? "Tone" : in.kind == K::Dcs ? "DTCS" : "";
    const char* rx = out.kind == K::Pl ? "Tone" : out.kind == K::Dcs ? "DTCS" : "";
    s.push_back({"Tone", "Cross"});
    put("CrossMode", std::string(tx) + "->" + rx, "Tone->Tone");
    if (in.kind == K::Pl) put("rToneFreq", in.value, "88.5");
    if (in.kind == K::Dcs) put("DtcsCode", in.value, "023");
    if (out.kind == K::Pl) put("cToneFreq", out.value, "88.5");
    if (out.kind == K::Dcs) put("RxDtcsCode", out.value, "023");
    if (in.kind == K::Dcs || out.kind == K::Dcs)
      put("DtcsPolarity", std::string{in.polarity, out.polarity}, "NN");
  }
}

// A frequency in MHz of up to six decimals, in Hz; false for anything else.
bool Hertz(std::string_view text, std::int64_t* hz) {
  std::string_view t = text::Trim(text);
  std::size_t point = t.find('.');
  std::string_view whole = t.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  if (!AllDigits(whole) || whole.size() > 6 ||
      (point != std::string_view::npos && !AllDigits(frac)))
    return false;
  while (!frac.empty() && frac.back() == '0') frac.remove_suffix(1);
  if (frac.size() > 6) return false;
  std::int64_t v = 0;
  for (char c : whole) v = v * 10 + (c - '0');
  for (std::size_t i = 0; i < 6; ++i) v = v * 10 + (i < frac.size() ? frac[i] - '0' : 0);
  *hz = v;
  return true;
}

std::string Megahertz(std::int64_t hz) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%06lld", static_cast<long long>(hz / 1000000),
                static_cast<long long>(hz % 1000000));
  return buf;
}

// Repeater offsets a radio knows by their size alone, in kHz.
bool StandardOffset(std::int64_t hz) {
  static const std::int64_t kKhz[] = {100,  500,  600,   1000,  1600,  3000,
                                      4600, 5000, 12000, 20000, 39000, 45000};
  for (std::int64_t k : kKhz)
    if (hz == k * 1000) return true;
  return false;
}

void Join(std::string& out, std::string_view part) {
  if (part.empty()) return;
  if (!out.empty()) out += "; ";
  out.append(part);
}

// A string cut to at most n code page 437 characters.
std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return std::string(text::TrimRight(s));
}

class RadioReferenceMapper : public RowMapper {
 public:
  RadioReferenceMapper(const std::vector<std::string>& header, const ReadOptions& options)
      : options_(options),
        freq_(ColumnOf(header, "Frequency Output")),
        input_(ColumnOf(header, "Frequency Input")),
        callsign_(ColumnOf(header, "FCC Callsign")),
        agency_(ColumnOf(header, "Agency/Category")),
        description_(ColumnOf(header, "Description")),
        alpha_(ColumnOf(header, "Alpha Tag")),
        toneOut_(ColumnOf(header, "PL Output Tone")),
        toneIn_(ColumnOf(header, "PL Input Tone")),
        toneOld_(ColumnOf(header, "PL Tone")),
        mode_(ColumnOf(header, "Mode")),
        tag_(ColumnOf(header, "Tag")),
        county_(ColumnOf(header, "County")),
        state_(ColumnOf(header, "State")) {}

  bool Map(FieldReader& f, Entry& e) override {
    ScandataRecord& r = e.rec;
    if (!f.Frequency(freq_, r.FREQ)) return false;
    std::string_view alpha = text::Trim(f.raw(alpha_));
    std::string_view description = text::Trim(f.raw(description_));
    bool describe = false;  // the description goes in the remarks
    if (!alpha.empty()) {
      if (!f.Text(alpha_, alpha, r.NAME)) return false;
      describe = !description.empty();
    } else {
      std::string name;
      if (!f.Convert(description_, description, 0, &name)) return false;
      describe = name.size() > static_cast<std::size_t>(r.NAME.width);
      r.NAME = Cut(name, r.NAME.width);
    }

    // What the radio programmer has settings for goes into them; the rest
    // stays words.
    std::vector<Setting> settings;
    std::string notes;
    std::string_view mode = text::Trim(f.raw(mode_));
    if (const ModeName* m = ModeOf(mode)) {
      std::string usual = IsAirband(r.FREQ.units()) ? "AM" : "FM";
      if (m->setting && m->setting != usual) settings.push_back({"Mode", m->setting});
      if (!m->setting) Join(notes, std::string(mode) + " (digital)");
    } else {
      Join(notes, mode);
    }
    std::string_view outText = text::Trim(f.raw(toneOut_ >= 0 ? toneOut_ : toneOld_));
    std::string_view inText = toneOut_ >= 0 ? text::Trim(f.raw(toneIn_)) : outText;
    Squelch out = SquelchOf(outText), in = SquelchOf(inText);
    if (out.kind == Squelch::Other || in.kind == Squelch::Other) {
      if (inText.empty() || inText == outText)
        Join(notes, "PL " + std::string(outText));
      else
        Join(notes, "PL out " + std::string(outText.empty() ? "none" : outText) + ", in " +
                        std::string(inText.empty() ? "none" : inText));
    } else {
      ToneSettings(out, in, settings);
    }
    std::string_view input = text::Trim(f.raw(input_));
    std::int64_t inHz = 0;
    const std::int64_t outHz = FrequencyHz(e);
    if (input.empty()) {
    } else if (!Hertz(input, &inHz)) {
      Join(notes, "input " + std::string(input));
    } else if (inHz != 0 && inHz != outHz) {
      std::int64_t offset = inHz > outHz ? inHz - outHz : outHz - inHz;
      if (StandardOffset(offset)) {
        settings.push_back({"Duplex", inHz > outHz ? "+" : "-"});
        settings.push_back({"Offset", Megahertz(offset)});
      } else {
        settings.push_back({"Duplex", "split"});
        settings.push_back({"Offset", Megahertz(inHz)});
      }
    }

    // The remarks: the description, the agency, the callsign, the notes, then
    // the settings. What does not fit the field is left out, the callsign
    // first, then the agency; then the description is cut.
    std::string descriptionCp, agencyCp, callsignCp, notesCp;
    std::string_view agency = text::Trim(f.raw(agency_)), callsign = text::Trim(f.raw(callsign_));
    if ((describe && !f.Convert(description_, description, 0, &descriptionCp)) ||
        !f.Convert(agency_, agency, 0, &agencyCp) ||
        !f.Convert(callsign_, callsign.empty() ? "" : "FCC " + std::string(callsign), 0,
                   &callsignCp) ||
        !f.Convert(mode_ >= 0 ? mode_ : freq_, notes, 0, &notesCp))
      return false;
    const std::string group = WithSettings("", settings);
    const std::size_t room = static_cast<std::size_t>(e.remarks.width);
    auto compose = [&](bool withAgency, bool withCallsign) {
      std::string prose;
      Join(prose, descriptionCp);
      if (withAgency) Join(prose, agencyCp);
      if (withCallsign) Join(prose, callsignCp);
      Join(prose, notesCp);
      return prose + (group.empty() || prose.empty() ? "" : " ") + group;
    };
    std::string remarks = compose(true, true);
    std::string left, cut;
    if (remarks.size() > room && !callsignCp.empty()) {
      remarks = compose(true, false);
      left = "the FCC callsign";
    }
    if (remarks.size() > room && !agencyCp.empty()) {
      remarks = compose(false, false);
      left += left.empty() ? "the agency" : " and the agency";
    }
    if (remarks.size() > room && !descriptionCp.empty()) {
      std::size_t over = remarks.size() - room;
      descriptionCp =
          descriptionCp.size() > over + 3
              ? Cut(descriptionCp.substr(0, descriptionCp.size() - over - 3), room) + "..."
              : "";
      remarks = compose(false, false);
      cut = "the description";
    }
    if (remarks.size() > room) {
      remarks.resize(room);
      cut = "the remarks";
    }
    if (!left.empty() || !cut.empty())
      f.Note("the remarks hold " + std::to_string(room) +
             " characters: " + (left.empty() ? "" : left + " left out") +
             (left.empty() || cut.empty() ? "" : ", ") + (cut.empty() ? "" : cut + " cut short"));
    e.remarks.set(remarks);

    if (const TagService* s = ServiceOfTag(f.raw(tag_))) {
      r.SERVABVR = s->code;
      e.category = s->description;
    }
    bool ok = county_ >= 0 ? f.Text(county_, text::Trim(f.raw(county_)), r.COUNTY)
                           : f.Text(-1, options_.county, r.COUNTY);
    if (!ok) return false;
    return state_ >= 0 ? f.Text(state_, text::Trim(f.raw(state_)), r.STATE)
                       : f.Text(-1, options_.state, r.STATE);
  }

 private:
  const ReadOptions& options_;
  int freq_, input_, callsign_, agency_, description_, alpha_, toneOut_, toneIn_, toneOld_, mode_,
      tag_, county_, state_;
};

}  // namespace

bool IsToneText(std::string_view text) { return SquelchOf(text).kind != Squelch::Other; }

void RepeaterToneSettings(std::string_view out, std::string_view in,
                          std::vector<Setting>& settings) {
  Squelch o = SquelchOf(out), i = SquelchOf(in);
  if (o.kind == Squelch::Other) o = Squelch{};
  if (i.kind == Squelch::Other) i = Squelch{};
  ToneSettings(o, i, settings);
}

bool ParseMegahertz(std::string_view text, std::int64_t* hz) { return Hertz(text, hz); }

std::string OffsetText(std::int64_t hz) { return Megahertz(hz); }

bool RadioReferenceHeader(const std::vector<std::string>& header) {
  return ColumnOf(header, "Frequency Output") >= 0;
}

std::unique_ptr<RowMapper> RadioReferenceRows(const std::vector<std::string>& header,
                                              const ReadOptions& options, std::string* why) {
  if (ColumnOf(header, "Frequency Output") < 0 ||
      (ColumnOf(header, "Alpha Tag") < 0 && ColumnOf(header, "Description") < 0)) {
    *why = "a RadioReference file needs the columns Frequency Output and Alpha Tag or Description";
    return nullptr;
  }
  return std::make_unique<RadioReferenceMapper>(header, options);
}

}  // namespace skelmar::exchange
