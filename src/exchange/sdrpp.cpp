// The bookmarks of the SDR++ receiver's frequency manager, a JSON file.
//
// Its export (and import) is {"bookmarks": {NAME: {"frequency": Hz,
// "bandwidth": Hz, "mode": N}}}; the module's own configuration keeps lists
// of them, {"lists": {LIST: {"bookmarks": {...}, "showOnWaterfall": true}}}.
// Both are read (a list's name becomes the service code, as gqrx's tag
// does); the export form is written.
//
// As SDR++ imports a file: "bookmarks" must be an object; every bookmark
// must have "frequency", "bandwidth" and "mode", each a number (it converts
// them to double, double and int, and any other value stops the import),
// and the mode indexes its table of eight modes (0 NFM, 1 WFM, 2 AM, 3 DSB,
// 4 USB, 5 CW, 6 LSB, 7 RAW); a name already in the list is skipped, and a
// name twice in one file keeps only its last bookmark. So the export names
// each bookmark once ("Name (2)" for the second), gives it all three
// numbers and a mode of the table, and says on standard error what it
// renamed or left out, one line an entry.
//
// Mode and bandwidth are the remarks' settings: {Mode=NFM} as the CHIRP and
// gqrx formats name the modes (DSB and RAW as SDR++ names them), and
// {Bandwidth=N} (Hz) when the bandwidth is not the mode's usual one, the
// one SDR++'s demodulator starts with. SDR++ has one FM, of any bandwidth:
// the list's FM (5 kHz deviation) is written with 25 kHz, its narrow FM
// with 12.5 kHz, and a bookmark of FM of 20 kHz or more reads as FM.
// Settings the format has no place for are left out, and said.
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

using Json = nlohmann::json;

// The frequency an export writes, in Hz: the exact one (a {Freq=} setting).
std::int64_t EntryHz(const Entry& e) { return FrequencyHz(e); }

struct Mode {
  const char* setting;  // as the remarks' settings name it
  int number;           // SDR++'s
  double bandwidth;     // Hz: the usual one, which no setting names
};
constexpr double kWideFm = 20000;  // Hz: FM this wide or wider is the list's FM
const Mode kModes[] = {
    {"FM", 0, 25000},  {"NFM", 0, 12500}, {"WFM", 1, 150000}, {"AM", 2, 10000}, {"DSB", 3, 4600},
    {"USB", 4, 2800}, {"CW", 5, 200},    {"LSB", 6, 2800},   {"RAW", 7, 48000},
};
const char kModeList[] = "0 NFM, 1 WFM, 2 AM, 3 DSB, 4 USB, 5 CW, 6 LSB, 7 RAW";

const Mode& ModeNamed(std::string_view setting) {
  for (const Mode& m : kModes)
    if (setting == m.setting) return m;
  return kModes[0];
}
const char* UsualMode(std::int64_t units) { return IsAirband(units) ? "AM" : "FM"; }

// The mode of SDR++'s number and the bandwidth.
const Mode& ModeRead(int number, double bandwidth) {
  if (number == 0) return ModeNamed(bandwidth >= kWideFm ? "FM" : "NFM");
  for (const Mode& m : kModes)
    if (m.number == number) return m;
  return kModes[0];
}

bool Whole(double hz) { return hz == std::floor(hz) && std::fabs(hz) < 1e15; }

// Hz as a setting keeps it: "12500", "12500.5".
std::string HzSetting(double hz) {
  char buf[32];
  auto r = Whole(hz) ? std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(hz))
                     : std::to_chars(buf, buf + sizeof buf, hz);
  return std::string(buf, r.ptr);
}

// Appends Hz as JSON writes a double: "12500.0", "12500.5".
void AppendHz(std::string& out, double hz) {
  if (!Whole(hz)) {
    out += Json(hz).dump();
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(hz));
  out.append(buf, r.ptr).append(".0");
}

// Appends a name as a JSON string: the library's escaping for one that
// needs any, else the name in quotes.
void AppendName(std::string& out, std::string_view name) {
  for (char c : name)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      out += Json(name).dump();
      return;
    }
  out.append(1, '"').append(name).append(1, '"');
}

// The names an export has written, each once: their bytes kept in blocks,
// found by their hash in a table of open addressing (half full at most).
class Names {
 public:
  // False when the name was written before.
  bool Insert(std::string_view name) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t hash = std::hash<std::string_view>{}(name);
    std::size_t i = hash & (slots_.size() - 1);
    for (; slots_[i].data; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].hash == hash && std::string_view(slots_[i].data, slots_[i].size) == name)
        return false;
    if (blocks_.empty() || used_ + name.size() > kBlock) {
      blocks_.push_back(std::make_unique<char[]>(std::max(kBlock, name.size())));
      used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, name.data(), name.size());
    used_ += name.size();
    slots_[i] = {hash, at, name.size()};
    ++count_;
    return true;
  }

 private:
  struct Slot {
    std::size_t hash = 0;
    const char* data = nullptr;  // nullptr: free
    std::size_t size = 0;
  };
  void Grow() {
    std::vector<Slot> old(std::max<std::size_t>(1024, slots_.size() * 2));
    old.swap(slots_);
    for (const Slot& s : old) {
      if (!s.data) continue;
      std::size_t i = s.hash & (slots_.size() - 1);
      while (slots_[i].data) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = s;
    }
  }

  static constexpr std::size_t kBlock = 1 << 16;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

// --- Reading ---

// The characters (of UTF-8) in bytes.
int Chars(std::string_view bytes) {
  int n = 0;
  for (char c : bytes) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// The line (from 1) of byte offsets taken in ascending order, counted on
// from the last one asked; and the column (from 1, in characters), counted
// on the same way within the line, for a problem.
class Places {
 public:
  explicit Places(std::string_view data) : data_(data) {}
  int Line(std::size_t offset) {
    offset = std::min(offset, data_.size());
    if (offset < lineStart_) lineAt_ = lineStart_ = 0, line_ = 1;
    while (lineAt_ < offset) {
      const void* nl = std::memchr(data_.data() + lineAt_, '\n', offset - lineAt_);
      if (!nl) {
        lineAt_ = offset;
        break;
      }
      lineAt_ = static_cast<std::size_t>(static_cast<const char*>(nl) - data_.data()) + 1;
      lineStart_ = lineAt_;
      ++line_;
    }
    if (lineAt_ > offset) lineAt_ = offset;  // back within the line
    return line_;
  }
  Problem At(std::size_t offset, std::string why) {
    offset = std::min(offset, data_.size());
    const int line = Line(offset);
    if (columnAt_ < lineStart_ || columnAt_ > offset) columnAt_ = lineStart_, column_ = 1;
    column_ += Chars(data_.substr(columnAt_, offset - columnAt_));
    columnAt_ = offset;
    return {line, column_, std::move(why)};
  }

 private:
  std::string_view data_;
  std::size_t lineAt_ = 0, lineStart_ = 0;  // counted to; where that line starts
  int line_ = 1;
  std::size_t columnAt_ = 0;
  int column_ = 1;
};

// The parser's input: the bytes, with how far the parser has read kept
// where the reader sees it (an event comes just after its token is read,
// with one byte more after a number).
struct Cursor {
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;
  const char* p = nullptr;
  const char** read = nullptr;
  const char& operator*() const { return *p; }
  Cursor& operator++() {
    *read = ++p;
    return *this;
  }
  Cursor operator++(int) {
    Cursor c = *this;
    ++*this;
    return c;
  }
  bool operator==(const Cursor& o) const { return p == o.p; }
  bool operator!=(const Cursor& o) const { return p != o.p; }
};

// What the value after a key is to the reader.
enum class Next { Skip, File, Lists, List, Bookmarks, Bookmark, Frequency, Bandwidth, Mode };
enum class In { File, Lists, List, Bookmarks, Bookmark };

// The events of the parser, made into entries as each bookmark ends.
class Reader final : public nlohmann::json_sax<Json> {
 public:
  Reader(std::string_view data, const TakeEntry& take, const TakeProblem& bad, ReadResult& result)
      : data_(data), places_(data), take_(take), bad_(bad), result_(result) {}

  const char* read = nullptr;  // how far the parser has read
  bool sawBookmarks = false;

  bool null() override { return Scalar("null"); }
  bool boolean(bool) override { return Scalar("true or false"); }
  bool number_integer(number_integer_t v) override { return Integral(v); }
  bool number_unsigned(number_unsigned_t v) override { return Integral(v); }
  bool number_float(number_float_t v, const string_t& text) override {
    Field* f = nullptr;
    if (!Number(v, &f)) return false;
    if (f) f->text.assign(text);
    return true;
  }
  bool string(string_t&) override { return Scalar("text"); }
  bool binary(binary_t&) override { return Scalar("binary"); }

  bool start_object(std::size_t) override {
    const std::size_t start = Start();
    if (skip_ > 0) return ++skip_, true;
    switch (next_) {
      case Next::File: in_.push_back(In::File); return true;
      case Next::Lists: in_.push_back(In::Lists); return true;
      case Next::List: in_.push_back(In::List); return true;
      case Next::Bookmarks:
        sawBookmarks = true;
        in_.push_back(In::Bookmarks);
        return true;
      case Next::Bookmark:
        in_.push_back(In::Bookmark);
        fields_ = {};
        return true;
      default:
        skip_ = 1;
        return Wrong(start, "an object");
    }
  }
  bool end_object() override {
    Start();
    if (skip_ > 0) return --skip_, true;
    const In done = in_.back();
    in_.pop_back();
    if (done == In::Bookmark) Finish();
    if (done == In::List) list_.clear();
    return true;
  }
  bool start_array(std::size_t) override {
    const std::size_t start = Start();
    if (skip_ > 0) return ++skip_, true;
    skip_ = 1;
    return Wrong(start, "a list");
  }
  bool end_array() override {
    Start();
    --skip_;
    return true;
  }

  bool key(string_t& k) override {
    const std::size_t start = Start();
    if (skip_ > 0) return true;
    next_ = Next::Skip;
    switch (in_.back()) {
      case In::File:
        if (k == "bookmarks") next_ = Next::Bookmarks;
        if (k == "lists") next_ = Next::Lists;
        break;
      case In::Lists:
        next_ = Next::List;
        list_ = k;
        break;
      case In::List:
        if (k == "bookmarks") next_ = Next::Bookmarks;
        break;
      case In::Bookmarks:
        next_ = Next::Bookmark;
        name_ = k;
        nameLine_ = places_.Line(start);
        nameStart_ = start;
        break;
      case In::Bookmark:
        if (k == "frequency") next_ = Next::Frequency;
        if (k == "bandwidth") next_ = Next::Bandwidth;
        if (k == "mode") next_ = Next::Mode;
        break;
    }
    return true;
  }

  bool parse_error(std::size_t byte, const std::string&, const nlohmann::detail::exception& ex) override {
    std::string why = ex.what();
    const std::size_t colon = why.find(": ");
    if (colon != std::string::npos) why.erase(0, colon + 2);
    result_.fatal = places_.At(byte > 0 ? byte - 1 : 0, "not JSON: " + why);
    return false;
  }

 private:
  // A field's value, as far as it is read.
  struct Field {
    bool given = false;
    double value = 0;
    std::string text;  // as the file writes it
    std::size_t at = 0;  // where it starts
  };
  struct Fields {
    Field frequency, bandwidth, mode;
    std::optional<Problem> problem;  // the first of the bookmark's
  };

  // Where the token just read starts: after the bytes the last event read,
  // its blanks and the separators before the token.
  std::size_t Start() {
    std::size_t at = last_;
    const std::size_t end = static_cast<std::size_t>(read - data_.data());
    while (at < end && (data_[at] == ' ' || data_[at] == '\t' || data_[at] == '\n' ||
                        data_[at] == '\r' || data_[at] == ',' || data_[at] == ':'))
      ++at;
    last_ = end;
    return at;
  }

  Field* FieldOf(Next n) {
    switch (n) {
      case Next::Frequency: return &fields_.frequency;
      case Next::Bandwidth: return &fields_.bandwidth;
      case Next::Mode: return &fields_.mode;
      default: return nullptr;
    }
  }
  static const char* FieldName(Next n) {
    return n == Next::Frequency ? "frequency" : n == Next::Bandwidth ? "bandwidth" : "mode";
  }

  // A value that is not what the place takes: the whole file's shape is
  // refused, a bookmark's field makes the bookmark bad.
  bool Wrong(std::size_t start, const char* what) {
    switch (next_) {
      case Next::Skip: return true;
      case Next::File:
        result_.fatal = places_.At(start, std::string("the file is ") + what +
                                              ", where SDR++'s bookmarks are an object");
        return false;
      case Next::Lists:
      case Next::List:
      case Next::Bookmarks:
        result_.fatal = places_.At(
            start, std::string(next_ == Next::Lists  ? "\"lists\""
                               : next_ == Next::List ? "the list " + Quoted(list_)
                                                     : "\"bookmarks\"") +
                       " is " + what + ", where SDR++ has an object");
        return false;
      case Next::Bookmark:
        bad_(places_.At(start, "the bookmark " + Quoted(name_) + " is " + what +
                                   ", where SDR++ has an object of frequency, bandwidth and mode"),
             nameStart_);
        return true;
      default:
        if (!fields_.problem)
          fields_.problem = places_.At(start, std::string(FieldName(next_)) + ": " + what +
                                                  ", where SDR++ has a number");
        return true;
    }
  }

  bool Scalar(const char* what) {
    const std::size_t start = Start();
    if (skip_ > 0) return true;
    return Wrong(start, what);
  }

  template <class Integer>
  bool Integral(Integer v) {
    Field* f = nullptr;
    if (!Number(static_cast<double>(v), &f)) return false;
    if (f) {
      char buf[24];
      f->text.assign(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
    }
    return true;
  }

  // A number: *field the field it is the value of, else nullptr. False
  // when the file is refused.
  bool Number(double v, Field** field) {
    const std::size_t start = Start();
    if (skip_ > 0) return true;
    Field* f = FieldOf(next_);
    if (!f) return Wrong(start, "a number");
    f->given = true;
    f->value = v;
    f->at = start;
    *field = f;
    return true;
  }

  // "field: TEXT why": the value as the file writes it.
  void Fail(const Field& f, const char* field, const std::string& why) {
    if (!fields_.problem) fields_.problem = places_.At(f.at, std::string(field) + ": " + f.text + why);
  }

  // The bookmark read whole: an entry, or a bad row.
  void Finish() {
    Fields& f = fields_;
    Entry e = BlankEntry();
    e.line = nameLine_;
    const std::pair<const Field*, const char*> needed[] = {{&f.frequency, "frequency"},
                                                           {&f.mode, "mode"}};
    for (auto [field, name] : needed)
      if (!field->given && !f.problem)
        f.problem = places_.At(nameStart_, "the bookmark " + Quoted(name_) + " has no \"" +
                                               name + "\", which SDR++ needs");
    // The frequency, in whole Hz (one that is not a whole 100 Hz is kept
    // exactly, beside the field's four decimals of MHz).
    const double hz = f.frequency.value;
    if (f.frequency.given) {
      if (!(hz >= 0))
        Fail(f.frequency, "frequency", " is not a frequency in Hz");
      else if (hz > 99999999900.0)
        Fail(f.frequency, "frequency",
             " Hz is larger than the frequency field holds (99999.9999 MHz)");
      else if (hz != std::floor(hz))
        Fail(f.frequency, "frequency", " Hz is not a whole number; a frequency is kept to the hertz");
    }
    const double mode = f.mode.value;
    if (f.mode.given && !(mode >= 0 && mode <= 7 && mode == std::floor(mode)))
      Fail(f.mode, "mode", std::string(" is not a mode of SDR++ (") + kModeList + ")");
    const double bandwidth = f.bandwidth.value;
    if (f.bandwidth.given && !(bandwidth >= 0 && std::isfinite(bandwidth)))
      Fail(f.bandwidth, "bandwidth", " is not a bandwidth in Hz");
    std::string& bytes = bytes_;
    std::size_t badAt = 0;
    std::string why;
    if (!f.problem && !Utf8ToCp437(name_, bytes, &badAt, &why)) {
      f.problem = places_.At(nameStart_, "name: " + why);
      f.problem->column += 1 + Chars(std::string_view(name_).substr(0, badAt));
    }
    if (f.problem) {
      bad_(*f.problem, nameStart_);
      return;
    }

    SetFrequencyHz(e, static_cast<std::int64_t>(hz));  // within the field: checked above
    if (static_cast<int>(bytes.size()) > e.rec.NAME.width) {
      bytes.resize(static_cast<std::size_t>(e.rec.NAME.width));
      bytes = std::string(text::TrimRight(bytes));
      result_.notes.push_back({nameLine_, 0,
                               "the name is cut to the " + std::to_string(e.rec.NAME.width) +
                                   " characters the field holds: " +
                                   Quoted(Cp437ToUtf8Trimmed(bytes))});
    }
    e.rec.NAME = bytes;

    // A bookmark without a bandwidth (which SDR++ never writes) has its
    // mode's usual one.
    const Mode& m = ModeRead(static_cast<int>(mode), f.bandwidth.given ? bandwidth : 0);
    const bool usualMode = std::string_view(m.setting) == UsualMode(e.rec.FREQ.units());
    const bool usualBandwidth = !f.bandwidth.given || bandwidth == m.bandwidth;
    if (!usualMode || !usualBandwidth) {  // as WithSettings writes them, ASCII
      std::string& r = why;
      r = "{";
      if (!usualMode) r.append("Mode=").append(m.setting);
      if (!usualBandwidth) r.append(usualMode ? "" : "; ").append("Bandwidth=").append(HzSetting(bandwidth));
      r += '}';
      e.remarks = r;
    }

    // A list's name is the service code, as much of it as the code holds;
    // the whole name describes a code the list lacks.
    if (!list_.empty() && Utf8ToCp437(list_, bytes, &badAt, &why)) {
      e.rec.SERVABVR = bytes.substr(0, static_cast<std::size_t>(e.rec.SERVABVR.width));
      if (bytes.size() > static_cast<std::size_t>(e.rec.SERVABVR.width))
        e.category = bytes.substr(0, 20);
    }
    take_(e, nameStart_);
  }

  std::string_view data_;
  Places places_;
  const TakeEntry& take_;
  const TakeProblem& bad_;
  ReadResult& result_;
  std::size_t last_ = 0;  // the bytes the events have read
  int skip_ = 0;          // the depth inside a value passed over
  Next next_ = Next::File;
  std::vector<In> in_;
  std::string list_, name_;
  int nameLine_ = 0;
  std::size_t nameStart_ = 0;
  std::string bytes_;  // the name in code page 437
  Fields fields_;
};

// Where the JSON starts: after a byte order mark and white space.
std::size_t Content(std::string_view data) {
  std::size_t at = data.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (at < data.size() && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' ||
                              data[at] == '\n'))
    ++at;
  return at;
}
bool Blank(std::string_view data) { return Content(data) == data.size(); }

// --- Writing ---

struct Written {
  const Mode* mode;
  double bandwidth;
  std::vector<std::string> leftOut;  // "Tone=TSQL"
};

// The mode and bandwidth an entry's settings give, and what they give that
// SDR++ cannot keep.
Written FromSettings(const Entry& e, std::string_view remarks, std::vector<SettingView>* room) {
  const Mode* mode = &ModeNamed(UsualMode(e.rec.FREQ.units()));
  std::optional<double> bandwidth;
  Written w{mode, 0, {}};
  if (SettingViews(remarks, room)) {
    for (const SettingView& s : *room) {
      const std::string_view value = text::Trim(s.value);
      bool kept = false;
      if (s.key == "Mode") {
        for (const Mode& m : kModes)
          if (text::SameFolded(value, m.setting)) w.mode = &m, kept = true;
      } else if (s.key == kExactFrequencyKey) {
        kept = true;  // the frequency's own
      } else if (s.key == "Bandwidth") {
        const std::string number(value);
        char* end = nullptr;
        const double hz = std::strtod(number.c_str(), &end);
        if (!number.empty() && end && *end == '\0' && std::isfinite(hz) && hz >= 0)
          bandwidth = hz, kept = true;
      }
      if (!kept) w.leftOut.push_back(std::string(s.key) + "=" + std::string(s.value));
    }
  }
  w.bandwidth = bandwidth.value_or(w.mode->bandwidth);
  return w;
}

}  // namespace

bool SdrppFile(std::string_view data) {
  const std::size_t at = Content(data);
  return at < data.size() && data[at] == '{' &&
         data.find("\"bookmarks\"", at) != std::string_view::npos;
}

ReadResult ReadSdrpp(std::string_view data, const ReadOptions&, const TakeEntry& take,
                     const TakeProblem& bad) {
  ReadResult result;
  if (Blank(data)) {
    result.fatal = Problem{1, 0, "the file is empty"};
    return result;
  }
  Reader reader(data, take, bad, result);
  reader.read = data.data();
  Cursor first{data.data(), &reader.read}, last{data.data() + data.size(), &reader.read};
  if (Json::sax_parse(first, last, &reader) && !reader.sawBookmarks && !result.fatal)
    result.fatal = Problem{1, 0,
                           "the file has no \"bookmarks\", which an SDR++ export and the "
                           "lists of its frequency manager have"};
  return result;
}

bool WriteSdrpp(const EntrySource& source, Sink& out, const WriteOptions& options) {
  Names names;
  std::unordered_map<std::string, int> next;  // a name written twice: the number its next copy tries
  bool first = true;
  std::string remarks;                 // room for the remarks beyond ASCII
  std::vector<SettingView> settings;  // and for their settings
  out.buffer() += "{\n    \"bookmarks\": {";
  const bool done = source([&](const Entry& e) {
    const std::string entryName = Utf8(e.rec.NAME);
    auto tell = [&](const std::string& what) {
      if (options.note)
        options.note(Quoted(entryName) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": " + what);
    };
    // SDR++ tunes to a frequency below 0 as to none.
    if (EntryHz(e) < 0) {
      tell("left out: SDR++ takes no frequency below 0");
      return;
    }
    Written w = FromSettings(e, Cp437ToUtf8Trimmed(e.remarks.view(), &remarks), &settings);
    std::string said;  // what the note says of the entry
    std::string name = entryName.empty() ? FormatFrequency(e.rec.FREQ.units()) : entryName;
    if (!names.Insert(name)) {
      int& n = next.try_emplace(name, 2).first->second;
      std::string other;
      do other = name + " (" + std::to_string(n++) + ")";
      while (!names.Insert(other));
      name = std::move(other);
    }
    if (name != entryName)
      said = "named " + Quoted(name) +
             (entryName.empty() ? " (SDR++ needs a name)" : " (SDR++ names each bookmark once)");
    if (w.mode->number == 0 && (w.bandwidth >= kWideFm) != (w.mode == &ModeNamed("FM")))
      said += std::string(said.empty() ? "" : "; ") + "Mode=" + w.mode->setting +
              " with a bandwidth of " + HzSetting(w.bandwidth) + " Hz reads back as " +
              (w.bandwidth >= kWideFm ? "FM" : "NFM");
    if (!w.leftOut.empty()) {
      said += std::string(said.empty() ? "" : "; ") + "left out";
      for (std::size_t i = 0; i < w.leftOut.size(); ++i)
        said += (i ? ", " : " ") + w.leftOut[i];
      said += " (SDR++ keeps a mode and a bandwidth)";
    }
    if (!said.empty()) tell(said);

    std::string& b = out.buffer();
    b += first ? "\n        " : ",\n        ";
    first = false;
    AppendName(b, name);
    b += ": {\"bandwidth\": ";
    AppendHz(b, w.bandwidth);
    b += ", \"frequency\": ";
    AppendHz(b, static_cast<double>(EntryHz(e)));
    b += ", \"mode\": ";
    b += static_cast<char>('0' + w.mode->number);
    b += '}';
    out.Spill();
  });
  out.buffer() += first ? "}\n}\n" : "\n    }\n}\n";
  return done;
}

}  // namespace skelmar::exchange
