// The line index, the line reader's rules and the search over a report file.
#include "viewer/line_index.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "test_dir.h"

namespace skelmar::testing {
namespace {

using viewer::FormatLine;
using viewer::LineIndex;
using viewer::Needle;
using viewer::ReportFile;

std::string Shown(std::string_view bytes) {
  std::string s = FormatLine(bytes);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

TEST(LineReader, FollowsTheRulesOfAShownLine) {
  struct Case {
    std::string bytes, shown;
  };
  // clang-format off
  const Case cases[] = {
      {"plain\r\nnext",             "plain"},        // CR before LF overwrites nothing
      {"ABCDEF\rxy\r\n",            "xyCDEF"},       // overprinted
      {"ABC\r\rz",                  "zBC"},
      {"\x0cPage 2",                "\x0cPage 2"},   // a form feed is a character
      {"cut\x1Ahere\nx",            "cut"},          // byte 26 ends the line
      {std::string(200, 'a') + "b", std::string(170, 'a')},  // columns past 170 dropped
      {"",                          ""},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Shown(c.bytes), c.shown) << c.bytes;
  EXPECT_EQ(FormatLine("x").size(), 170u);
}

TEST(LineIndexTest, EveryLfStartsALineAndBlocksMayCutAnywhere) {
  const std::string bytes = "one\ntwo\r\n\nfour\n";
  LineIndex whole;
  whole.Feed(bytes);
  ASSERT_EQ(whole.Lines(), 5u);  // the empty line after the last LF counts
  const std::uint64_t offsets[] = {0, 4, 9, 10, 15};
  for (std::uint64_t n = 1; n <= 5; ++n) EXPECT_EQ(whole.Offset(n), offsets[n - 1]);
  EXPECT_EQ(whole.End(5), 15u);
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    LineIndex pieces;
    pieces.Feed(std::string_view(bytes).substr(0, cut));
    pieces.Feed(std::string_view(bytes).substr(cut));
    ASSERT_EQ(pieces.Lines(), 5u);
    for (std::uint64_t n = 1; n <= 5; ++n) EXPECT_EQ(pieces.Offset(n), offsets[n - 1]);
  }
  LineIndex empty;
  EXPECT_EQ(empty.Lines(), 1u);
}

TEST(LineIndexTest, MarksAreCountedForAnyNumberOfLines) {
  LineIndex index;
  index.Feed(std::string(70000, '\n'));  // 70 001 lines
  index.SetMark(5, true);
  index.SetMark(5, true);  // twice is once
  index.SetMark(70001, true);
  index.SetMark(0, true);  // no such lines
  index.SetMark(70002, true);
  EXPECT_EQ(index.MarkCount(), 2u);
  EXPECT_TRUE(index.Marked(70001));
  index.MarkAll();
  EXPECT_EQ(index.MarkCount(), 70001u);
  EXPECT_FALSE(index.Marked(70002));
  index.SetMark(1, false);
  EXPECT_EQ(index.MarkCount(), 70000u);  // past 16 bits
  index.UnmarkAll();
  EXPECT_EQ(index.MarkCount(), 0u);
  EXPECT_FALSE(index.Marked(70001));
  // Four bytes a line and a bit for the mark.
  index.Finish();
  EXPECT_LE(index.MemoryBytes(), 70001u * 4 + 70001u / 8 + 64);
}

// Search results against reading every line by the rules, on a file of
// lines made to trip the fast path: overprints, CRs that overprint nothing
// (at the start of a line, before its LF), byte 26, long lines, lines across
// the search's 1 MB reads, and capitals.
TEST(Search, FindsWhatTheShownLinesHoldInBothDirections) {
  TempDir dir;
  std::mt19937 rng(7);
  const char* pieces[] = {"freq", "FREQ", "Fre", "q", "xx", "\r", "\x1A", " ", "abc", "F\rf"};
  std::string bytes;
  while (bytes.size() < 2'300'000) {
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) bytes += pieces[rng() % std::size(pieces)];
    if (rng() % 500 == 0)
      bytes += std::string(rng() % 300, 'y') + "freq";            // up to and past column 170
    if (rng() % 2000 == 0) bytes += std::string(1'100'000, 'z');  // longer than a read
    bytes += rng() % 3 ? "\n" : "\r\n";
    if (rng() % 2) bytes += '\r';  // as a report starts its lines
  }
  std::ofstream("r.txt", std::ios::binary) << bytes;
  LineIndex index;
  ReportFile file;
  ASSERT_TRUE(file.Open("r.txt", index));
  std::vector<std::string> lines;
  for (std::uint64_t n = 1; n <= index.Lines(); ++n) lines.push_back(file.Line(index, n));

  // Every match in turn, from line 1 down and from the last line up.
  for (const Needle& needle : {Needle::Of("freqfreqF  ", false), Needle::Of("FREQFREQ", true),
                               Needle::Of("xxabcxx", false), Needle::Of("yfreq", false)}) {
    SCOPED_TRACE(needle.text);
    std::vector<std::pair<std::uint64_t, int>> want, forward, backward;
    for (std::uint64_t n = 1; n <= index.Lines(); ++n)
      if (int col = viewer::FindInLine(lines[n - 1], needle)) want.emplace_back(n, col);
    ASSERT_LT(want.size(), 2000u);
    EXPECT_FALSE(want.empty());
    for (std::uint64_t from = 1;;) {
      auto r = viewer::SearchForward(file, index, from, needle, {});
      if (r.column == 0) break;
      forward.emplace_back(r.line, r.column);
      from = r.line + 1;
    }
    for (std::uint64_t from = index.Lines(); from >= 1;) {
      auto r = viewer::SearchBackward(file, index, from, needle, {});
      if (r.column == 0) break;
      backward.emplace(backward.begin(), r.line, r.column);
      from = r.line - 1;
    }
    EXPECT_EQ(forward, want);
    EXPECT_EQ(backward, want);
  }
}

TEST(Search, APollThatAsksToStopEndsTheSearchWithoutAMatch) {
  TempDir dir;
  std::ofstream("r.txt") << "a\nb\nneedle\n";
  LineIndex index;
  ReportFile file;
  ASSERT_TRUE(file.Open("r.txt", index));
  const auto stop = [](std::uint64_t) { return true; };
  auto r = viewer::SearchForward(file, index, 2, Needle::Of("needle", false), stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.line, 2u);
  EXPECT_EQ(r.column, 0);
  r = viewer::SearchBackward(file, index, 3, Needle::Of("a", false), stop);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.column, 0);
}

}  // namespace
}  // namespace skelmar::testing
