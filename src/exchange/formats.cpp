#include "exchange/formats.h"

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

struct Named {
  const char* name;
  Format format;
};
const Named kFormats[] = {{"native", Format::Native},
                          {"chirp", Format::Chirp},
                          {"radioreference", Format::RadioReference},
                          {"gqrx", Format::Gqrx}};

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

}  // namespace

std::optional<Format> FormatNamed(std::string_view name) {
  std::string n = text::UpperAscii(name);
  for (const Named& f : kFormats)
    if (n == text::UpperAscii(f.name)) return f.format;
  return std::nullopt;
}

const char* FormatName(Format f) {
  for (const Named& n : kFormats)
    if (n.format == f) return n.name;
  return "?";
}

std::optional<Format> DetectFormat(const std::vector<std::string>& header) {
  if (!header.empty() && text::Trim(header[0]) == "NAME" && ColumnOf(header, "SERVABVR") >= 0)
    return Format::Native;
  if (ColumnOf(header, "Frequency Output") >= 0) return Format::RadioReference;
  if (ColumnOf(header, "Location") >= 0 && ColumnOf(header, "Frequency") >= 0 &&
      ColumnOf(header, "Name") >= 0)
    return Format::Chirp;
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
  return result;
}

ReadResult ReadEntries(std::string_view data, std::optional<Format> format,
                       const ReadOptions& options, const TakeEntry& take, const TakeProblem& bad) {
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
                           "the header line is not that of a native, CHIRP or RadioReference "
                           "file (give --format)"};
    return result;
  }
  result.format = format;
  std::string why;
  std::unique_ptr<RowMapper> mapper;
  switch (*format) {
    case Format::Native:
      mapper = NativeRows(header, &why);
      break;
    case Format::Chirp:
      mapper = ChirpRows(header, &why);
      break;
    case Format::RadioReference:
      mapper = RadioReferenceRows(header, options, &why);
      break;
    case Format::Gqrx:
      why = "bookmarks of gqrx can be exported, not imported";
      break;
  }
  if (!mapper) {
    result.fatal = Problem{headerLine, 0, why};
    return result;
  }
  while (csv.Next(fields)) {
    if (Blank(fields) || (mapper->commentRows() && CommentRow(fields))) continue;
    FieldReader f(csv, fields, header);
    Entry e = BlankEntry();
    e.line = csv.line();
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

bool WriteEntries(Format format, const EntrySource& source, Sink& out,
                  const WriteOptions& options) {
  bool ok = false;
  switch (format) {
    case Format::Native:
      ok = WriteNative(source, out);
      break;
    case Format::Chirp:
      ok = WriteChirp(source, out, options);
      break;
    case Format::Gqrx:
      ok = WriteGqrx(source, out, options);
      break;
    case Format::RadioReference:
      return false;  // read only
  }
  out.Flush();
  return ok && !out.failed();
}

std::string WithSettings(std::string_view remark, const std::vector<Setting>& settings) {
  std::string s(remark);
  if (settings.empty()) return s;
  if (!s.empty()) s += ' ';
  s += '{';
  for (std::size_t i = 0; i < settings.size(); ++i)
    s += (i ? "; " : "") + settings[i].key + "=" + settings[i].value;
  return s + '}';
}

std::optional<std::vector<Setting>> Settings(std::string_view remarks) {
  std::string_view r = text::Trim(remarks);
  if (r.empty() || r.back() != '}') return std::nullopt;
  std::size_t open = r.rfind('{');
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view body = r.substr(open + 1, r.size() - open - 2);
  std::vector<Setting> out;
  while (!body.empty()) {
    std::size_t end = body.find("; ");
    std::string_view item = body.substr(0, end);
    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos || !KeyWord(item.substr(0, eq))) return std::nullopt;
    out.push_back({std::string(item.substr(0, eq)), std::string(item.substr(eq + 1))});
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 2);
  }
  if (out.empty()) return std::nullopt;
  return out;
}

std::string_view Comment(std::string_view remarks) {
  if (!Settings(remarks)) return text::Trim(remarks);
  std::string_view r = text::Trim(remarks);
  return text::Trim(r.substr(0, r.rfind('{')));
}

bool IsAirband(std::int64_t units) { return units >= 1080000 && units < 1370000; }

}  // namespace skelmar::exchange
