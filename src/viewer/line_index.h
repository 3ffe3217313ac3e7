// The report viewer's line index, line reader and text search: pure
// functions over the bytes of a report file, and the file they read.
//
// Lines: line 1 starts at byte 0; every LF (10) starts a new line at the byte
// after it, so a file ending with LF has a last, empty line after it.
//
// A line as shown: 170 columns, blank-padded. Reading stops after an LF or at
// a byte 26 (neither is stored) or at the end of the bytes; a CR (13) returns
// to column 1, so what follows overwrites the start of the line; every other
// byte, form feed (12) included, goes to the next column; bytes past column
// 170 are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skelmar::viewer {

constexpr int kLineWidth = 170;

// Builds one line from its bytes, fed in pieces.
class LineBuilder {
 public:
  LineBuilder() : text_(kLineWidth, ' ') {}
  // Takes bytes of the line; returns how many it used (up to and including
  // the LF or byte 26 that ends the line, after which done() is true).
  std::size_t Feed(std::string_view bytes);
  bool done() const { return done_; }
  // The 170 columns.
  const std::string& text() const { return text_; }
  // Columns up to the last one written (the rest is the blank padding).
  int used() const { return used_; }

 private:
  std::string text_;
  int col_ = 0;
  int used_ = 0;
  bool done_ = false;
};

// The line that starts at bytes[0], as shown (170 columns).
std::string FormatLine(std::string_view bytes);

// Where each line starts. Offsets of any size; 4 bytes a line and one bit for
// its mark (the high words of offsets past 4 GB are kept once per 4 GB).
class LineIndex {
 public:
  LineIndex() { Clear(); }
  // Back to one line at offset 0, no marks.
  void Clear();
  // Takes the next block of the file (blocks in file order).
  void Feed(std::string_view block);
  // Room for this many lines (a guess; the index grows past it).
  void Reserve(std::uint64_t lines);
  // Trims the spare room the building left.
  void Finish();

  std::uint64_t Lines() const { return low_.size(); }
  // Offset of line n (1 .. Lines()).
  std::uint64_t Offset(std::uint64_t n) const;
  // Bytes fed so far (the file's length once built).
  std::uint64_t Bytes() const { return fed_; }
  // One past the last byte of line n, its LF included (the next line's
  // offset; the file's length for the last line).
  std::uint64_t End(std::uint64_t n) const { return n < Lines() ? Offset(n + 1) : fed_; }

  // Marks. The count is as wide as the line count.
  bool Marked(std::uint64_t n) const;
  void SetMark(std::uint64_t n, bool on);
  void MarkAll();
  void UnmarkAll();
  std::uint64_t MarkCount() const { return marked_; }

  // Heap memory the index holds.
  std::size_t MemoryBytes() const;

 private:
  void Add(std::uint64_t offset);
  std::vector<std::uint32_t> low_;    // low 32 bits of each line's offset
  std::vector<std::uint64_t> wraps_;  // wraps_[k]: first line (0-based) whose high word is k + 1
  std::vector<std::uint64_t> marks_;  // one bit a line
  std::uint64_t fed_ = 0;
  std::uint64_t marked_ = 0;
};

// A report file open for reading: the index built with block reads, lines
// read through it.
class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens the file and builds the index (index.Clear() first). False with
  // what the system said in error when the file cannot be opened; a read
  // error ends the index where it happened. Throws std::bad_alloc when the
  // index does not fit in memory.
  bool Open(const std::string& path, LineIndex& index, std::string* error = nullptr);
  void Close();
  bool isOpen() const { return fd_ >= 0; }

  // The raw bytes [from, to) (fewer at the end of the file or on an error).
  std::string_view Bytes(std::uint64_t from, std::uint64_t to);
  // Line n as shown (170 columns); blanks for a line the index does not have.
  std::string Line(const LineIndex& index, std::uint64_t n);

 private:
  int fd_ = -1;
  std::vector<char> cache_;
  std::uint64_t cacheStart_ = 0;
  std::size_t cacheLen_ = 0;
  std::string scratch_;
};

// ------------------------------------------------------------ search ---

// What a search looks for: the text without its trailing blanks, in capitals
// unless the search minds case.
struct Needle {
  std::string text;
  bool caseSensitive = false;
  static Needle Of(std::string_view searchText, bool caseSensitive);
};

// The column (from 1) where the needle stands in a shown line (case folded
// first when the search does not mind case); 0 when absent or empty.
int FindInLine(std::string_view line, const Needle& needle);

struct SearchResult {
  std::uint64_t line = 0;  // the line found, or the last line looked at
  int column = 0;          // 0: no match
  bool stopped = false;    // the poll asked to stop
};

// Called now and then with the line reached; returns true to stop.
using SearchPoll = std::function<bool(std::uint64_t line)>;

// Searches forward from line `from` to the last line. Reads large blocks and
// looks only at the lines a match can be in. Without a match: line 0,
// column 0, not stopped.
SearchResult SearchForward(ReportFile& file, const LineIndex& index, std::uint64_t from,
                           const Needle& needle, const SearchPoll& poll);
// Searches backward from line `from` down to line 1.
SearchResult SearchBackward(ReportFile& file, const LineIndex& index, std::uint64_t from,
                            const Needle& needle, const SearchPoll& poll);

}  // namespace skelmar::viewer
