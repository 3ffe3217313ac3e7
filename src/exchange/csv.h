// Comma-separated values as RFC 4180 has them, over bytes.
//
// Reading: fields are separated by commas and records by CRLF or LF (a lone
// CR inside a field is kept); a field that starts with a double quote runs to
// the closing quote, with "" standing for one quote and commas and line breaks
// kept; a quote inside an unquoted field, text after a closing quote, or a
// quote left open at the end is an error naming where it is. A final line
// break is optional; a UTF-8 byte-order mark at the start is skipped. Blank
// lines are records of one empty field; callers skip them as they see fit.
//
// Writing: a field is quoted when it holds a comma, a quote, CR or LF, or
// begins or ends with a blank; records end with CRLF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skelmar::exchange {

class CsvReader {
 public:
  explicit CsvReader(std::string_view data);

  // Reads the next record into fields (reusing their storage). False at the
  // end of the data, or on a malformed record (then error() is not empty).
  bool Next(std::vector<std::string>& fields);

  // Line (from 1) on which the record last read starts.
  int line() const { return recordLine_; }
  // Where field i of the record last read starts: line and column (from 1,
  // counted in characters of UTF-8).
  int FieldLine(std::size_t i) const;
  int FieldColumn(std::size_t i) const;
  // Byte offset in the data where field i starts (at its quote when quoted).
  std::size_t FieldOffset(std::size_t i) const {
    return i < fieldStarts_.size() ? fieldStarts_[i] : data_.size();
  }
  bool FieldQuoted(std::size_t i) const {
    return i < fieldStarts_.size() && fieldStarts_[i] < data_.size() &&
           data_[fieldStarts_[i]] == '"';
  }

  // Set when Next stopped on a malformed record: what is wrong, and where.
  const std::string& error() const { return error_; }
  int errorLine() const { return errorLine_; }
  int errorColumn() const { return errorColumn_; }

  // Line and column (from 1, in characters) of a byte offset in the data.
  void Locate(std::size_t offset, int* line, int* column) const;

 private:
  bool Fail(std::size_t at, const char* what);

  std::string_view data_;
  std::size_t pos_ = 0;
  int lineNo_ = 1;  // line of pos_
  int recordLine_ = 0;
  std::size_t recordStart_ = 0;
  std::vector<std::size_t> fieldStarts_;  // byte offsets, of the record last read
  std::string error_;
  int errorLine_ = 0;
  int errorColumn_ = 0;
};

// Appends one field, quoted where it must be.
void AppendCsvField(std::string& out, std::string_view field);
// Appends a record: the fields with commas between, then CRLF (or the line
// end given).
void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields,
                     std::string_view end = "\r\n");

}  // namespace skelmar::exchange
