// The receiver's bookmarks file: a section of tags with their colours, then
// one line per frequency (in Hz) with its name, modulation, bandwidth and
// tags. The service code, in capitals (codes are the same code whatever their
// case), is the tag; an entry without one is "Untagged". The tags are listed
// in order, each with the colour of its place in that order.
//
// As the receiver reads the file: every line trimmed; the tag section runs to
// the first empty line, a tag line being "name; colour"; after it each line
// that is neither empty nor a '#' comment is a bookmark of five fields
// separated by ';', the tags separated by ','. Its "Narrow FM" is the FM of
// both widths: an export writes FM (5 kHz deviation) with the receiver's
// wide filter, 20 kHz, and narrow FM with its normal one, 10 kHz, and an
// import reads a filter of 20 kHz or more as FM.
#include <charconv>
#include <map>
#include <unordered_set>
#include <string>
#include <vector>

#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

struct Modulation {
  std::string_view mode;  // as the remarks' settings name it
  std::string_view name;  // as the receiver names it
  int bandwidth;     // Hz
};
constexpr int kWideFm = 20000;  // Hz: a filter this wide or wider is FM's
const Modulation kModulations[] = {
    {"AM", "AM", 10000},           {"FM", "Narrow FM", kWideFm}, {"NFM", "Narrow FM", 10000},
    {"WFM", "WFM (mono)", 160000}, {"USB", "USB", 2800},       {"LSB", "LSB", 2800},
    {"CW", "CW-U", 500},
};

// settings: the remarks' settings (room reused); *unknown is set to a mode
// the receiver has no modulation for, which is written as FM.
const Modulation& ModulationOf(const Entry& e, std::string_view remarks,
                               std::vector<SettingView>* settings, std::string_view* unknown) {
  std::string_view mode = IsAirband(e.rec.FREQ.units()) ? "AM" : "FM";
  if (!SettingViews(remarks, settings)) settings->clear();
  for (const SettingView& s : *settings)
    if (s.key == "Mode") mode = s.value;
  *unknown = {};
  for (const Modulation& m : kModulations)
    if (text::SameFolded(mode, m.mode)) return m;
  *unknown = mode;
  return kModulations[1];
}

// The receiver separates columns with ';' and tags with ','.
std::string Cleaned(std::string s, bool tag) {
  for (char& c : s)
    if (c == ';' || (tag && c == ',')) c = tag ? '_' : ',';
  return s;
}

// code: code page 437 bytes.
std::string TagOf(std::string_view code) {
  std::string t = Cleaned(text::UpperAscii(Cp437ToUtf8Trimmed(code)), true);
  return t.empty() ? "Untagged" : t;
}

// The same written at the end of b.
void AppendTag(std::string& b, std::string_view code) {
  code = text::TrimRight(code);
  for (char c : code)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
      b += TagOf(code);  // code page 437 beyond ASCII
      return;
    }
  if (code.empty()) b += "Untagged";
  for (char c : code) b += c == ';' || c == ',' ? '_' : text::UpperAscii(c);
}

// A number right-aligned in width columns, as printf's %*d writes it.
void AppendNumber(std::string& b, std::int64_t n, std::size_t width) {
  char digits[24];
  const std::size_t size =
      static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
  if (size < width) b.append(width - size, ' ');
  b.append(digits, size);
}

const char* const kColours[] = {"#ff0000", "#00aa00", "#0055ff", "#ff8800", "#aa00ff",
                                "#00aaaa", "#aaaa00", "#ff00aa", "#808080"};

// The receiver's modulations (compared without regard to case, as it
// compares them) as the remarks' settings name them; nullptr for one that
// demodulates nothing a list keeps a mode for.
struct ReadModulation {
  std::string_view name;
  const char* mode;
};
const ReadModulation kReadModulations[] = {
    {"Narrow FM", "NFM"},     {"AM", "AM"},            {"AM-Sync", "AM"},
    {"WFM (mono)", "WFM"},    {"WFM (stereo)", "WFM"}, {"WFM (oirt)", "WFM"},
    {"USB", "USB"},           {"LSB", "LSB"},          {"CW-U", "CW"},
    {"CW-L", "CW"},           {"Raw I/Q", nullptr},    {"Demod Off", nullptr},
};

// Equal without regard to the case of ASCII letters.
bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::UpperAscii(a[i]) != text::UpperAscii(b[i])) return false;
  return true;
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The value of digits (at most 18 of them).
std::int64_t Number(std::string_view digits) {
  std::int64_t n = 0;
  for (char c : digits) n = n * 10 + (c - '0');
  return n;
}

// The characters (of UTF-8) in bytes.
int Chars(std::string_view bytes) {
  int n = 0;
  for (char c : bytes) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// One line of the file: its bytes without the line break, and where it
// starts.
struct Line {
  std::string_view text;
  std::size_t start = 0;
  int number = 0;
};

class Lines {
 public:
  explicit Lines(std::string_view data) : data_(data) {
    if (data_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }
  bool Next(Line* line) {
    if (at_ >= data_.size()) return false;
    std::size_t end = data_.find('\n', at_);
    if (end == std::string_view::npos) end = data_.size();
    line->start = at_;
    line->text = data_.substr(at_, end - at_);
    if (!line->text.empty() && line->text.back() == '\r') line->text.remove_suffix(1);
    line->number = ++number_;
    at_ = end + 1;
    return true;
  }

 private:
  std::string_view data_;
  std::size_t at_ = 0;
  int number_ = 0;
};

// The fields of a line separated by sep, each with its column (from 1).
struct Field {
  std::string_view text;  // trimmed
  int column = 0;
};
void Split(std::string_view line, char sep, std::vector<Field>* fields) {
  fields->clear();
  std::size_t at = 0;
  std::size_t counted = 0;  // the characters before `counted` bytes are `chars`
  int chars = 0;
  for (;;) {
    const std::size_t end = std::min(line.find(sep, at), line.size());
    std::string_view raw = line.substr(at, end - at);
    const std::string_view trimmed = text::Trim(raw);
    const std::size_t lead = trimmed.empty() ? 0 : static_cast<std::size_t>(trimmed.data() - raw.data());
    chars += Chars(line.substr(counted, at + lead - counted));
    counted = at + lead;
    fields->push_back({trimmed, 1 + chars});
    if (end >= line.size()) break;
    at = end + 1;
  }
}

// Code page 437 of a field, at most width characters (cut to them when cut
// is set); false with the problem set.
bool Cp437(const Line& line, const Field& f, const char* label, int width, std::string* out,
           Problem* problem, bool* cut = nullptr) {
  std::size_t bad = 0;
  std::string why;
  if (!Utf8ToCp437(f.text, *out, &bad, &why)) {
    *problem = {line.number, f.column + Chars(f.text.substr(0, bad)), std::string(label) + ": " + why};
    return false;
  }
  if (static_cast<int>(out->size()) <= width) return true;
  if (cut) {
    out->resize(static_cast<std::size_t>(width));
    *out = std::string(text::TrimRight(*out));
    *cut = true;
    return true;
  }
  *problem = {line.number, f.column,
              std::string(label) + ": " + Quoted(f.text) + " is longer than the " +
                  std::to_string(width) + " characters the field holds"};
  return false;
}

// One bookmark into e; false with the problem set.
// tags: room for the tags' fields, kept from one bookmark to the next.
bool Bookmark(const Line& line, const std::vector<Field>& f, Entry& e, Problem* problem,
              Problem* note, std::vector<Field>& tags) {
  auto fail = [&](int i, std::string why) {
    *problem = {line.number, f[static_cast<std::size_t>(i)].column, std::move(why)};
    return false;
  };
  if (f.size() != 5)
    return fail(0, std::to_string(f.size()) +
                       " fields where a bookmark has 5 (frequency; name; modulation; bandwidth; "
                       "tags)");
  // The frequency, in Hz (one that is not a whole 100 Hz is kept exactly).
  std::string_view hz = f[0].text;
  if (!Digits(hz)) return fail(0, "Frequency: " + Quoted(hz) + " is not a frequency in Hz");
  while (hz.size() > 1 && hz.front() == '0') hz.remove_prefix(1);
  if (hz.size() > 11 || !SetFrequencyHz(e, Number(hz)))
    return fail(0, "Frequency: " + Quoted(f[0].text) +
                       " Hz is larger than the frequency field holds (99999.9999 MHz)");

  std::string bytes;
  bool cut = false;
  if (!Cp437(line, f[1], "Name", e.rec.NAME.width, &bytes, problem, &cut)) return false;
  e.rec.NAME = bytes;
  if (cut)
    *note = {line.number, 0,
             "the name is cut to the " + std::to_string(e.rec.NAME.width) +
                 " characters the field holds: " + Quoted(Cp437ToUtf8Trimmed(bytes))};

  if (!Digits(f[3].text) || f[3].text.size() > 9)
    return fail(3, "Bandwidth: " + Quoted(f[3].text) + " is not a bandwidth in Hz");
  const std::int64_t bandwidth = Number(f[3].text);
  const ReadModulation* m = nullptr;
  for (const ReadModulation& r : kReadModulations)
    if (SameFolded(r.name, f[2].text)) {
      m = &r;
      break;
    }
  if (!m) return fail(2, "Modulation: " + Quoted(f[2].text) + " is not a modulation gqrx has");
  std::string remark;
  std::vector<Setting> settings;
  if (m->mode) {
    std::string mode = m->mode;
    if (mode == "NFM" && bandwidth >= kWideFm) mode = "FM";
    if (mode != (IsAirband(e.rec.FREQ.units()) ? "AM" : "FM")) settings.push_back({"Mode", mode});
  } else {
    remark = std::string(m->name);  // demodulates nothing a list keeps a mode for: words
  }

  // The first tag (other than "Untagged") is the service code; the tag's
  // whole name describes a code the list lacks.
  Split(f[4].text, ',', &tags);
  for (Field& t : tags) {
    t.column += f[4].column - 1;
    if (t.text.empty() || t.text == "Untagged") continue;
    std::string tag;
    if (!Cp437(line, t, "Tags", 0x7fffffff, &tag, problem)) return false;
    e.rec.SERVABVR = tag.substr(0, static_cast<std::size_t>(e.rec.SERVABVR.width));
    if (tag.size() > static_cast<std::size_t>(e.rec.SERVABVR.width))
      e.category = tag.substr(0, 20);
    break;
  }
  e.remarks = WithSettings(remark, settings);  // ASCII
  return true;
}

}  // namespace

bool GqrxFile(std::string_view data) {
  Lines lines(data);
  Line first;
  return lines.Next(&first) && text::Trim(first.text).substr(0, 10) == "# Tag name";
}

ReadResult ReadGqrx(std::string_view data, const ReadOptions&, const TakeEntry& take,
                    const TakeProblem& bad) {
  ReadResult result;
  Lines lines(data);
  Line line;
  std::vector<Field> fields, tags;
  bool tagSection = true, any = false;
  while (lines.Next(&line)) {
    any = true;
    const std::string_view t = text::Trim(line.text);
    if (tagSection && t.empty()) {
      tagSection = false;
      continue;
    }
    if (t.empty() || t.front() == '#') continue;
    Split(line.text, ';', &fields);
    Problem problem, note;
    if (tagSection) {
      if (fields.size() != 2)
        bad({line.number, fields[0].column,
             std::to_string(fields.size()) + " fields where a tag line has 2 (name; colour)"},
            line.start);
      continue;
    }
    Entry e = BlankEntry();
    e.line = line.number;
    if (Bookmark(line, fields, e, &problem, &note, tags)) {
      if (!note.why.empty()) result.notes.push_back(note);
      take(e, line.start);
    } else {
      bad(problem, line.start);
    }
  }
  if (!any) result.fatal = Problem{1, 0, "the file is empty"};
  return result;
}

bool WriteGqrx(const EntrySource& source, Sink& out, const WriteOptions& options) {
  std::map<std::string, int> tags;  // tag -> colour
  if (options.entryCodes) {
    std::vector<std::string> codes;
    if (!options.entryCodes(&codes)) return false;
    for (const std::string& c : codes) tags.emplace(TagOf(c), 0);
  } else {
    // Each code's bytes once: the codes are few, the entries many.
    std::unordered_set<std::string> seen;
    std::string code;
    if (!source([&](const Entry& e) {
          code.assign(e.rec.SERVABVR.view());
          if (seen.insert(code).second) tags.emplace(TagOf(code), 0);
        }))
      return false;
  }
  int order = 0;
  for (auto& [tag, colour] : tags)
    if (tag != "Untagged") colour = order++;
  std::string& b = out.buffer();
  b += "# Tag name          ;  color\n";
  for (const auto& [tag, colour] : tags) {
    // The name padded to 20 characters, as the receiver pads it.
    b += tag;
    const int chars = Chars(tag);
    if (chars < 20) b.append(static_cast<std::size_t>(20 - chars), ' ');
    b += "; ";
    b += tag == "Untagged" ? "#c0c0c0" : kColours[colour % std::size(kColours)];
    b += '\n';
  }
  b += "\n# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n";
  std::string remarks, name, note;  // room for the fields beyond ASCII, and a note
  std::vector<SettingView> settings;
  return source([&](const Entry& e) {
    std::string_view unknown;
    const Modulation& m =
        ModulationOf(e, Cp437ToUtf8Trimmed(e.remarks.view(), &remarks), &settings, &unknown);
    std::string& b = out.buffer();
    AppendNumber(b, FrequencyHz(e), 12);
    b += "; ";
    const std::size_t at = b.size();
    b += Cp437ToUtf8Trimmed(e.rec.NAME.view(), &name);
    bool renamed = false;
    for (std::size_t i = at; i < b.size(); ++i)
      if (b[i] == ';') {
        b[i] = ',';  // as Cleaned(name, false)
        renamed = true;
      }
    // What the bookmark cannot hold, said: a name with the receiver's
    // separator, and every setting but a mode it has.
    std::size_t lost = 0;
    // (The exact frequency is the Frequency column's.)
    for (const SettingView& s : settings) lost += s.key != "Mode" && s.key != kExactFrequencyKey;
    if (options.note && (renamed || lost > 0 || !unknown.empty())) {
      const std::string_view written = std::string_view(b).substr(at);
      note.assign(Quoted(Cp437ToUtf8Trimmed(e.rec.NAME.view(), &name)));
      note.append(" on ").append(FormatFrequency(e.rec.FREQ.units())).append(": ");
      if (renamed)
        note.append("written as ").append(Quoted(written)).append(
            " (the receiver separates its fields with ';')");
      if (lost > 0 || !unknown.empty()) {
        if (renamed) note += "; ";
        std::size_t said = 0;
        if (!unknown.empty())
          note.append("Mode=").append(unknown).append(" (written as Narrow FM)"), ++said;
        for (const SettingView& s : settings)
          if (s.key != "Mode" && s.key != kExactFrequencyKey)
            note.append(said++ ? ", " : "").append(s.key).append("=").append(s.value);
        note.append(" left out: gqrx bookmarks have no place for ")
            .append(said == 1 ? "it" : "them");
      }
      options.note(note);
    }
    const int chars = Chars(std::string_view(b).substr(at));  // for the padding
    if (chars < 25) b.append(static_cast<std::size_t>(25 - chars), ' ');
    b += "; ";
    b += m.name;
    if (m.name.size() < 20) b.append(20 - m.name.size(), ' ');
    b += "; ";
    AppendNumber(b, m.bandwidth, 10);
    b += "; ";
    AppendTag(b, e.rec.SERVABVR.view());
    b += '\n';
    out.Spill();
  });
}

}  // namespace skelmar::exchange
