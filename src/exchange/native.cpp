// The native CSV: one column per field of the frequency record and its
// remarks, UTF-8, lossless both ways.
#include <cstring>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

// Positions in a row, used for reading and writing alike, so the order must be that of
// kNativeHeader. kColumns comes last and is therefore the number of columns, 13.
enum Column {
  kName,
  kServ,
  kFreq,
  kCity,
  kCounty,
  kState,
  kMonitor,
  kDate,
  kBank,
  kChannel,
  kUser1,
  kUser2,
  kRemarks,
  kColumns
};

// The empty string is refused, though the loop alone would let it pass.
bool Digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// mm/dd/yy with a month 01-12 and a day 01-31, as the date picture keeps it.
bool IsDate(std::string_view d) {
  // The length is tested first, which keeps the fixed positions used below inside the text.
  if (d.size() != 8 || d[2] != '/' || d[5] != '/') return false;
  if (!Digits(d.substr(0, 2)) || !Digits(d.substr(3, 2)) || !Digits(d.substr(6, 2))) return false;
  // Both characters are known to be digits by now: "03/19/24" gives month 0 * 10 + 3 = 3 and day 1
  // * 10 + 9 = 19.
  int month = (d[0] - '0') * 10 + (d[1] - '0');
  int day = (d[3] - '0') * 10 + (d[4] - '0');
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

class NativeMapper : public RowMapper {
 public:
  bool exactWidth() const override { return true; }
  bool Map(FieldReader& f, Entry& e) override {
    ScandataRecord& r = e.rec;
    f.Text(kName, r.NAME) && f.Text(kServ, r.SERVABVR) && f.Frequency(kFreq, r.FREQ) &&
        f.Text(kCity, r.CITY) && f.Text(kCounty, r.COUNTY) && f.Text(kState, r.STATE);
    if (!f.ok()) return false;
    std::string_view monitor = f.raw(kMonitor);
    if (monitor == "X" || monitor == "x")
      r.MONITOR = "X";
    else if (!monitor.empty())
      return f.Fail(kMonitor, Quoted(monitor) + " is neither X nor empty");
    std::string_view date = f.raw(kDate);
    if (!date.empty() && !IsDate(date))
      return f.Fail(kDate, Quoted(date) + " is not a date mm/dd/yy");
    r.DATE = date;
    return f.Byte(kBank, r.BANK) && f.Byte(kChannel, r.CHANNEL) && f.Text(kUser1, r.USER1) &&
           f.Text(kUser2, r.USER2) && f.Text(kRemarks, e.remarks);
  }
};

std::string JoinedHeader(const std::vector<std::string>& header) {
  std::string s;
  for (std::size_t i = 0; i < header.size(); ++i) s += (i ? "," : "") + header[i];
  return s;
}

}  // namespace

bool NativeHeader(const std::vector<std::string>& header) {
  return !header.empty() && text::Trim(header[0]) == "NAME" && ColumnOf(header, "SERVABVR") >= 0;
}

std::unique_ptr<RowMapper> NativeRows(const std::vector<std::string>& header, std::string* why) {
  // Case, order and number of columns must all agree. DetectFormat looks only at NAME and
  // SERVABVR, so a native file with columns rearranged after NAME is recognised there and refused
  // here, with the expected header in the message.
  if (JoinedHeader(header) != kNativeHeader) {
    *why = "the header of a native list is " + std::string(kNativeHeader);
    return nullptr;
  }
  return std::make_unique<NativeMapper>();
}

bool WriteNative(const EntrySource& source, Sink& out) {
  out.buffer().append(kNativeHeader).append("\r\n");
  std::string bytes;  // room for a field beyond ASCII
  return source([&](const Entry& e) {
    const ScandataRecord& r = e.rec;
    std::string& b = out.buffer();
    // The columns in order, each as AppendCsvField writes it.
    auto text = [&](std::string_view cp437) {
      AppendCsvField(b, Cp437ToUtf8Trimmed(cp437, &bytes));
      b += ',';
    };
    text(r.NAME.view());
    text(r.SERVABVR.view());
    b += FormatFrequency(r.FREQ.units());
    b += ',';
    text(r.CITY.view());
    text(r.COUNTY.view());
    text(r.STATE.view());
    text(r.MONITOR.view());
    text(r.DATE.view());
    b += std::to_string(r.BANK);
    b += ',';
    b += std::to_string(r.CHANNEL);
    b += ',';
    text(r.USER1.view());
    text(r.USER2.view());
    AppendCsvField(b, Cp437ToUtf8Trimmed(e.remarks.view(), &bytes));
    b += "\r\n";
    out.Spill();
  });
}

ServicesResult ReadServices(std::string_view data) {
  ServicesResult result;
  CsvReader csv(data);
  std::vector<std::string> header, fields;
  if (!csv.Next(header)) {
    result.fatal = CsvFailure(csv).value_or(Problem{1, 0, "the file is empty"});
    return result;
  }
  // Unlike the entry formats, there is no detection: both names must match exactly, in this order.
  if (header.size() != 2 || header[0] != "SERV" || header[1] != "ABVR") {
    result.fatal =
        Problem{1, 0, "the header of a service codes file is " + std::string(kServicesHeader)};
    return result;
  }
  while (csv.Next(fields)) {
    // An empty line arrives as one empty field and is passed over. A line holding just a comma has
    // two fields, so it is treated as a row and fails for its empty code.
    if (fields.size() == 1 && fields[0].empty()) continue;
    FieldReader f(csv, fields, header);
    ServiceCode code;
    code.line = csv.line();
    // A wrong count is reported for the row as a whole, with -1 for the column. Otherwise the
    // blank test runs only when both texts were accepted, so it cannot replace an earlier problem.
    if (fields.size() != 2) {
      f.Fail(-1, std::to_string(fields.size()) + " fields where the header has 2");
    } else if (f.Text(0, code.SERV) && f.Text(1, code.ABVR) && code.ABVR.blank()) {
      f.Fail(1, "a service code may not be empty");
    }
    if (f.ok())
      result.codes.push_back(code);
    else
      result.bad.push_back(f.problem());
  }
  // Codes read before the broken place remain in the result, so fatal has to be checked first.
  if (std::optional<Problem> failure = CsvFailure(csv)) result.fatal = failure;
  return result;
}

// Neither flushes the sink nor reports its failure; unlike with WriteEntries, both are left to the
// caller.
void WriteServices(const std::vector<ServiceCode>& codes, Sink& out) {
  out.buffer().append(kServicesHeader).append("\r\n");
  std::vector<std::string> row(2);
  for (const ServiceCode& c : codes) {
    row[0] = Utf8(c.SERV);
    row[1] = Utf8(c.ABVR);
    AppendCsvRecord(out.buffer(), row);
    out.Spill();
  }
}

}  // namespace skelmar::exchange
