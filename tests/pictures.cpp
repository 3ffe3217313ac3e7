#include "pictures.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace skelmar::testing {
namespace {

// The code points of a UTF-8 line (a bad byte as U+FFFD).
std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> cps;
  for (std::size_t at = 0; at < s.size();) {
    text::Utf8Char c = text::DecodeUtf8(s, at);
    cps.push_back(c.ok ? c.cp : U'\uFFFD');
    at += c.size;
  }
  return cps;
}

std::string Utf8(char32_t cp) {
  std::string s;
  text::AppendUtf8(s, cp);
  return s;
}

// A byte's glyph in a picture: its code page 437 glyph, but the no-break
// space 0xFF as "⍽", which no byte has, so it cannot pass for a blank.
char32_t Glyph(std::uint8_t byte) { return byte == 0xFF ? U'\u237D' : text::Cp437ToUnicode(byte); }

std::string CodeName(const std::vector<char32_t>& cps, std::size_t i) {
  if (i >= cps.size()) return "the end of the line";
  char buf[16];
  std::snprintf(buf, sizeof buf, " (U+%04X)", static_cast<unsigned>(cps[i]));
  return "\"" + Utf8(cps[i]) + "\"" + buf;
}

// The lines of a framed form, repeats expanded; false with a reason when a
// line is not in the form.
bool ParseFramed(std::string_view form, std::vector<std::string>& lines, std::string& error) {
  int number = 0;
  while (!form.empty()) {
    std::size_t nl = form.find('\n');
    std::string_view line = form.substr(0, nl);
    form = nl == std::string_view::npos ? std::string_view{} : form.substr(nl + 1);
    ++number;
    std::size_t open = line.find('|');
    if (open == std::string_view::npos) continue;
    std::size_t close = line.rfind('|');
    if (close == open) {
      error = "line " + std::to_string(number) + " of the picture has no closing '|'";
      return false;
    }
    std::string_view after = line.substr(close + 1);
    if (std::size_t c = after.find("//"); c != std::string_view::npos) after = after.substr(0, c);
    while (!after.empty() && after.front() == ' ') after.remove_prefix(1);
    while (!after.empty() && after.back() == ' ') after.remove_suffix(1);
    int times = 1;
    if (!after.empty()) {
      bool ok = after.size() > 1 && after[0] == 'x';
      for (std::size_t i = 1; ok && i < after.size(); ++i) ok = after[i] >= '0' && after[i] <= '9';
      if (!ok) {
        error = "line " + std::to_string(number) + " of the picture: \"" + std::string(after) +
                "\" after the frame is not a repeat (x<N>) or a comment (//)";
        return false;
      }
      times = std::stoi(std::string(after.substr(1)));
    }
    for (int i = 0; i < times; ++i) lines.emplace_back(line.substr(open + 1, close - open - 1));
  }
  return true;
}

// Lines in the framed form, a run of three or more equal lines (with equal
// marks) as one line with its count; each line numbered from `first` and
// marked '>' where marks says so.
std::string Framed(const std::vector<std::string>& lines, const std::vector<bool>& marks,
                   int first) {
  std::string out;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j] == lines[i] && marks[j] == marks[i]) ++j;
    std::size_t run = j - i >= 3 ? j - i : 1;
    char number[16];
    std::snprintf(number, sizeof number, "%c%4d ", marks[i] ? '>' : ' ',
                  first + static_cast<int>(i));
    out += number;
    out += "|" + lines[i] + "|";
    if (run > 1) out += " x" + std::to_string(run);
    out += "\n";
    i += run;
  }
  return out;
}

// Plain framed form (no numbers, no marks), for pasting into a test.
std::string Plain(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i + 1;
    while (j < lines.size() && lines[j] == lines[i]) ++j;
    std::size_t run = j - i >= 3 ? j - i : 1;
    out += "|" + lines[i] + "|";
    if (run > 1) out += " x" + std::to_string(run);
    out += "\n";
    i += run;
  }
  return out;
}

::testing::AssertionResult Compare(const std::string& what, const std::vector<std::string>& want,
                                   const std::vector<std::string>& got, int first) {
  std::size_t n = std::max(want.size(), got.size());
  std::vector<bool> wantMarks(want.size()), gotMarks(got.size());
  std::vector<int> differ;
  for (std::size_t i = 0; i < n; ++i) {
    bool same = i < want.size() && i < got.size() && want[i] == got[i];
    if (same) continue;
    differ.push_back(first + static_cast<int>(i));
    if (i < want.size()) wantMarks[i] = true;
    if (i < got.size()) gotMarks[i] = true;
  }
  if (differ.empty()) return ::testing::AssertionSuccess();
  std::ostringstream m;
  m << what << ": " << differ.size() << (differ.size() == 1 ? " line differs" : " lines differ")
    << " (first " << differ.front();
  const std::size_t i = static_cast<std::size_t>(differ.front() - first);
  if (i < want.size() && i < got.size()) {
    const std::vector<char32_t> w = CodePoints(want[i]), g = CodePoints(got[i]);
    std::size_t c = 0;
    while (c < w.size() && c < g.size() && w[c] == g[c]) ++c;
    m << ", at its character " << c + 1 << ": " << CodeName(g, c) << " where "
      << CodeName(w, c) << " was expected";
  }
  m << ")";
  if (want.size() != got.size())
    m << "; " << want.size() << " lines expected, " << got.size() << " given";
  m << "\nexpected:\n" << Framed(want, wantMarks, first) << "actual:\n"
    << Framed(got, gotMarks, first);
  return ::testing::AssertionFailure() << m.str();
}

std::string AreaName(Area a) {
  return "the screen from row " + std::to_string(a.row) + ", column " + std::to_string(a.col) +
         " (" + std::to_string(a.rows) + " x " + std::to_string(a.cols) + ")";
}

std::vector<std::string> ScreenLines(const screen::VirtualScreen& vs, Area a) {
  std::vector<std::string> lines;
  for (int r = a.row; r < a.row + a.rows; ++r) {
    std::string line;
    for (int c = a.col; c < a.col + a.cols; ++c)
      line += screen::VirtualScreen::inside(r, c) ? Utf8(Glyph(vs.at(r, c).ch))
                                                   : std::string("\u2370");  // off the screen
    lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> HueLines(const screen::VirtualScreen& vs, Area a, const Legend& legend) {
  std::vector<std::string> lines;
  for (int r = a.row; r < a.row + a.rows; ++r) {
    std::string line;
    for (int c = a.col; c < a.col + a.cols; ++c) {
      char letter = '?';
      if (screen::VirtualScreen::inside(r, c))
        for (const auto& [l, attr] : legend)
          if (attr == vs.at(r, c).attr) {
            letter = l;
            break;
          }
      line += letter;
    }
    lines.push_back(line);
  }
  return lines;
}

// The expected lines of a picture, checked against the area's shape.
bool ExpectedLines(std::string_view picture, Area a, std::vector<std::string>& lines,
                   std::string& error) {
  if (!ParseFramed(picture, lines, error)) return false;
  if (static_cast<int>(lines.size()) != a.rows) {
    error = "the picture has " + std::to_string(lines.size()) + " lines for " +
            std::to_string(a.rows) + " rows";
    return false;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (static_cast<int>(CodePoints(lines[i]).size()) != a.cols) {
      error = "line " + std::to_string(i + 1) + " of the picture has " +
              std::to_string(CodePoints(lines[i]).size()) + " characters for " +
              std::to_string(a.cols) + " columns: |" + lines[i] + "|";
      return false;
    }
  return true;
}

}  // namespace

std::string ScreenPicture(const screen::VirtualScreen& vs, Area area) {
  return Plain(ScreenLines(vs, area));
}

std::string HueMap(const screen::VirtualScreen& vs, Area area, const Legend& legend) {
  return Plain(HueLines(vs, area, legend));
}

::testing::AssertionResult ScreenShows(const screen::VirtualScreen& vs, Area area,
                                       std::string_view picture) {
  std::vector<std::string> want;
  std::string error;
  if (!ExpectedLines(picture, area, want, error))
    return ::testing::AssertionFailure() << error << "; the screen shows:\n"
                                         << ScreenPicture(vs, area);
  return Compare(AreaName(area), want, ScreenLines(vs, area), area.row);
}

namespace {

// The legend and the colours in the area it lacks (shown as '?').
std::string LegendNote(const screen::VirtualScreen& vs, Area area, const Legend& legend) {
  std::string note = "legend:";
  char buf[16];
  for (const auto& [l, attr] : legend) {
    std::snprintf(buf, sizeof buf, " %c=%02Xh", l, attr);
    note += buf;
  }
  std::string unknown;
  for (int r = area.row; r < area.row + area.rows; ++r)
    for (int c = area.col; c < area.col + area.cols; ++c) {
      if (!screen::VirtualScreen::inside(r, c)) continue;
      const int attr = vs.at(r, c).attr;
      bool known = false;
      for (const auto& entry : legend) known |= entry.second == attr;
      std::snprintf(buf, sizeof buf, " %02Xh", attr);
      if (!known && unknown.find(buf) == std::string::npos) unknown += buf;
    }
  if (!unknown.empty()) note += "; '?' is one of" + unknown;
  return note + "\n";
}

}  // namespace

::testing::AssertionResult ScreenHues(const screen::VirtualScreen& vs, Area area,
                                      std::string_view map, const Legend& legend) {
  std::vector<std::string> want;
  std::string error;
  if (!ExpectedLines(map, area, want, error))
    return ::testing::AssertionFailure() << error << "; the colours are:\n"
                                         << HueMap(vs, area, legend)
                                         << LegendNote(vs, area, legend);
  std::vector<std::string> got = HueLines(vs, area, legend);
  // '*' takes any colour.
  for (std::size_t r = 0; r < want.size(); ++r)
    for (std::size_t c = 0; c < want[r].size() && c < got[r].size(); ++c)
      if (want[r][c] == '*') got[r][c] = '*';
  ::testing::AssertionResult result =
      Compare("the colours of " + AreaName(area), want, got, area.row);
  if (!result) result << LegendNote(vs, area, legend);
  return result;
}

std::string PageForm(std::string_view bytes) {
  std::vector<std::string> lines(1);
  for (unsigned char b : bytes) {
    if (b == '\n')
      lines.emplace_back();
    else if (b < 0x20)
      lines.back() += Utf8(0x2400 + b);
    else if (b == 0x7F)
      lines.back() += Utf8(0x2421);
    else if (b < 0x7F)
      lines.back() += static_cast<char>(b);
    else
      lines.back() += Utf8(Glyph(b));
  }
  return Plain(lines);
}

namespace {

// The bytes of one page line; false when a character has no byte.
bool LineBytes(const std::string& line, std::string& out, std::string& error) {
  for (char32_t cp : CodePoints(line)) {
    int byte = -1;
    if (cp >= 0x2400 && cp < 0x2420)
      byte = static_cast<int>(cp - 0x2400);
    else if (cp == 0x2421)
      byte = 0x7F;
    else if (cp == 0x237D)
      byte = 0xFF;
    else if (cp >= 0x20 && cp < 0x7F)
      byte = static_cast<int>(cp);
    else if (int b = text::UnicodeToCp437(cp); b >= 0x80)
      byte = b;
    if (byte < 0) {
      error = "the page line |" + line + "| holds " + Utf8(cp) + ", which stands for no byte";
      return false;
    }
    out += static_cast<char>(byte);
  }
  return true;
}

bool FormBytes(std::string_view form, std::string& bytes, std::string& error) {
  std::vector<std::string> lines;
  if (!ParseFramed(form, lines, error)) return false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += '\n';
    if (!LineBytes(lines[i], bytes, error)) return false;
  }
  return true;
}

std::vector<std::string> Expanded(std::string_view form) {
  std::vector<std::string> lines;
  std::string error;
  ParseFramed(form, lines, error);
  return lines;
}

}  // namespace

std::string PageBytes(std::string_view form) {
  std::string bytes, error;
  if (!FormBytes(form, bytes, error)) ADD_FAILURE() << error;
  return bytes;
}

::testing::AssertionResult PageIs(std::string_view bytes, std::string_view form) {
  std::string want, error;
  if (!FormBytes(form, want, error))
    return ::testing::AssertionFailure() << error << "; the page is:\n" << PageForm(bytes);
  if (want == bytes) return ::testing::AssertionSuccess();
  return Compare("the page", Expanded(PageForm(want)), Expanded(PageForm(bytes)), 1);
}

}  // namespace skelmar::testing
