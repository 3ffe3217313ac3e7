#include "exchange/formats.h"

#include <algorithm>
#include <iterator>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

bool Blank(const std::vector<std::string>& fields) {
  for (const std::string& f : fields)
    if (!text::Trim(f).empty()) return false;
  return true;
}

// A line whose first field starts with '#': the radio programmer's comment.
bool CommentRow(const std::vector<std::string>& fields) {
  return !fields.empty() && !fields[0].empty() && fields[0][0] == '#';
}

bool KeyWord(std::string_view k) {
  if (k.empty()) return false;
  for (char c : k)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The table of formats. A new format is a file of its own (its reader, its
// writer) and a row here.
const std::vector<FormatRow> kFormats = {
    {Format::Native, "native", "native", "native CSV", "the default: every field, UTF-8",
     NativeHeader,
     [](const std::vector<std::string>& header, const ReadOptions&, std::string* why) {
       return NativeRows(header, why);
     },
     [](const EntrySource& source, Sink& out, const WriteOptions&) {
       return WriteNative(source, out);
     }},
    {Format::Chirp, "chirp", "CHIRP", "CHIRP CSV", "the radio programmer's CSV", ChirpHeader,
     [](const std::vector<std::string>& header, const ReadOptions&, std::string* why) {
       return ChirpRows(header, why);
     },
     WriteChirp},
    {Format::RadioReference, "radioreference", "RadioReference", "RadioReference CSV",
     "the frequency database's CSV export", RadioReferenceHeader, RadioReferenceRows, nullptr},
    {Format::RepeaterBook, "repeaterbook", "RepeaterBook", "RepeaterBook CSV",
     "the amateur repeater directory's CSV export", RepeaterBookHeader, RepeaterBookRows,
     nullptr},
    {Format::Gqrx, "gqrx", "gqrx", "gqrx bookmarks", "the receiver's bookmarks", nullptr, nullptr,
     WriteGqrx, GqrxFile, ReadGqrx},
    {Format::Sdrpp, "sdrpp", "SDR++", "SDR++ bookmarks",
     "the bookmarks of the receiver's frequency manager (JSON)", nullptr, nullptr, WriteSdrpp,
     SdrppFile, ReadSdrpp},
    {Format::Bc125at, "bc125at", "BC125AT", "BC125AT CSV",
     "the channels of a BC125AT, UBC125XLT, UBC126AT or SR30C scanner", Bc125atHeader,
     Bc125atRows, WriteBc125at},
    {Format::TrunkRecorder, "trunk-recorder", "trunk-recorder", "trunk-recorder channels",
     "the conventional channels file of trunk-recorder", nullptr, nullptr, WriteTrunkRecorder},
};

// The recognisable formats that are read, as the message of a header that
// is none of them lists them.
std::string Recognised() {
  std::vector<const char*> titles;
  for (const FormatRow& f : kFormats)
    if ((f.recognise && f.rows) || (f.recogniseFile && f.read)) titles.push_back(f.title);
  std::string s;
  for (std::size_t i = 0; i < titles.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == titles.size() ? " or " : ", ") + titles[i];
  return s;
}

}  // namespace

const std::vector<FormatRow>& Formats() { return kFormats; }

const FormatRow& RowOf(Format f) {
  for (const FormatRow& r : kFormats)
    if (r.format == f) return r;
  return kFormats.front();
}

bool Can(const FormatRow& row, Way way) {
  return way == Way::Import ? row.rows != nullptr || row.read != nullptr : row.write != nullptr;
}

std::optional<Format> FormatNamed(std::string_view name) {
  std::string n = text::UpperAscii(name);
  for (const FormatRow& f : kFormats)
    if (n == text::UpperAscii(f.name)) return f.format;
  return std::nullopt;
}

const char* FormatName(Format f) { return RowOf(f).name; }

std::string FormatNames(Way way, const char* FormatRow::*of, const char* sep) {
  std::string s;
  for (const FormatRow& f : kFormats)
    if (Can(f, way)) s += (s.empty() ? "" : sep) + std::string(f.*of);
  return s;
}

std::string FormatChoice(Way way, const char* FormatRow::*of) {
  std::vector<const char*> names;
  for (const FormatRow& f : kFormats)
    if (Can(f, way)) names.push_back(f.*of);
  std::string s;
  for (std::size_t i = 0; i < names.size(); ++i)
    s += std::string(i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return s;
}

std::optional<Format> DetectFormat(const std::vector<std::string>& header) {
  for (const FormatRow& f : kFormats)
    if (f.recognise && f.recognise(header)) return f.format;
  return std::nullopt;
}

ReadResult ReadEntries(std::string_view data, std::optional<Format> format,
                       const ReadOptions& options) {
  ReadResult result;
  ReadResult r = ReadEntries(
      data, format, options,
      [&](Entry& e, std::size_t) { result.entries.push_back(std::move(e)); },
      [&](const Problem& p, std::size_t) { result.bad.push_back(p); });
  result.fatal = std::move(r.fatal);
  result.notes = std::move(r.notes);
  result.format = r.format;
  result.rounded = r.rounded;
  result.roundedLines = std::move(r.roundedLines);
  return result;
}

namespace {

// The reading of ReadEntries, without the exact frequencies.
ReadResult ReadRows(std::string_view data, std::optional<Format> format,
                    const ReadOptions& options, const TakeEntry& take, const TakeProblem& bad) {
  if (!format)
    for (const FormatRow& f : kFormats)
      if (f.recogniseFile && f.read && f.recogniseFile(data)) format = f.format;
  if (format && RowOf(*format).read) {
    ReadResult result = RowOf(*format).read(data, options, take, bad);
    result.format = format;
    return result;
  }
  ReadResult result;
  CsvReader csv(data);
  std::vector<std::string> header, fields;
  // Comment lines may come before the header, as the radio programmer writes
  // them; no other format starts a line with '#'.
  bool read = false;
  while ((read = csv.Next(header)) && CommentRow(header)) {
  }
  if (!read) {
    result.fatal = CsvFailure(csv).value_or(Problem{1, 0, "the file is empty"});
    return result;
  }
  const int headerLine = csv.line();
  if (!format) format = DetectFormat(header);
  if (!format) {
    result.fatal = Problem{headerLine, 0,
                           "the header line is not that of a " + Recognised() +
                               " file (give --format)"};
    return result;
  }
  result.format = format;
  std::string why;
  const FormatRow& row = RowOf(*format);
  std::unique_ptr<RowMapper> mapper;
  if (row.rows)
    mapper = row.rows(header, options, &why);
  else
    why = std::string(row.kind) + " can be exported, not imported";
  if (!mapper) {
    result.fatal = Problem{headerLine, 0, why};
    return result;
  }
  while (csv.Next(fields)) {
    if (Blank(fields) || (mapper->commentRows() && CommentRow(fields)) || mapper->passOver(fields))
      continue;
    Entry e = BlankEntry();
    e.line = csv.line();
    FieldReader f(csv, fields, header, &e);
    bool extra = false;  // non-empty fields past the header's columns
    for (std::size_t i = header.size(); i < fields.size(); ++i)
      if (!text::Trim(fields[i]).empty()) extra = true;
    if (mapper->exactWidth() ? fields.size() != header.size() : extra) {
      f.Fail(-1, std::to_string(fields.size()) + " fields where the header has " +
                     std::to_string(header.size()));
    } else {
      mapper->Map(f, e);
    }
    if (f.ok()) {
      if (!f.note().why.empty()) result.notes.push_back(f.note());
      take(e, csv.FieldOffset(0));
    } else {
      bad(f.problem(), csv.FieldOffset(0));
    }
  }
  if (std::optional<Problem> failure = CsvFailure(csv)) result.fatal = failure;
  return result;
}

}  // namespace

ReadResult ReadEntries(std::string_view data, std::optional<Format> format,
                       const ReadOptions& options, const TakeEntry& take, const TakeProblem& bad) {
  // Whatever the format, an entry whose frequency is finer than the field
  // keeps it in the remarks; each is counted for the message.
  std::size_t rounded = 0;
  std::vector<int> lines;
  std::vector<Problem> notes;
  std::string note;
  const TakeEntry keep = [&](Entry& e, std::size_t rowStart) {
    if (e.fileHz) {
      KeepExactFrequency(e, &note);
      if (!note.empty()) notes.push_back({e.line, 0, note});
      if (lines.size() < kRoundedLinesShown) lines.push_back(e.line);
      ++rounded;
    }
    take(e, rowStart);
  };
  ReadResult result = ReadRows(data, format, options, keep, bad);
  result.rounded = rounded;
  result.roundedLines = std::move(lines);
  if (!notes.empty()) {
    // One list in line order, the reader's note of a line before this one.
    std::vector<Problem> all;
    all.reserve(result.notes.size() + notes.size());
    std::merge(result.notes.begin(), result.notes.end(), notes.begin(), notes.end(),
               std::back_inserter(all),
               [](const Problem& a, const Problem& b) { return a.line < b.line; });
    result.notes = std::move(all);
  }
  return result;
}

std::string RoundedMessage(const ReadResult& r) {
  if (r.rounded == 0) return {};
  const bool one = r.rounded == 1;
  std::string lines;
  for (std::size_t i = 0; i < r.roundedLines.size(); ++i)
    lines += (i ? ", " : "") + std::to_string(r.roundedLines[i]);
  if (r.rounded > r.roundedLines.size()) lines += ", ...";
  return std::to_string(r.rounded) + (one ? " frequency has" : " frequencies have") +
         " more than four decimals: the list keeps " + (one ? "it" : "them") + " rounded (" +
         (r.roundedLines.size() == 1 ? "line " : "lines ") + lines +
         ") and the exact value in the remarks as {" + std::string(kExactFrequencyKey) + "=...}";
}

void KeepExactFrequency(Entry& e, std::string* note) {
  note->clear();
  if (!e.fileHz) return;
  const Setting exact{std::string(kExactFrequencyKey), FormatMegahertz(*e.fileHz)};
  const std::string_view remarks = text::Trim(e.remarks.view());  // code page 437
  std::vector<Setting> settings{exact};
  std::string words(remarks);
  if (std::optional<std::vector<Setting>> kept = Settings(remarks)) {
    for (Setting& s : *kept)
      if (s.key != kExactFrequencyKey) settings.push_back(std::move(s));
    words = Comment(remarks);
  }
  const std::size_t room = static_cast<std::size_t>(e.remarks.width);
  std::string out = WithSettings(words, settings);
  std::string cut, left;
  if (out.size() > room && !words.empty()) {
    // The words give way first, as the readers let them.
    const std::size_t over = out.size() - room;
    if (words.size() > over + 3) {
      const std::string_view kept = std::string_view(words).substr(0, words.size() - over - 3);
      words = std::string(text::TrimRight(kept)) + "...";
      cut = "the words cut short";
    } else {
      words.clear();
      cut = "the words left out";
    }
    out = WithSettings(words, settings);
  }
  while (out.size() > room && settings.size() > 1) {
    left = settings.back().key + (left.empty() ? "" : ", " + left);
    settings.pop_back();
    out = WithSettings(words, settings);
  }
  if (!left.empty()) {
    if (cut.empty()) cut = "the settings " + left + " left out";
    else cut += "; the settings " + left + " left out";
  }
  if (!cut.empty())
    *note = "the remarks hold " + std::to_string(room) + " characters: " + cut + " to keep {" +
            exact.key + "=" + exact.value + "}";
  e.remarks.set(out);
}

bool WriteEntries(Format format, const EntrySource& source, Sink& out,
                  const WriteOptions& options) {
  const FormatRow& row = RowOf(format);
  if (!row.write) return false;  // read only
  const bool ok = row.write(source, out, options);
  out.Flush();
  return ok && !out.failed();
}

std::string WithSettings(std::string_view remark, const std::vector<Setting>& settings) {
  std::string s(remark);
  if (settings.empty()) return s;
  if (!s.empty()) s += ' ';
  s += '{';
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (i) s += "; ";
    s += settings[i].key;
    s += '=';
    s += settings[i].value;
  }
  s += '}';
  return s;
}

std::optional<std::vector<Setting>> Settings(std::string_view remarks) {
  std::vector<SettingView> views;
  if (!SettingViews(remarks, &views)) return std::nullopt;
  std::vector<Setting> out;
  out.reserve(views.size());
  for (const SettingView& v : views) out.push_back({std::string(v.key), std::string(v.value)});
  return out;
}

bool SettingViews(std::string_view remarks, std::vector<SettingView>* out) {
  out->clear();
  std::string_view r = text::Trim(remarks);
  if (r.empty() || r.back() != '}') return false;
  std::size_t open = r.rfind('{');
  if (open == std::string_view::npos) return false;
  std::string_view body = r.substr(open + 1, r.size() - open - 2);
  while (!body.empty()) {
    std::size_t end = body.find("; ");
    std::string_view item = body.substr(0, end);
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos || !KeyWord(item.substr(0, eq))) return false;
    out->push_back({item.substr(0, eq), item.substr(eq + 1)});
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 2);
  }
  return !out->empty();
}

std::string_view Comment(std::string_view remarks) {
  if (!Settings(remarks)) return text::Trim(remarks);
  std::string_view r = text::Trim(remarks);
  return text::Trim(r.substr(0, r.rfind('{')));
}

// Units are 100 Hz, so 108 MHz is 1080000; 137 MHz itself is outside.
bool IsAirband(std::int64_t units) { return units >= 1080000 && units < 1370000; }

}  // namespace skelmar::exchange
