// The Name report from the real program in a real terminal: on the screen,
// then to a file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

// Drives the built program through a tmux session: adds one frequency, runs the Name report to the
// screen, runs it again to a file, and exits. Each key press that changes the screen is followed
// by a wait for text to appear or go, so later keys do not reach the wrong window. The file's
// bytes are checked after the session.
TEST(ReportTmux, NameReportOnTheScreenThenToAFile) {
  ASSERT_TRUE(TmuxSession::Available());
  testutil::TempDir dir;
  TmuxSession::Options o;
  // The report is later given a bare file name, which is expected to land here.
  o.dir = dir.path();
  {
    TmuxSession s(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
    ASSERT_TRUE(s.WaitFor("This table is empty.")) << s.Capture();
    s.SendKeys({"Insert"});
    ASSERT_TRUE(s.WaitFor("Record will be Added")) << s.Capture();
    s.SendText("Albany Fire");
    s.SendKeys({"Tab"});
    s.SendText("154.43");
    s.SendKeys({"Tab", "Tab", "Tab", "Tab"});  // service code, city, county: left blank
    s.SendText("ny");
    s.SendKeys({"C-o"});
    ASSERT_TRUE(s.WaitForGone("Record will be Added")) << s.Capture();

    s.SendKeys({"M-r"});
    ASSERT_TRUE(s.WaitFor("SerVice Reports")) << s.Capture();
    s.SendKeys({"n"});
    ASSERT_TRUE(s.WaitFor("Send Report to:")) << s.Capture();
    s.SendKeys({"Enter"});  // Screen
    ASSERT_TRUE(s.WaitFor("Data By Name")) << s.Capture();
    EXPECT_TRUE(s.WaitFor("154.4300")) << s.Capture();
    s.SendKeys({"Escape"});
    ASSERT_TRUE(s.WaitForGone("Data By Name")) << s.Capture();

    s.SendKeys({"M-r"});
    ASSERT_TRUE(s.WaitFor("SerVice Reports")) << s.Capture();
    s.SendKeys({"n"});
    ASSERT_TRUE(s.WaitFor("Send Report to:")) << s.Capture();
    s.SendKeys({"f"});
    ASSERT_TRUE(s.WaitFor("File Name for Report:")) << s.Capture();
    s.SendText("names.txt");
    s.SendKeys({"Enter"});
    ASSERT_TRUE(s.WaitForGone("File Name for Report:")) << s.Capture();
    ASSERT_TRUE(s.WaitForGone("Report Printing")) << s.Capture();
    s.SendKeys({"C-x"});
    EXPECT_EQ(s.WaitForShownExit(), 0) << s.Capture();
  }
  // Binary mode keeps the \n\r pairs as written. A missing file gives an empty string, which fails
  // the checks without throwing.
  std::ifstream in(dir.path() + "/names.txt", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string report = bytes.str();
  // 34 blanks centre the 12-letter title in 80 columns; with \n\r that makes 48 bytes.
  EXPECT_EQ(report.substr(0, 48), std::string(34, ' ') + "Data By Name\n\r");
  // The name is padded to 30 characters (11 + 19).
  EXPECT_NE(report.find("Albany Fire" + std::string(19, ' ') + "    " + " 154.4300"),
            std::string::npos);
  EXPECT_TRUE(report.ends_with("\f\r"));
}

}  // namespace
}  // namespace skelmar::testing
