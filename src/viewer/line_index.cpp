#include "viewer/line_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/ascii.h"

namespace skelmar::viewer {

namespace {

constexpr std::size_t kBuildBlock = 256 * 1024;    // index building reads
constexpr std::uint64_t kUsualLineBytes = 64;      // room reserved: a line per 64 bytes
constexpr std::size_t kCacheBlock = 64 * 1024;     // line reads
constexpr std::size_t kSearchChunk = 1024 * 1024;  // search reads

// Reads up to n bytes at offset; fewer at the end of the file or on an error.
std::size_t ReadAt(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  // pread may return less than asked without being at the end, so the loop goes on until n bytes,
  // a zero or an error. It leaves the file position alone.
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  return got;
}

// What the search looks for in the raw bytes of whole lines: where the
// needle's bytes stand (in either case when the search does not mind case),
// and the CRs that overprint something. Only a line holding one of them can
// show the needle; such a line is then read by the line rules.
class Candidates {
 public:
  explicit Candidates(const Needle& needle)
      : text_(needle.text), fold_(!needle.caseSensitive) {
    const auto lower = [this](char c) {
      return fold_ && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    first_[0] = text_.front();
    first_[1] = lower(text_.front());
    last_[0] = text_.back();
    last_[1] = lower(text_.back());
  }

  // The first place at or after pos in the bytes s, which start at the start
  // of a line; npos when there is none.
  std::size_t Next(std::string_view s, std::size_t pos) const {
    const std::size_t size = s.size();
    if (pos >= size) return std::string_view::npos;
    if (pos == 0) {
      if (At(s, 0)) return 0;
      pos = 1;
    }
#if defined(__SSE2__)
    // Sixteen places at a time: a CR between written bytes and more bytes of
    // its line, or the needle's first and last bytes where they belong.
    const std::size_t reach = std::max<std::size_t>(text_.size() - 1, 1);
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i f0 = _mm_set1_epi8(first_[0]), f1 = _mm_set1_epi8(first_[1]);
    const __m128i l0 = _mm_set1_epi8(last_[0]), l1 = _mm_set1_epi8(last_[1]);
    const char* const d = s.data();
    for (; pos + 16 + reach <= size; pos += 16) {
      const auto load = [&](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
      };
      const __m128i v = load(pos), before = load(pos - 1), after = load(pos + 1);
      const __m128i end = load(pos + text_.size() - 1);
      const __m128i lineStart = _mm_or_si128(_mm_cmpeq_epi8(before, lf), _mm_cmpeq_epi8(before, cr));
      const __m128i over = _mm_andnot_si128(
          _mm_or_si128(lineStart, _mm_cmpeq_epi8(after, lf)), _mm_cmpeq_epi8(v, cr));
      const __m128i needle =
          _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, f0), _mm_cmpeq_epi8(v, f1)),
                        _mm_or_si128(_mm_cmpeq_epi8(end, l0), _mm_cmpeq_epi8(end, l1)));
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(over, needle)));
      while (mask != 0) {
        const std::size_t at = pos + static_cast<unsigned>(__builtin_ctz(mask));
        if (At(s, at)) return at;
        mask &= mask - 1;
      }
    }
#endif
    for (; pos < size; ++pos)
      if (At(s, pos)) return pos;
    return std::string_view::npos;
  }

 private:
  // A CR that returns from a written column with more of the line to come
  // (one at the start of a line, after another CR or before the LF overwrites
  // nothing), or the needle's bytes.
  bool At(std::string_view s, std::size_t at) const {
    if (s[at] == '\r')
      return at > 0 && s[at - 1] != '\n' && s[at - 1] != '\r' && at + 1 < s.size() &&
             s[at + 1] != '\n';
    if (at + text_.size() > s.size()) return false;
    const char* p = s.data() + at;
    if (!fold_) return std::memcmp(p, text_.data(), text_.size()) == 0;
    for (std::size_t k = 0; k < text_.size(); ++k) {
      if (text::UpperAscii(p[k]) != text_[k]) return false;
    }
    return true;
  }

  std::string_view text_;
  bool fold_;
  char first_[2], last_[2];
};

}  // namespace

// ------------------------------------------------------------- lines ---

std::size_t LineBuilder::Feed(std::string_view bytes) {
  // Column and end state carry over between calls, so a line may be cut anywhere, even right after
  // a CR.
  if (done_) return 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == '\n' || c == 26) {
      done_ = true;
      return i + 1;
    }
    if (c == '\r') {
      col_ = 0;
    } else if (col_ < kLineWidth) {
      // At column 170 col_ stands still and bytes are dropped until a CR brings it back to 0. A CR
      // never lowers used_: "ABC\rX" shows "XBC" with used_ 3.
      text_[static_cast<std::size_t>(col_++)] = static_cast<char>(c);
      used_ = std::max(used_, col_);
    }
  }
  return bytes.size();
}

std::string FormatLine(std::string_view bytes) {
  LineBuilder b;
  b.Feed(bytes);
  return b.text();
}

// ------------------------------------------------------------- index ---

void LineIndex::Clear() {
  low_.clear();
  wraps_.clear();
  marks_.clear();
  fed_ = 0;
  marked_ = 0;
  low_.push_back(0);
}

void LineIndex::Add(std::uint64_t offset) {
  const std::uint64_t high = offset >> 32;
  while (wraps_.size() < high) wraps_.push_back(low_.size());
  low_.push_back(static_cast<std::uint32_t>(offset));
}

void LineIndex::Feed(std::string_view block) {
  const char* const start = block.data();
  const char* p = start;
  const char* const end = start + block.size();
#if defined(__SSE2__)
  // Sixteen bytes at a time: a mask of the LF bytes, each bit a new line.
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    // The unaligned load is needed because a block may start at any address.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    while (mask != 0) {
      const int bit = __builtin_ctz(mask);
      // The new line starts one past the LF, hence the + 1; an LF as the file's very last byte
      // gives an offset equal to its length.
      Add(fed_ + static_cast<std::uint64_t>(p - start) + static_cast<unsigned>(bit) + 1);
      // Clears the lowest set bit, so the LFs come out in file order as Add requires.
      mask &= mask - 1;
    }
  }
#endif
  // Takes the last bytes, fewer than 16, or the whole block where SSE2 is absent.
  while (p < end) {
    const void* q = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    if (!q) break;
    p = static_cast<const char*>(q) + 1;
    Add(fed_ + static_cast<std::uint64_t>(p - start));
  }
  // Moved on only at the end, since the offsets above are counted from the block's start.
  fed_ += block.size();
}

void LineIndex::Reserve(std::uint64_t lines) {
  low_.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(lines, std::uint64_t{1} << 32)));
}

void LineIndex::Finish() {
  low_.shrink_to_fit();
  wraps_.shrink_to_fit();
}

std::uint64_t LineIndex::Offset(std::uint64_t n) const {
  const std::uint64_t i = n - 1;
  // The count of wraps_ entries not above i is the high word: with wraps_ = {7}, i = 6 gives 0 and
  // i = 7 gives 1. n is not checked here, so callers keep it within 1 .. Lines().
  const auto high = static_cast<std::uint64_t>(std::upper_bound(wraps_.begin(), wraps_.end(), i) -
                                               wraps_.begin());
  return (high << 32) | low_[static_cast<std::size_t>(i)];
}

bool LineIndex::Marked(std::uint64_t n) const {
  if (n < 1 || n > Lines()) return false;
  const std::uint64_t i = n - 1;
  // marks_ gets its size only when a mark is first set; until then every line counts as unmarked.
  if (i / 64 >= marks_.size()) return false;
  return (marks_[static_cast<std::size_t>(i / 64)] >> (i % 64)) & 1U;
}

void LineIndex::SetMark(std::uint64_t n, bool on) {
  // Leaving when nothing changes lets the XOR below both set and clear, and keeps marked_ exact.
  if (n < 1 || n > Lines() || Marked(n) == on) return;
  const std::uint64_t i = n - 1;
  if (i / 64 >= marks_.size()) marks_.resize(static_cast<std::size_t>((Lines() + 63) / 64), 0);
  marks_[static_cast<std::size_t>(i / 64)] ^= std::uint64_t{1} << (i % 64);
  on ? ++marked_ : --marked_;
}

void LineIndex::MarkAll() {
  marks_.assign(static_cast<std::size_t>((Lines() + 63) / 64), ~std::uint64_t{0});
  // Keeps bits past the last line clear: 70 lines take two words, the second with its low 6 bits
  // set. With a multiple of 64 the last word is already right, and this formula would empty it.
  if (Lines() % 64 != 0) marks_.back() = (std::uint64_t{1} << (Lines() % 64)) - 1;
  marked_ = Lines();
}

void LineIndex::UnmarkAll() {
  std::fill(marks_.begin(), marks_.end(), 0);
  marked_ = 0;
}

std::size_t LineIndex::MemoryBytes() const {
  return low_.capacity() * sizeof(std::uint32_t) + wraps_.capacity() * sizeof(std::uint64_t) +
         marks_.capacity() * sizeof(std::uint64_t);
}

// -------------------------------------------------------- report file ---

ReportFile::~ReportFile() { Close(); }

void ReportFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // Empties the cache, so a file opened next is not served the old one's bytes.
  cacheLen_ = 0;
}

bool ReportFile::Open(const std::string& path, LineIndex& index, std::string* error) {
  Close();
  index.Clear();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // Room for the lines of a report of usual width, so the index is not
  // copied as it grows.
  struct stat st {};
  // Just a guess at the size: 6400 bytes reserve room for 100 lines. If fstat fails, the index
  // simply grows as needed.
  if (::fstat(fd_, &st) == 0 && st.st_size > 0)
    index.Reserve(static_cast<std::uint64_t>(st.st_size) / kUsualLineBytes);
  std::vector<char> block(kBuildBlock);
  for (;;) {
    ssize_t n = ::read(fd_, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    index.Feed(std::string_view(block.data(), static_cast<std::size_t>(n)));
  }
  index.Finish();
  return true;
}

// Serves from the cache, from scratch_ for ranges over 64 KB (leaving the cache as it was), or by
// refilling the cache. The view points into one of those buffers.
std::string_view ReportFile::Bytes(std::uint64_t from, std::uint64_t to) {
  if (fd_ < 0 || to <= from) return {};
  const std::size_t want = static_cast<std::size_t>(to - from);
  if (from >= cacheStart_ && to <= cacheStart_ + cacheLen_)
    return std::string_view(cache_.data() + (from - cacheStart_), want);
  if (want > kCacheBlock) {
    scratch_.resize(want);
    scratch_.resize(ReadAt(fd_, scratch_.data(), want, from));
    return scratch_;
  }
  // Reading forward the block starts at the bytes asked for; reading backward
  // it ends with them, so that the lines before come from the same block.
  cache_.resize(kCacheBlock);
  const bool backward = cacheLen_ != 0 && from < cacheStart_;
  // With the cache at 200000, asking for 199900 to 200000 loads from 134464, so the lines above
  // are already there. Near the file's start the block begins at 0.
  cacheStart_ = backward && to > kCacheBlock ? to - kCacheBlock : (backward ? 0 : from);
  cacheLen_ = ReadAt(fd_, cache_.data(), kCacheBlock, cacheStart_);
  if (to > cacheStart_ + cacheLen_) to = cacheStart_ + cacheLen_;
  if (to <= from) return {};
  return std::string_view(cache_.data() + (from - cacheStart_),
                          static_cast<std::size_t>(to - from));
}

std::string ReportFile::Line(const LineIndex& index, std::uint64_t n) {
  if (n < 1 || n > index.Lines()) return std::string(kLineWidth, ' ');
  LineBuilder b;
  std::uint64_t pos = index.Offset(n);
  const std::uint64_t end = index.End(n);
  while (pos < end && !b.done()) {
    // Pieces no larger than the cache block keep a huge line out of scratch_, and reading stops
    // early once byte 26 ends the line.
    std::string_view piece = Bytes(pos, std::min<std::uint64_t>(end, pos + kCacheBlock));
    // Without this a failed or short read would loop forever.
    if (piece.empty()) break;
    b.Feed(piece);
    pos += piece.size();
  }
  return b.text();
}

// ------------------------------------------------------------ search ---

Needle Needle::Of(std::string_view searchText, bool caseSensitive) {
  const std::string_view t = text::TrimRight(searchText);
  Needle d;
  d.caseSensitive = caseSensitive;
  d.text = caseSensitive ? std::string(t) : text::UpperAscii(t);
  return d;
}

int FindInLine(std::string_view line, const Needle& needle) {
  if (needle.text.empty()) return 0;
  const std::size_t at =
      needle.caseSensitive ? line.find(needle.text) : text::UpperAscii(line).find(needle.text);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

namespace {

// The last line of the chunk that starts at line `first`: the whole lines
// from there that fit in one search read (at least `first` itself).
std::uint64_t ChunkAfter(const LineIndex& index, std::uint64_t first) {
  const std::uint64_t base = index.Offset(first);
  std::uint64_t lo = first, hi = index.Lines();
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo + 1) / 2;
    if (index.End(mid) - base <= kSearchChunk)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

// The first line of the chunk that ends with line `last`.
std::uint64_t ChunkBefore(const LineIndex& index, std::uint64_t last) {
  const std::uint64_t end = index.End(last);
  std::uint64_t lo = 1, hi = last;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (end - index.Offset(mid) <= kSearchChunk)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// Calls look(line, its bytes) for each line first .. last of the chunk (the
// bytes of those lines) that can show the needle, in line order, until look
// returns true; every line when there are no candidates to go by. The scan
// goes through the chunk once: after a line it goes on at the next line.
template <class Look>
bool EachLineThatCanShow(std::string_view chunk, const LineIndex& index, std::uint64_t first,
                         std::uint64_t last, const Candidates* candidates, Look&& look) {
  const std::uint64_t base = index.Offset(first);
  std::size_t pos = 0;
  for (std::uint64_t cur = first; cur <= last; ++cur) {
    if (candidates) {
      const std::size_t at = candidates->Next(chunk, pos);
      if (at == std::string_view::npos) return false;
      while (cur < last && index.Offset(cur + 1) - base <= at) ++cur;
    }
    const std::size_t start = static_cast<std::size_t>(index.Offset(cur) - base);
    const std::size_t stop = static_cast<std::size_t>(index.End(cur) - base);
    if (look(cur, chunk.substr(start, stop - start))) return true;
    pos = stop;
  }
  return false;
}

// A needle holding a line's control bytes can only be found line by line.
bool LineByLine(const Needle& needle) {
  return needle.text.find_first_of(std::string_view("\n\r\x1A", 3)) != std::string::npos;
}

}  // namespace

SearchResult SearchForward(ReportFile& file, const LineIndex& index, std::uint64_t from,
                           const Needle& needle, const SearchPoll& poll) {
  SearchResult r;
  const std::uint64_t lines = index.Lines();
  if (needle.text.empty() || from < 1 || from > lines) return r;
  const Candidates candidates(needle);
  const Candidates* filter = LineByLine(needle) ? nullptr : &candidates;
  std::uint64_t line = from;
  while (line <= lines) {
    if (poll && poll(line)) {
      r.line = line;
      r.stopped = true;
      return r;
    }
    const std::uint64_t last = ChunkAfter(index, line);
    const std::uint64_t base = index.Offset(line), end = index.End(last);
    if (end - base > kSearchChunk) {  // one line longer than a chunk
      if (int col = FindInLine(file.Line(index, line), needle))
        return SearchResult{line, col, false};
      ++line;
      continue;
    }
    const std::string_view chunk = file.Bytes(base, end);
    if (chunk.size() != end - base) return r;  // the file is shorter than its index
    SearchResult found;
    const auto look = [&](std::uint64_t n, std::string_view bytes) {
      found = SearchResult{n, FindInLine(FormatLine(bytes), needle), false};
      return found.column != 0;
    };
    if (EachLineThatCanShow(chunk, index, line, last, filter, look)) return found;
    line = last + 1;
  }
  return r;
}

SearchResult SearchBackward(ReportFile& file, const LineIndex& index, std::uint64_t from,
                            const Needle& needle, const SearchPoll& poll) {
  SearchResult r;
  if (needle.text.empty() || from < 1) return r;
  from = std::min(from, index.Lines());
  const Candidates candidates(needle);
  const Candidates* filter = LineByLine(needle) ? nullptr : &candidates;
  std::vector<std::uint64_t> canShow;
  for (std::uint64_t line = from; line >= 1;) {
    if (poll && poll(line)) {
      r.line = line;
      r.stopped = true;
      return r;
    }
    const std::uint64_t first = ChunkBefore(index, line);
    const std::uint64_t base = index.Offset(first), end = index.End(line);
    if (end - base > kSearchChunk) {  // one line longer than a chunk
      if (int col = FindInLine(file.Line(index, line), needle))
        return SearchResult{line, col, false};
      --line;
      continue;
    }
    const std::string_view chunk = file.Bytes(base, end);
    if (chunk.size() != end - base) return r;
    // The lines that can show the needle, then the last of them that does.
    canShow.clear();
    EachLineThatCanShow(chunk, index, first, line, filter, [&](std::uint64_t n, std::string_view) {
      canShow.push_back(n);
      return false;
    });
    for (auto it = canShow.rbegin(); it != canShow.rend(); ++it) {
      const std::size_t start = static_cast<std::size_t>(index.Offset(*it) - base);
      const std::size_t stop = static_cast<std::size_t>(index.End(*it) - base);
      if (int col = FindInLine(FormatLine(chunk.substr(start, stop - start)), needle))
        return SearchResult{*it, col, false};
    }
    line = first - 1;
  }
  return r;
}

}  // namespace skelmar::viewer
