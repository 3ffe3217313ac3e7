// The real program in tmux: a Name report sent to the screen opens in the
// viewer, and Clip puts its lines on tmux's clipboard (set-clipboard on)
// through the terminal's clipboard escape.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text/cp437.h"
#include "store/records.h"
#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

// A line as the screen shows it: a CR goes back to the line's start, and
// what follows writes over it.
std::string Overprinted(const std::string& bytes) {
  std::string line;
  std::size_t col = 0;
  for (char c : bytes) {
    if (c == '\r') {
      col = 0;
      continue;
    }
    if (col < line.size())
      line[col] = c;
    else
      line += c;
    ++col;
  }
  return line;
}

// The clipboard text of a report file as a user reads it on the screen:
// each line overprinted, without its form feed and its trailing blanks, in
// UTF-8.
std::string LinesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string bytes = ss.str();
  std::string out;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = bytes.find('\n', start);
    std::string line = bytes.substr(start, end == std::string::npos ? end : end - start);
    line = Overprinted(line);
    std::erase(line, '\f');
    line.erase(line.find_last_not_of(' ') + 1);
    out += text::Cp437ToUtf8(line) + "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

TEST(ViewerTmux, ClipPutsTheScreenReportsLinesOnTheTmuxClipboard) {
  ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed (tools/ensure-deps installs it)";
  TempDir dir;
  SCANDATA.Create();
  ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  const char* names[] = {"County Sheriff", "Fire Dispatch", "Airport Tower"};
  for (const char* name : names) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.STATE = "OH";
    SCA.FREQ.setUnits(1552500);
    SCANDATA.Add();
  }
  SCANDATA.Close();

  TmuxSession::Options o;
  o.dir = dir.path();
  o.setClipboard = "on";
  o.env = {"DISPLAY=", "WAYLAND_DISPLAY="};  // no helper routes: the escape
  TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("County Sheriff")) << s.Capture();
  // Reports, Name Report, to the Screen.
  s.SendKeys({"M-r"});
  ASSERT_TRUE(s.WaitFor("Name Report")) << s.Capture();
  s.SendKeys({"n"});
  ASSERT_TRUE(s.WaitFor("Send Report to:")) << s.Capture();
  s.SendKeys({"Enter"});
  ASSERT_TRUE(s.WaitFor("Search")) << s.Capture();
  ASSERT_TRUE(s.WaitFor("Clip")) << s.Capture();

  std::string report;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("RPT", 0) == 0) report = e.path().string();
  ASSERT_FALSE(report.empty());
  const std::string expected = LinesOf(report);
  ASSERT_NE(expected.find("Fire Dispatch"), std::string::npos);

  s.SendKeys({"C-c"});
  ASSERT_TRUE(s.WaitFor("lines to tmux")) << s.Capture();
  EXPECT_EQ(s.ShowBuffer(), expected);

  // Ctrl-S reaches the viewer as its search (no flow control in the way).
  s.SendKeys({"C-s"});
  ASSERT_TRUE(s.WaitFor("Search For:")) << s.Capture();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("Search For:")) << s.Capture();

  // Leaving the viewer deletes the temporary report; Ctrl-X ends the program.
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitForGone("preV")) << s.Capture();
  EXPECT_FALSE(fs::exists(report));
  s.SendKeys({"C-x"});
  EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
}

}  // namespace
}  // namespace skelmar::testing
