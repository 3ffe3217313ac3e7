#include "exchange/csv.h"

namespace skelmar::exchange {

CsvReader::CsvReader(std::string_view data) : data_(data) {
  if (data_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
}

bool CsvReader::Fail(std::size_t at, const char* what) {
  error_ = what;
  Locate(at, &errorLine_, &errorColumn_);
  pos_ = data_.size();
  return false;
}

void CsvReader::Locate(std::size_t offset, int* line, int* column) const {
  std::size_t from = 0;
  int l = 1;
  if (offset >= recordStart_ && recordLine_ > 0) {
    from = recordStart_;
    l = recordLine_;
  }
  std::size_t start = from;
  // The start of from's own line: records start at the start of a line.
  for (std::size_t i = from; i < offset && i < data_.size(); ++i) {
    if (data_[i] == '\n') {
      ++l;
      start = i + 1;
    }
  }
  if (start == 0 && data_.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  int col = 1;
  for (std::size_t i = start; i < offset && i < data_.size(); ++i) {
    // Continuation bytes of UTF-8 take no column of their own.
    if ((static_cast<unsigned char>(data_[i]) & 0xC0) != 0x80) ++col;
  }
  *line = l;
  *column = col;
}

int CsvReader::FieldLine(std::size_t i) const {
  int line = 0, column = 0;
  if (i < fieldStarts_.size()) Locate(fieldStarts_[i], &line, &column);
  return line;
}

int CsvReader::FieldColumn(std::size_t i) const {
  int line = 0, column = 0;
  if (i < fieldStarts_.size()) Locate(fieldStarts_[i], &line, &column);
  return column;
}

bool CsvReader::Next(std::vector<std::string>& fields) {
  if (pos_ >= data_.size()) return false;
  recordStart_ = pos_;
  recordLine_ = lineNo_;
  fieldStarts_.clear();
  std::size_t n = 0;
  const char* d = data_.data();
  const std::size_t size = data_.size();
  for (;;) {
    if (n == fields.size()) fields.emplace_back();
    std::string& f = fields[n++];
    f.clear();
    fieldStarts_.push_back(pos_);
    if (pos_ < size && d[pos_] == '"') {
      std::size_t open = pos_++;
      for (;;) {
        if (pos_ >= size) return Fail(open, "a quoted field is not closed");
        char c = d[pos_];
        if (c == '"') {
          if (pos_ + 1 < size && d[pos_ + 1] == '"') {
            f.push_back('"');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        if (c == '\n') ++lineNo_;
        // Copy the run of plain bytes at once.
        std::size_t run = pos_ + 1;
        while (run < size && d[run] != '"' && d[run] != '\n') ++run;
        f.append(d + pos_, run - pos_);
        pos_ = run;
      }
      if (pos_ < size && d[pos_] != ',' && d[pos_] != '\n' &&
          !(d[pos_] == '\r' && pos_ + 1 < size && d[pos_ + 1] == '\n') &&
          !(d[pos_] == '\r' && pos_ + 1 == size))
        return Fail(pos_, "text after the closing quote of a field");
    } else {
      std::size_t start = pos_;
      while (pos_ < size && d[pos_] != ',' && d[pos_] != '\n') {
        if (d[pos_] == '"') return Fail(pos_, "a quote inside a field that is not quoted");
        ++pos_;
      }
      std::size_t end = pos_;
      if (end > start && d[end - 1] == '\r' && (end == size || d[end] == '\n')) --end;
      f.assign(d + start, end - start);
    }
    if (pos_ >= size) break;
    if (d[pos_] == ',') {
      ++pos_;
      if (pos_ >= size) {  // a comma at the very end: one more empty field
        if (n == fields.size()) fields.emplace_back();
        fields[n++].clear();
        fieldStarts_.push_back(pos_);
        break;
      }
      continue;
    }
    if (d[pos_] == '\r') ++pos_;
    if (pos_ < size && d[pos_] == '\n') {
      ++pos_;
      ++lineNo_;
    }
    break;
  }
  fields.resize(n);
  return true;
}

void AppendCsvField(std::string& out, std::string_view field) {
  bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
  if (!quote) {
    for (char c : field) {
      if (c == ',' || c == '"' || c == '\r' || c == '\n') {
        quote = true;
        break;
      }
    }
  }
  if (!quote) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void AppendCsvRecord(std::string& out, const std::vector<std::string>& fields,
                     std::string_view end) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out.push_back(',');
    AppendCsvField(out, fields[i]);
  }
  out.append(end);
}

}  // namespace skelmar::exchange
