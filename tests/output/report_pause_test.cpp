// The progress window and REPORTPAUSE: a report paused by a key goes on or
// stops, and stopped it still gets its footer; the counters stay current
// while the terminal is looked at only a few times a second.
#include "output/report_pause.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "output/report_writer.h"
#include "ui/shell_fixture.h"

namespace skelmar::output {
namespace {

namespace k = keys;

class ReportPause : public testing::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    backend.keepHistory();
    ReportDevice = "out.txt";
  }

  // Prints up to `records` details, one hundredth of a second apart, calling
  // REPORTPAUSE before each; `atRecord` runs before the pause check of that
  // record (a test puts keys into the script there). Returns the details
  // printed.
  int Run(int records, int atRecord, const std::function<void()>& at) {
    int printed = 0;
    ProgressWindow progress;
    report.Open();
    for (int i = 0; i < records; ++i) {
      if (i == atRecord && at) at();
      if (REPORTPAUSE()) break;
      report.Print(detail);
      ++printed;
      clock.Advance(1);
    }
    report.Close();
    return printed;
  }

  std::string Output() const {
    std::ifstream in("out.txt", std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool EverShown(const std::string& text) const {
    for (const screen::VirtualScreen& vs : backend.history())
      for (int r = 1; r <= 25; ++r)
        if (vs.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }

  std::string name = "entry";
  Structure header = Image({Lit("HEAD"), CR, LF});
  Structure detail = Image({Copy(name, 5), CR, LF});
  Structure footer = Image({Lit("FOOT"), CR, LF, FF});
  Report report{59, &header, &footer, &ReportLine, &ReportPage, &ReportDevice};

  // The window at row 9, column 19.
  static constexpr int kTop = 9, kLeft = 19;
};

TEST_F(ReportPause, KeyPausesAndEscStopsWithTheFooterWritten) {
  const int printed = Run(1000, 40, [&] { backend.key('x').key(k::Esc); });
  EXPECT_GE(printed, 40);
  EXPECT_LT(printed, 100);
  const std::string out = Output();
  EXPECT_TRUE(out.starts_with("HEAD\r\n"));
  EXPECT_TRUE(out.ends_with("\n\nFOOT\r\n\f"));
  EXPECT_EQ(ReportLine, 62);  // the footer on its line of the page
  EXPECT_TRUE(EverShown("       Report Paused         "));
  EXPECT_TRUE(EverShown("Press Any Key to continue - ESC to Quit"));
  EXPECT_TRUE(EverShown("   Continue   "));
}

TEST_F(ReportPause, AnotherKeyGoesOnWithTheWindowAsBefore) {
  const int printed = Run(200, 10, [&] { backend.key('x').key('y'); });
  EXPECT_EQ(printed, 200);
  EXPECT_TRUE(EverShown("       Report Paused         "));
  const screen::VirtualScreen& last = backend.history().back();
  EXPECT_EQ(last.rowText(kTop + 7).substr(kLeft + 7, 29), "Press Any Key To Pause Report");
  EXPECT_EQ(last.rowText(kTop + 5).substr(kLeft + 25, 14), " Pause Report ");
  EXPECT_EQ(last.at(kTop + 5, kLeft + 27).attr, 0x74);  // its "P"
}

TEST_F(ReportPause, StopReportClickedStopsAtOnce) {
  const int printed =
      Run(200, 10, [&] { backend.click(kTop + 5, kLeft + 7); });  // "Stop" of " Stop Report "
  EXPECT_GE(printed, 10);
  EXPECT_LT(printed, 200);
  EXPECT_TRUE(Output().ends_with("FOOT\r\n\f"));
}

TEST_F(ReportPause, CountersStayCurrentWhileTheTerminalIsSentAFewUpdatesASecond) {
  const int presentsBefore = backend.presents();
  {
    ProgressWindow progress;
    report.Open();
    for (int i = 0; i < 3000; ++i) {  // 30 seconds of records
      ASSERT_EQ(REPORTPAUSE(), 0);
      // The window shows the counters of this very record.
      ASSERT_EQ(screen::Vs().rowText(kTop + 3).substr(kLeft + 30, 4),
                screen::FormatValue(screen::Picture::Of("@n4"), screen::Var(ReportLine)));
      report.Print(detail);
      clock.Advance(1);
    }
    report.Close();
  }
  const int presents = backend.presents() - presentsBefore;
  EXPECT_GE(presents, 30);  // at least once a second
  EXPECT_LE(presents, 30 * 20 + 5);
}

}  // namespace
}  // namespace skelmar::output
