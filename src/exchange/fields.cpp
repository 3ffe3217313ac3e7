#include "exchange/fields.h"

#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

std::string FieldReader::Label(int i) const {
  if (i >= 0 && static_cast<std::size_t>(i) < names_.size())
    return std::string(text::Trim(names_[static_cast<std::size_t>(i)]));
  return {};
}

bool FieldReader::Fail(int i, std::string why, std::size_t at) {
  if (!ok()) return false;  // the first problem of the record is the one reported
  problem_.line = csv_.line();
  problem_.column = 0;
  if (i >= 0 && static_cast<std::size_t>(i) < fields_.size()) {
    std::size_t start = csv_.FieldOffset(static_cast<std::size_t>(i));
    if (csv_.FieldQuoted(static_cast<std::size_t>(i))) ++start;
    csv_.Locate(start + at, &problem_.line, &problem_.column);
  }
  std::string label = Label(i);
  problem_.why = label.empty() ? why : label + ": " + why;
  return false;
}

bool FieldReader::Convert(int i, std::string_view utf8, int width, std::string* out) {
  std::size_t bad = 0;
  std::string why;
  if (!Utf8ToCp437(utf8, *out, &bad, &why)) return Fail(i, why, bad);
  if (width > 0 && out->size() > static_cast<std::size_t>(width)) {
    return Fail(i, Quoted(utf8) + " is longer than the " + std::to_string(width) +
                       " characters the field holds");
  }
  return true;
}

bool FieldReader::Frequency(int i, std::string_view text, Decimal& out) {
  const bool exact = entry_ && &out == &entry_->rec.FREQ;
  std::int64_t hz = 0;
  FreqParse r = ParseFrequencyHz(text, &hz);
  if (!exact && (r == FreqParse::FinerThanHertz || (r == FreqParse::Ok && hz % 100 != 0)))
    r = FreqParse::FifthDecimal;
  if (r == FreqParse::Ok && !(exact ? SetFrequencyHz(*entry_, hz) : out.setUnits(hz / 100)))
    r = FreqParse::TooLarge;
  if (r != FreqParse::Ok) return Fail(i, FrequencyProblem(r, text::Trim(text)));
  return true;
}

bool FieldReader::Byte(int i, std::uint8_t& out) {
  int v = 0;
  if (!ParseSmall(raw(i), 255, &v))
    return Fail(i, Quoted(raw(i)) + " is not a whole number from 0 to 255");
  out = static_cast<std::uint8_t>(v);
  return true;
}

int ColumnOf(const std::vector<std::string>& header, std::string_view name) {
  std::string want = text::UpperAscii(name);
  for (std::size_t i = 0; i < header.size(); ++i)
    if (text::UpperAscii(text::Trim(header[i])) == want) return static_cast<int>(i);
  return -1;
}

std::optional<Problem> CsvFailure(const CsvReader& csv) {
  if (csv.error().empty()) return std::nullopt;
  return Problem{csv.errorLine(), csv.errorColumn(), csv.error()};
}

}  // namespace skelmar::exchange
