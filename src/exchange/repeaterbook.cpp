// The amateur repeater directory's CSV export ("Export CSV" of a search).
//
// What the export looks like, from its files as people who import them have
// them, and from the radio programmer's own RepeaterBook source (its
// parse_tone() and item_to_memory()), which reads the directory's data
// under the same names:
//   - the header is Output Freq,Input Freq,Offset,Uplink Tone,Downlink
//     Tone,Call,"Location",County,State,Modes,Digital Access (Location alone
//     quoted); every row ends in a comma when Digital Access is empty;
//   - frequencies in MHz with five or six decimals, one of each in a row
//     ("441.600000,446.60000", "145.21000,144.610000");
//   - Offset is "+", "-", "s" (an odd split) or "x" (simplex) in North
//     America and empty elsewhere; the input frequency says the same exactly,
//     so it is what is read;
//   - the tones: "100.0" (CTCSS), "D023" (DCS), "CSQ" (carrier squelch) or
//     empty; the radio programmer also meets "Restricted". The uplink tone is
//     the one the repeater listens for (what a radio sends), the downlink
//     tone the one it sends (what a receiver hears);
//   - Location is "City - Landmark" ("Austin - South Austin Med Ctr") or the
//     city alone; some rows carry HTML entities, escaped twice
//     ("Caixa D&amp;#039;agua");
//   - State is the state or province spelled out ("Texas"), outside North
//     America the country ("Argentina"), with County empty;
//   - Modes is a list of words, each followed by a blank: "FM ", "DSTAR ",
//     "FM AllStar EchoLink P-25 ", also DMR, Fusion, WIRES-X, IRLP, ATV;
//   - Digital Access is the DMR colour code or the P25 NAC ("293").
//
// The mapping. The name is the call sign and the city ("KE5RS Leander",
// cut to 30 characters); City, County and State are the list's (a state or
// province spelled out becomes its two-letter code; a name the list has no
// code for, such as a country, stays in the remarks); the remarks hold the
// landmark, the call sign, the modes and links the settings cannot say, the
// digital access code, then the radio programmer's settings: the tones, the
// mode and the input as Duplex and Offset (a split when the input is more
// than 70 MHz away, as the radio programmer's own reader makes it). Every
// entry is an amateur repeater: service code HAM, described "Amateur Radio"
// unless the services file describes it.
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"

namespace skelmar::exchange {

namespace {

// The states, districts and territories of the United States and the
// provinces and territories of Canada, as the directory spells them, with
// their postal codes.
struct StateName {
  const char* name;  // folded
  const char* code;
};
// clang-format off
const StateName kStates[] = {
    {"ALABAMA", "AL"}, {"ALASKA", "AK"}, {"ARIZONA", "AZ"}, {"ARKANSAS", "AR"},
    {"CALIFORNIA", "CA"}, {"COLORADO", "CO"}, {"CONNECTICUT", "CT"}, {"DELAWARE", "DE"},
    {"DISTRICT OF COLUMBIA", "DC"}, {"FLORIDA", "FL"}, {"GEORGIA", "GA"}, {"HAWAII", "HI"},
    {"IDAHO", "ID"}, {"ILLINOIS", "IL"}, {"INDIANA", "IN"}, {"IOWA", "IA"}, {"KANSAS", "KS"},
    {"KENTUCKY", "KY"}, {"LOUISIANA", "LA"}, {"MAINE", "ME"}, {"MARYLAND", "MD"},
    {"MASSACHUSETTS", "MA"}, {"MICHIGAN", "MI"}, {"MINNESOTA", "MN"}, {"MISSISSIPPI", "MS"},
    {"MISSOURI", "MO"}, {"MONTANA", "MT"}, {"NEBRASKA", "NE"}, {"NEVADA", "NV"},
    {"NEW HAMPSHIRE", "NH"}, {"NEW JERSEY", "NJ"}, {"NEW MEXICO", "NM"}, {"NEW YORK", "NY"},
    {"NORTH CAROLINA", "NC"}, {"NORTH DAKOTA", "ND"}, {"OHIO", "OH"}, {"OKLAHOMA", "OK"},
    {"OREGON", "OR"}, {"PENNSYLVANIA", "PA"}, {"RHODE ISLAND", "RI"}, {"SOUTH CAROLINA", "SC"},
    {"SOUTH DAKOTA", "SD"}, {"TENNESSEE", "TN"}, {"TEXAS", "TX"}, {"UTAH", "UT"},
    {"VERMONT", "VT"}, {"VIRGINIA", "VA"}, {"WASHINGTON", "WA"}, {"WEST VIRGINIA", "WV"},
    {"WISCONSIN", "WI"}, {"WYOMING", "WY"},
    {"PUERTO RICO", "PR"}, {"GUAM", "GU"}, {"VIRGIN ISLANDS", "VI"},
    {"US VIRGIN ISLANDS", "VI"}, {"AMERICAN SAMOA", "AS"}, {"NORTHERN MARIANA ISLANDS", "MP"},
    {"ALBERTA", "AB"}, {"BRITISH COLUMBIA", "BC"}, {"MANITOBA", "MB"}, {"NEW BRUNSWICK", "NB"},
    {"NEWFOUNDLAND", "NL"}, {"NEWFOUNDLAND AND LABRADOR", "NL"}, {"NORTHWEST TERRITORIES", "NT"},
    {"NOVA SCOTIA", "NS"}, {"NUNAVUT", "NU"}, {"ONTARIO", "ON"}, {"PRINCE EDWARD ISLAND", "PE"},
    {"QUEBEC", "QC"}, {"QU\xC3\xA9" "BEC", "QC"}, {"SASKATCHEWAN", "SK"}, {"YUKON", "YT"}, {"YUKON TERRITORY", "YT"},
};
// clang-format on

const char* StateCode(std::string_view name) {
  std::string n = text::UpperAscii(name);
  for (const StateName& s : kStates)
    if (n == s.name) return s.code;
  return nullptr;
}

// The directory's mode words, as the radio programmer names the mode; a word
// with no name (a link such as EchoLink) stays in the remarks.
struct ModeWord {
  const char* word;  // folded
  const char* mode;
};
const ModeWord kModeWords[] = {
    {"FM", "FM"},     {"ANALOG", "FM"}, {"DMR", "DMR"},   {"DSTAR", "DV"},
    {"D-STAR", "DV"}, {"FUSION", "DN"}, {"YSF", "DN"},    {"C4FM", "DN"},
    {"P-25", "P25"},  {"P25", "P25"},   {"NXDN", "NXDN"},
};

const char* ModeOfWord(std::string_view word) {
  std::string w = text::UpperAscii(word);
  for (const ModeWord& m : kModeWords)
    if (w == m.word) return m.mode;
  return nullptr;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  while (true) {
    s = text::TrimLeft(s);
    if (s.empty()) return out;
    std::size_t end = s.find(' ');
    out.push_back(s.substr(0, end));
    if (end == std::string_view::npos) return out;
    s.remove_prefix(end);
  }
}

// The character an HTML entity's name (between '&' and ';') stands for.
bool Entity(std::string_view name, std::string* out) {
  static const struct {
    const char* name;
    const char* text;
  } kNamed[] = {{"amp", "&"}, {"quot", "\""}, {"apos", "'"}, {"lt", "<"}, {"gt", ">"}};
  for (const auto& n : kNamed)
    if (name == n.name) {
      *out = n.text;
      return true;
    }
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 6) return false;
  char32_t cp = 0;
  for (char c : digits) {
    int d = c >= '0' && c <= '9'          ? c - '0'
            : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
    if (d < 0) return false;
    cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
  }
  // A control character stays as the entity was written.
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  out->clear();
  text::AppendUtf8(*out, cp);  // nothing for a surrogate or past U+10FFFF
  return !out->empty();
}

constexpr std::size_t kEntityRoom = 10;  // "&#1114111;"

// The text with its HTML entities replaced, however often it was escaped
// ("&amp;#039;" is "'").
std::string Unescaped(std::string_view text) {
  std::string s(text);
  for (int pass = 0; pass < 4 && s.find('&') != std::string::npos; ++pass) {
    std::string out, with;
    bool changed = false;
    for (std::size_t i = 0; i < s.size();) {
      // An entity is short: its ';' is looked for within a few characters.
      std::size_t semi =
          s[i] == '&' ? std::string_view(s).substr(i, kEntityRoom).find(';') : std::string::npos;
      if (semi != std::string::npos && Entity(std::string_view(s).substr(i + 1, semi - 1), &with)) {
        out += with;
        i += semi + 1;
        changed = true;
      } else {
        out += s[i++];
      }
    }
    s.swap(out);
    if (!changed) break;
  }
  return s;
}

void Join(std::string& out, std::string_view part, const char* sep = "; ") {
  if (part.empty()) return;
  if (!out.empty()) out += sep;
  out.append(part);
}

// Code page 437 bytes cut to at most n, trailing blanks removed.
std::string Cut(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return std::string(text::TrimRight(s));
}

// A repeater's input more than this far from its output is a split.
constexpr std::int64_t kSplitHz = 70000000;

class RepeaterBookMapper : public RowMapper {
 public:
  explicit RepeaterBookMapper(const std::vector<std::string>& header)
      : freq_(ColumnOf(header, "Output Freq")),
        input_(ColumnOf(header, "Input Freq")),
        uplink_(ColumnOf(header, "Uplink Tone")),
        downlink_(ColumnOf(header, "Downlink Tone")),
        call_(ColumnOf(header, "Call")),
        location_(ColumnOf(header, "Location")),
        county_(ColumnOf(header, "County")),
        state_(ColumnOf(header, "State")),
        modes_(ColumnOf(header, "Modes")),
        access_(ColumnOf(header, "Digital Access")) {}

  bool Map(FieldReader& f, Entry& e) override {
    ScandataRecord& r = e.rec;
    if (!f.Frequency(freq_, r.FREQ)) return false;
    std::vector<Setting> settings;
    std::string prose;  // UTF-8, converted whole at the end
    std::string cut;    // what was cut to fit, for the note
    // Each text column is first converted alone, so that a character the
    // list cannot hold is named where it is.
    std::string bytes;
    for (int column : {call_, location_, county_, state_, modes_, access_, uplink_, downlink_})
      if (!f.Convert(column, Unescaped(f.raw(column)), 0, &bytes)) return false;

    // Where it is: the city, the landmark, the county and the state.
    std::string location = Unescaped(text::Trim(f.raw(location_)));
    std::string city = location, landmark;
    if (std::size_t dash = location.find(" - "); dash != std::string::npos) {
      city = std::string(text::Trim(std::string_view(location).substr(0, dash)));
      landmark = std::string(text::Trim(std::string_view(location).substr(dash + 3)));
    }
    std::string cityCp, countyCp;
    if (!f.Convert(location_, city, 0, &cityCp)) return false;
    if (cityCp.size() > static_cast<std::size_t>(r.CITY.width)) {
      Join(prose, city);  // whole in the remarks
      Join(cut, "the city cut to the field's " + std::to_string(r.CITY.width) +
                    " characters (the whole in the remarks)");
    }
    r.CITY = Cut(cityCp, r.CITY.width);
    Join(prose, landmark);
    std::string county = Unescaped(text::Trim(f.raw(county_)));
    if (!f.Convert(county_, county, 0, &countyCp)) return false;
    if (countyCp.size() > static_cast<std::size_t>(r.COUNTY.width)) {
      Join(prose, county);
      Join(cut, "the county cut to the field's " + std::to_string(r.COUNTY.width) +
                    " characters (the whole in the remarks)");
    }
    r.COUNTY = Cut(countyCp, r.COUNTY.width);
    std::string state = Unescaped(text::Trim(f.raw(state_)));
    if (const char* code = StateCode(state)) {
      r.STATE.set(code);
    } else if (state.size() <= static_cast<std::size_t>(r.STATE.width)) {
      if (!f.Text(state_, text::UpperAscii(state), r.STATE)) return false;
    } else {
      Join(prose, state);  // a country, or a state the list has no code for
    }

    // The name: the call sign and the city.
    std::string call = Unescaped(text::Trim(f.raw(call_)));
    Join(prose, call);
    std::string name = call;
    Join(name, city.empty() ? landmark : city, " ");
    std::string nameCp;
    if (!f.Convert(call_ >= 0 ? call_ : location_, name, 0, &nameCp)) return false;
    r.NAME = Cut(nameCp, r.NAME.width);

    // The mode the radio uses (FM where the repeater has it, as every radio
    // and scanner receives it), the other modes and links as words.
    std::vector<std::string_view> words = Words(f.raw(modes_));
    std::size_t chosen = words.size();
    bool dmr = false, p25 = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const char* mode = ModeOfWord(words[i]);
      if (!mode) continue;
      dmr = dmr || std::string_view(mode) == "DMR";
      p25 = p25 || std::string_view(mode) == "P25";
      if (chosen == words.size() || std::string_view(mode) == "FM") chosen = i;
    }
    if (chosen < words.size()) {
      const std::string mode = ModeOfWord(words[chosen]);
      if (mode != (IsAirband(r.FREQ.units()) ? "AM" : "FM")) settings.push_back({"Mode", mode});
    }
    std::string others;
    for (std::size_t i = 0; i < words.size(); ++i)
      if (i != chosen) Join(others, words[i], " ");
    Join(prose, others);
    std::string_view access = text::Trim(f.raw(access_));
    if (!access.empty())
      Join(prose, std::string(dmr && !p25   ? "CC "
                              : p25 && !dmr ? "NAC "
                                            : "Digital Access ") +
                      std::string(access));

    // The tones: what a receiver hears is the downlink's, what a radio sends
    // the uplink's.
    std::string_view up = text::Trim(f.raw(uplink_)), down = text::Trim(f.raw(downlink_));
    if (!IsToneText(up)) Join(prose, "uplink tone " + std::string(up));
    if (!IsToneText(down)) Join(prose, "downlink tone " + std::string(down));
    RepeaterToneSettings(down, up, settings);

    // The input, as the radio programmer keeps a repeater's.
    std::string_view input = text::Trim(f.raw(input_));
    std::int64_t inHz = 0;
    const std::int64_t outHz = FrequencyHz(e);  // exact: the offset of a 6.25 kHz pair
    if (!input.empty() && !ParseMegahertz(input, &inHz))
      return f.Fail(input_, Quoted(input) + " is not a frequency");
    if (inHz != 0 && inHz != outHz) {
      const std::int64_t offset = inHz > outHz ? inHz - outHz : outHz - inHz;
      if (offset > kSplitHz) {
        settings.push_back({"Duplex", "split"});
        settings.push_back({"Offset", OffsetText(inHz)});
      } else {
        settings.push_back({"Duplex", inHz > outHz ? "+" : "-"});
        settings.push_back({"Offset", OffsetText(offset)});
      }
    }

    // The remarks: the words, then the settings, kept whole; the words are
    // cut short where the whole does not fit.
    std::string proseCp;
    if (!f.Convert(-1, prose, 0, &proseCp)) return false;
    const std::string group = WithSettings("", settings);
    const std::size_t room = static_cast<std::size_t>(e.remarks.width);
    std::string remarks = proseCp + (group.empty() || proseCp.empty() ? "" : " ") + group;
    if (remarks.size() > room) {
      const std::size_t keep = room > group.size() + 4 ? room - group.size() - 4 : 0;
      proseCp = keep > 0 ? Cut(proseCp, keep) + "..." : "";
      remarks = proseCp + (group.empty() || proseCp.empty() ? "" : " ") + group;
      if (remarks.size() > room) remarks.resize(room);
      Join(cut, "the remarks hold " + std::to_string(room) + " characters: the words cut short");
    }
    e.remarks.set(remarks);
    if (!cut.empty()) f.Note(cut);

    r.SERVABVR = "HAM";
    e.category = "Amateur Radio";
    return true;
  }

 private:
  int freq_, input_, uplink_, downlink_, call_, location_, county_, state_, modes_, access_;
};

}  // namespace

bool RepeaterBookHeader(const std::vector<std::string>& header) {
  return ColumnOf(header, "Output Freq") >= 0;
}

std::unique_ptr<RowMapper> RepeaterBookRows(const std::vector<std::string>& header,
                                            const ReadOptions&, std::string* why) {
  if (ColumnOf(header, "Output Freq") < 0) {
    *why = "a RepeaterBook file needs the column Output Freq";
    return nullptr;
  }
  return std::make_unique<RepeaterBookMapper>(header);
}

}  // namespace skelmar::exchange
