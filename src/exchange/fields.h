// Turning the fields of one CSV record into record fields, with the first
// problem of the record kept (line, column, why) for the message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/csv.h"
#include "exchange/entry.h"
#include "platform/files/fixed.h"

namespace skelmar::exchange {

class FieldReader {
 public:
  // names: the column names, for the messages ("FREQ: ..."). entry: the
  // entry the record fills, when it is one (its frequency may be exact).
  FieldReader(const CsvReader& csv, const std::vector<std::string>& fields,
              const std::vector<std::string>& names, Entry* entry = nullptr)
      : csv_(csv), fields_(fields), names_(names), entry_(entry) {}

  // The field in column i ("" when the record has no such column, or i < 0).
  std::string_view raw(int i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= fields_.size()) return {};
    return fields_[static_cast<std::size_t>(i)];
  }

  // Column i as code page 437 text of at most N characters into out.
  template <int N>
  bool Text(int i, FixedString<N>& out) {
    return Text(i, raw(i), out);
  }
  // A value made from column i (cut, joined with others) into out.
  template <int N>
  bool Text(int i, std::string_view utf8, FixedString<N>& out) {
    if (utf8.size() <= static_cast<std::size_t>(N) && PrintableAscii(utf8)) {
      out.set(utf8);  // the same bytes in code page 437
      return true;
    }
    std::string bytes;
    if (!Convert(i, utf8, N, &bytes)) return false;
    out.set(bytes);
    return true;
  }
  // UTF-8 to code page 437, at most width characters (0: any).
  bool Convert(int i, std::string_view utf8, int width, std::string* out);

  // A frequency of at most four decimals that DECIMAL(5,4) holds. Into the
  // entry's own frequency (out is the FREQ of the entry given to the
  // reader) five or six decimals are taken too: the field gets the value
  // rounded and the entry's fileHz the exact one (SetFrequencyHz).
  bool Frequency(int i, std::string_view text, Decimal& out);
  bool Frequency(int i, Decimal& out) { return Frequency(i, raw(i), out); }
  // A whole number 0..255 ("" is 0).
  bool Byte(int i, std::uint8_t& out);

  // Records the problem of column i (at byte `at` of the field's value).
  bool Fail(int i, std::string why, std::size_t at = 0);

  // Something the user should know about a row that was read (line only).
  void Note(std::string why) {
    note_.line = csv_.line();
    note_.why = std::move(why);
  }

  bool ok() const { return problem_.why.empty(); }
  const Problem& problem() const { return problem_; }
  const Problem& note() const { return note_; }

 private:
  static bool PrintableAscii(std::string_view s) {
    for (char c : s)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
        return false;
    return true;
  }
  std::string Label(int i) const;

  const CsvReader& csv_;
  const std::vector<std::string>& fields_;
  const std::vector<std::string>& names_;
  Entry* entry_;
  Problem problem_;
  Problem note_;
};

// The index of the column whose header is name (compared without regard to
// case and surrounding blanks), or -1.
int ColumnOf(const std::vector<std::string>& header, std::string_view name);

// Where and why the reader stopped on a malformed record, as a problem of the
// file; nullopt when it read to the end.
std::optional<Problem> CsvFailure(const CsvReader& csv);

}  // namespace skelmar::exchange
