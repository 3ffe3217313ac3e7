// Fuzzes the viewer's line reader, index and search. The input is a report
// file: its first byte chooses how it is cut into blocks for the index and
// which text is searched for. The index must find every LF, each line must
// read as a plain byte-by-byte reading of the rules gives it, and the search
// must find exactly what looking at every shown line finds.
//
//   make fuzz        (builds the fuzz build, runs each target once over its corpus)
//   build-fuzz/fuzz_line_reader fuzz/corpus/line_reader -max_total_time=60
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "viewer/line_index.h"

namespace {

using skelmar::viewer::LineIndex;
using skelmar::viewer::Needle;
using skelmar::viewer::ReportFile;

// The rules, one byte at a time.
std::string Reference(std::string_view bytes) {
  std::string line(skelmar::viewer::kLineWidth, ' ');
  std::size_t col = 0;
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n' || c == 26) break;
    if (c == '\r') {
      col = 0;
    } else if (col < line.size()) {
      line[col++] = ch;
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The index, built from blocks of 1 to 16 bytes.
  LineIndex index;
  for (std::size_t pos = 0; pos < bytes.size(); pos += 1 + seed % 16)
    index.Feed(bytes.substr(pos, 1 + seed % 16));
  std::uint64_t lfs = 0;
  for (char c : bytes) lfs += c == '\n';
  if (index.Lines() != lfs + 1 || index.Bytes() != bytes.size()) std::abort();

  // The same file read back through the report file.
  const int fd = ::memfd_create("report", 0);
  if (fd < 0) return 0;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ::close(fd);
    return 0;
  }
  LineIndex built;
  ReportFile file;
  if (!file.Open("/proc/self/fd/" + std::to_string(fd), built)) std::abort();
  ::close(fd);
  if (built.Lines() != index.Lines()) std::abort();
  std::vector<std::string> lines;
  for (std::uint64_t n = 1; n <= built.Lines(); ++n) {
    if (built.Offset(n) != index.Offset(n)) std::abort();
    const std::uint64_t from = built.Offset(n);
    const std::string line = file.Line(built, n);
    if (line != Reference(bytes.substr(from))) std::abort();
    lines.push_back(line);
  }

  // A needle of up to 4 bytes taken from the file (or from the seed).
  std::string text = bytes.size() > 4
                         ? std::string(bytes.substr(seed % (bytes.size() - 3), 1 + seed % 4))
                         : std::string(1, static_cast<char>('a' + seed % 26));
  const Needle needle = Needle::Of(text, seed & 1);
  const std::uint64_t start = 1 + seed % built.Lines();
  std::uint64_t want = 0;
  int col = 0;
  for (std::uint64_t n = start; n <= built.Lines() && !want; ++n)
    if ((col = skelmar::viewer::FindInLine(lines[n - 1], needle))) want = n;
  auto r = skelmar::viewer::SearchForward(file, built, start, needle, {});
  if (r.line != want || r.column != (want ? col : 0)) std::abort();
  want = 0;
  for (std::uint64_t n = start; n >= 1 && !want; --n)
    if ((col = skelmar::viewer::FindInLine(lines[n - 1], needle))) want = n;
  r = skelmar::viewer::SearchBackward(file, built, start, needle, {});
  if (r.line != want || r.column != (want ? col : 0)) std::abort();
  return 0;
}
