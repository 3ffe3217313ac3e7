// Fuzzes the reading of list files: the CSV reader under every format the
// import takes, and the service codes file. A problem must name a real place
// in the input, and a native list that reads without a problem must be
// written back and read again to the very same entries.
//
//   make fuzz        (builds the fuzz build, runs each target once over its corpus)
//   build-fuzz/fuzz_list_reader fuzz/corpus/list_reader -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "exchange/formats.h"

namespace {

using namespace skelmar::exchange;

int Lines(std::string_view data) {
  int n = 1;
  for (char c : data) n += c == '\n';
  return n;
}

void CheckPlace(const Problem& p, int lines) {
  if (p.line < 1 || p.line > lines || p.column < 0 || p.why.empty()) std::abort();
}

bool SameEntries(const ReadResult& a, const ReadResult& b) {
  if (a.entries.size() != b.entries.size()) return false;
  for (std::size_t i = 0; i < a.entries.size(); ++i) {
    if (std::memcmp(&a.entries[i].rec, &b.entries[i].rec, sizeof a.entries[i].rec) != 0 ||
        a.entries[i].remarks.view() != b.entries[i].remarks.view())
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  const int lines = Lines(data);
  ReadOptions options;
  options.county = "Greene";
  options.state = "MO";
  for (std::optional<Format> f :
       {std::optional<Format>(), std::optional<Format>(Format::Native),
        std::optional<Format>(Format::Chirp), std::optional<Format>(Format::RadioReference)}) {
    ReadResult r = ReadEntries(data, f, options);
    for (const Problem& p : r.bad) CheckPlace(p, lines);
    if (r.fatal) CheckPlace(*r.fatal, lines);
    if (r.format == Format::Native && r.bad.empty() && !r.fatal) {
      StringSink out;
      WriteEntries(
          Format::Native,
          [&](const EntryVisitor& visit) {
            for (const Entry& e : r.entries) visit(e);
            return true;
          },
          out);
      ReadResult again = ReadEntries(out.str(), Format::Native);
      if (!again.bad.empty() || again.fatal || !SameEntries(r, again)) std::abort();
    }
  }
  ServicesResult s = ReadServices(data);
  for (const Problem& p : s.bad) CheckPlace(p, lines);
  if (s.fatal) CheckPlace(*s.fatal, lines);
  return 0;
}
