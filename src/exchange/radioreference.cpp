// The frequency database's CSV export of a county, an agency or a category.
//
// Frequency Output is the frequency; the Alpha Tag is the name, or the
// Description where the row has no alpha tag (cut to the 30 characters of the
// name; the whole description is then in the remarks). The remarks hold the
// description (when it is not the name), the mode and the tones:
// "Police Dispatch North; FMN; PL 156.7", a digital mode said to be one
// ("P25 (digital)"). The Tag chooses the service code (table below); County
// and State come from columns of those names or from the command line.
#include <cstring>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"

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
  std::string t = Folded(Trim(tag));
  if (t.empty()) return nullptr;
  for (char& c : t)
    if (c == '-') c = ' ';
  for (const TagService& s : kTagServices)
    if (t == s.tag) return &s;
  return &kOtherService;
}

// Modes that carry digital voice or data, said so in the remarks.
bool IsDigitalMode(std::string_view mode) {
  static const char* const kDigital[] = {"P25",      "P25E",   "P25 PHASE II", "DMR",   "NXDN",
                                         "NXDN48",   "NXDN96", "D-STAR",       "DSTAR", "TDMA",
                                         "PROVOICE", "YSF",    "DPMR",         "TETRA", "DIGITAL"};
  std::string m = Folded(Trim(mode));
  for (const char* d : kDigital)
    if (m == d) return true;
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
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class RadioReferenceMapper : public RowMapper {
 public:
  RadioReferenceMapper(const std::vector<std::string>& header, const ReadOptions& options)
      : options_(options),
        freq_(ColumnOf(header, "Frequency Output")),
        input_(ColumnOf(header, "Frequency Input")),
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
    std::string_view alpha = Trim(f.raw(alpha_));
    std::string_view description = Trim(f.raw(description_));
    std::string remarks;
    if (!alpha.empty()) {
      if (!f.Text(alpha_, alpha, r.NAME)) return false;
      Join(remarks, description);
    } else {
      std::string name;
      if (!f.Convert(description_, description, 0, &name)) return false;
      if (name.size() > static_cast<std::size_t>(r.NAME.width)) Join(remarks, description);
      r.NAME = Cut(name, r.NAME.width);
    }
    std::string_view mode = Trim(f.raw(mode_));
    if (IsDigitalMode(mode))
      Join(remarks, std::string(mode) + " (digital)");
    else
      Join(remarks, mode);
    std::string_view out = Trim(f.raw(toneOut_ >= 0 ? toneOut_ : toneOld_));
    std::string_view in = Trim(f.raw(toneIn_));
    if (!out.empty() && (in.empty() || in == out))
      Join(remarks, "PL " + std::string(out));
    else if (!out.empty() || !in.empty())
      Join(remarks, "PL out " + std::string(out.empty() ? "none" : out) + ", in " +
                        std::string(in.empty() ? "none" : in));
    std::string_view input = Trim(f.raw(input_));
    if (!input.empty()) {
      std::int64_t units = 0;
      // Kept as written, unless it is the output frequency again.
      if (ParseFrequency(input, &units) != FreqParse::Ok ||
          (units != 0 && units != r.FREQ.units()))
        Join(remarks, "input " + std::string(input));
    }
    if (!f.Text(description_ >= 0 ? description_ : freq_, remarks, e.remarks)) return false;

    if (const TagService* s = ServiceOfTag(f.raw(tag_))) {
      r.SERVABVR = s->code;
      e.category = s->description;
    }
    bool ok = county_ >= 0 ? f.Text(county_, Trim(f.raw(county_)), r.COUNTY)
                           : f.Text(-1, options_.county, r.COUNTY);
    if (!ok) return false;
    return state_ >= 0 ? f.Text(state_, Trim(f.raw(state_)), r.STATE)
                       : f.Text(-1, options_.state, r.STATE);
  }

 private:
  const ReadOptions& options_;
  int freq_, input_, description_, alpha_, toneOut_, toneIn_, toneOld_, mode_, tag_, county_,
      state_;
};

}  // namespace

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
