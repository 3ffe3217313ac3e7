// A report printed through the writer to the printer: a CUPS queue raw and
// as text, and a terminal device named as the report's file.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "output/report_writer.h"
#include "platform/host/private_cups.h"
#include "ui/globals.h"

namespace skelmar::output {
namespace {

struct PrinterVar {
  explicit PrinterVar(const std::string& v) { ::setenv("SKELMAR_PRINTER", v.c_str(), 1); }
  ~PrinterVar() { ::unsetenv("SKELMAR_PRINTER"); }
};

// A two-line body report whose header starts with a printer control string.
struct ControlledReport {
  std::string condensed = "\x1B(s16H";
  std::string name;
  Structure header = Image({Copy(condensed, 6).Control(), Lit("\xC9\xCD\xBB List"), CR, LF});
  Structure detail = Image({Copy(name, 6), CR, LF});
  Structure footer = Image({Lit("Page "), Number(ReportPage, "@n3").Grows(), CR, LF, FF});
  Report report{2, &header, &footer, &ReportLine, &ReportPage, &ReportDevice};

  void Print(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      name = n;
      report.Print(detail);
    }
    report.Close();
  }
};

TEST(ReportToPrinter, RawQueueGetsTheReportBytesAsOneJob) {
  ResetGlobals();
  testing::PrivateCups cups({{"Office"}});
  PrinterVar var("cups:Office");
  ReportDevice = "LPT1";
  ControlledReport r;
  r.Print({"Alpha", "Bravo", "Charly"});
  ASSERT_FALSE(r.report.failed()) << r.report.errorDetail();
  ASSERT_TRUE(cups.WaitForJobs("Office", 1)) << cups.Log();
  EXPECT_EQ(cups.Jobs("Office"), 1);
  EXPECT_EQ(cups.Received("Office"),
            "\x1B(s16H\xC9\xCD\xBB List\r\nAlpha \r\nBravo \r\n\rPage   1\r\n\f"
            "\x1B(s16H\xC9\xCD\xBB List\r\nCharly\r\n\r\nPage   2\r\n\f");
}

TEST(ReportToPrinter, TextQueueGetsUtf8WithoutControlStringsOrCarriageReturns) {
  ResetGlobals();
  testing::PrivateCups cups({{"Plain"}});
  PrinterVar var("cups-text:Plain");
  ReportDevice = "LPT1";
  ControlledReport r;
  r.Print({"Alpha"});
  ASSERT_FALSE(r.report.failed()) << r.report.errorDetail();
  ASSERT_TRUE(cups.WaitForJobs("Plain", 1)) << cups.Log();
  EXPECT_EQ(cups.Received("Plain"), "\u2554\u2550\u2557 List\nAlpha \n\nPage   1\n\f");
}

TEST(ReportToPrinter, QueueThatIsGoneFailsTheReport) {
  ResetGlobals();
  testing::PrivateCups cups({{"Office"}});
  PrinterVar var("cups:Elsewhere");
  ReportDevice = "LPT1";
  ControlledReport r;
  r.Print({"Alpha"});
  EXPECT_TRUE(r.report.failed());
  EXPECT_NE(r.report.errorDetail().find("Elsewhere"), std::string::npos);
}

TEST(ReportToPrinter, TerminalNamedAsTheFileIsWrittenRawAndGivenBackItsModes) {
  ResetGlobals();
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  ASSERT_TRUE(before.c_oflag & ONLCR);  // a terminal would turn LF into CR LF
  ReportDevice = name;
  ControlledReport r;
  r.Print({"Alpha"});
  ASSERT_FALSE(r.report.failed()) << r.report.errorDetail();
  std::string got;
  char buf[512];
  for (pollfd p{master, POLLIN, 0}; ::poll(&p, 1, 100) > 0;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, "\x1B(s16H\xC9\xCD\xBB List\r\nAlpha \r\n\r\nPage   1\r\n\f");
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace skelmar::output
