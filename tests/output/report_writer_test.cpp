#include "output/report_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file.h"
#include "test_dir.h"
#include "ui/globals.h"

namespace skelmar::output {
namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A report of three body lines: a one-line header, one-line details and a
// footer with the page number that ends in a form feed.
struct SmallReport : ::testing::Test {
  void SetUp() override {
    ResetGlobals();
    ReportDevice = "out.txt";
  }
  testing::TempDir dir;
  std::string name = "a";
  Structure header = Image({Lit("HEAD"), CR, LF});
  Structure detail = Image({Copy(name, 4), CR, LF});
  Structure tall = Image({Copy(name, 4), CR, LF, Lit("more"), CR, LF});
  Structure carriage = Image({CR});
  Structure footer = Image({Lit("Page "), Number(ReportPage, "@n3").Grows(), CR, LF, FF});
  Report report{3, &header, &footer, &ReportLine, &ReportPage, &ReportDevice};

  void Details(int n) {
    for (int i = 0; i < n; ++i) report.Print(detail);
  }
  std::string Output() { return Slurp("out.txt"); }
};

TEST_F(SmallReport, PageHoldingExactlyTheBodyEndsWithoutFillAndTheNextDetailBreaksFirst) {
  Details(3);
  EXPECT_EQ(ReportLine, 5);  // the header's line, then three
  Details(1);
  report.Close();
  EXPECT_EQ(Output(),
            "HEAD\r\n"
            "a   \r\na   \r\na   \r\n"
            "\rPage   1\r\n\f"
            "HEAD\r\n"
            "a   \r\n"
            "\r\n\nPage   2\r\n\f");
  EXPECT_FALSE(report.failed());
  EXPECT_FALSE(report.isOpen());
}

TEST_F(SmallReport, CloseRightAfterOpenFillsTheWholeBody) {
  report.Open();
  EXPECT_EQ(ReportPage, 1);
  EXPECT_EQ(ReportLine, 2);
  report.Close();
  EXPECT_EQ(Output(), "HEAD\r\n\r\n\n\nPage   1\r\n\f");
  EXPECT_EQ(ReportLine, 6);  // the footer lands on the same line whatever the page held
}

TEST_F(SmallReport, DetailThatDoesNotFitBreaksThePageFirst) {
  Details(2);
  report.Print(tall);  // 2 + 2 > 3
  report.Close();
  EXPECT_EQ(Output(),
            "HEAD\r\na   \r\na   \r\n"
            "\r\nPage   1\r\n\f"
            "HEAD\r\na   \r\nmore\r\n"
            "\r\nPage   2\r\n\f");
}

TEST_F(SmallReport, DetailTallerThanTheBodyStillPrintsOnANewPage) {
  Structure huge = Image({Lit("1"), CR, LF, Lit("2"), CR, LF, Lit("3"), CR, LF, Lit("4"), CR, LF});
  Details(1);
  report.Print(huge);
  report.Print(carriage);  // past the body, yet 0 lines never break
  Details(1);              // past the body: a new page without a footer
  report.Close();
  EXPECT_EQ(Output(),
            "HEAD\r\na   \r\n"
            "\r\n\nPage   1\r\n\f"
            "HEAD\r\n1\r\n2\r\n3\r\n4\r\n"
            "\r"
            "HEAD\r\na   \r\n"
            "\r\n\nPage   3\r\n\f");
}

TEST_F(SmallReport, ZeroLineStructuresNeverBreakAFullPage) {
  Details(3);
  report.Print(carriage);
  report.Print(carriage);
  EXPECT_EQ(ReportPage, 1);
  report.Close();
  EXPECT_EQ(Output(), "HEAD\r\na   \r\na   \r\na   \r\n\r\r\rPage   1\r\n\f");
}

TEST_F(SmallReport, PrintingTheHeaderOrFooterStructure) {
  report.Print(header);  // closed: opens, and that already is the new page
  EXPECT_EQ(ReportPage, 1);
  Details(1);
  report.Print(footer);
  report.Print(header);
  EXPECT_EQ(ReportPage, 2);
  report.Close();
  EXPECT_EQ(Output(),
            "HEAD\r\na   \r\n\r\n\nPage   1\r\n\f"
            "HEAD\r\n\r\n\n\nPage   2\r\n\f");
}

TEST_F(SmallReport, ReopeningStartsAtPageOneAndEmptiesTheFile) {
  Details(4);
  report.Close();
  report.Open();
  report.Close();
  EXPECT_EQ(Output(), "HEAD\r\n\r\n\n\nPage   1\r\n\f");
}

TEST_F(SmallReport, PageNumberPast999PrintsInFull) {
  Report oneLine{1, &header, &footer, &ReportLine, &ReportPage, &ReportDevice};
  for (int i = 0; i < 1000; ++i) oneLine.Print(detail);
  oneLine.Close();
  const std::string out = Output();
  EXPECT_NE(out.find("Page 999\r\n\fHEAD"), std::string::npos);
  EXPECT_TRUE(out.ends_with("\fHEAD\r\na   \r\n\rPage 1000\r\n\f"));
}

TEST(ReportFields, FilledByKindAndPicture) {
  std::int32_t whole = 0;
  std::uint8_t bank = 0;
  Decimal freq{};
  std::string text;
  FixedString<8> date;
  struct Case {
    std::function<void()> set;
    Piece piece;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {[&] { whole = 0; }, Number(whole, "@n3"), "  0"},
      {[&] { whole = 42; }, Number(whole, "@n3"), " 42"},
      {[&] { whole = 1000; }, Number(whole, "@n3"), "###"},
      {[&] { bank = 100; }, Number(bank, "@n2"), "##"},
      {[&] { bank = 7; }, Number(bank, "@n2"), " 7"},
      {[&] { freq.setUnits(1465200); }, Number(freq, "@n9.4"), " 146.5200"},
      {[&] { freq.setUnits(5000); }, Number(freq, "@n9.4"), "   0.5000"},
      {[&] { freq.setUnits(100000000); }, Number(freq, "@n9.4"), "#########"},
      {[&] { whole = 1234; }, Number(whole, "@n3").Grows(), "1234"},
      {[&] { whole = 12; }, Number(whole, "@n3").Grows(), " 12"},
      {[&] { text = "Sheriff dispatch"; }, Copy(text, 7), "Sheriff"},
      {[&] { text = "EMS"; }, Copy(text, 5), "EMS  "},
      {[&] { date = "12/25/26"; }, Date(date), "12/25/26"},
      {[&] { date.clear(); }, Date(date), "        "},
  };
  for (const Case& c : cases) {
    c.set();
    Structure s = Image({Lit("<"), c.piece, Lit(">")});
    EXPECT_EQ(s.Fill(), "<" + c.printed + ">") << c.printed;
  }
}

TEST(ReportFields, ImageCountsItsLineFeedsAndKeepsTheLastValue) {
  std::string v = "x";
  Structure s = Image({Code(205, 3), Copy(v, 2), CR, LF, FF, LF});
  EXPECT_EQ(s.lines, 2);
  EXPECT_EQ(s.Fill(), "\xCD\xCD\xCDx \r\n\f\n");
  EXPECT_EQ(s.image, "\xCD\xCD\xCDx \r\n\f\n");
}

TEST_F(SmallReport, DeviceThatCannotBeCreatedFailsAndSendsNothingElsewhere) {
  const std::string printed = dir.path() + "/printer";
  setenv("SKELMAR_PRINTER", printed.c_str(), 1);
  ReportDevice = "no-such-dir/out.txt";
  Details(2);
  report.Close();
  unsetenv("SKELMAR_PRINTER");
  EXPECT_TRUE(report.failed());
  EXPECT_EQ(report.error(), files::kFileNotFound);
  EXPECT_EQ(files::ErrorCode(), files::kFileNotFound);
  EXPECT_EQ(ReportLine, 1);  // nothing was counted
  EXPECT_FALSE(std::ifstream(printed).good());
}

TEST_F(SmallReport, FileOpenElsewhereInTheProgramIsRefusedWith51AndKept) {
  { std::ofstream("data.dat") << "records"; }
  std::FILE* held = std::fopen("data.dat", "rb");
  ASSERT_NE(held, nullptr);
  ReportDevice = "data.dat";
  Details(1);
  report.Close();
  std::fclose(held);
  EXPECT_EQ(report.error(), kDeviceAlreadyOpen);
  EXPECT_EQ(Slurp("data.dat"), "records");
}

TEST_F(SmallReport, WriteFailureIsKeptAndNamesWhatTheSystemSaid) {
  ReportDevice = "/dev/full";
  Details(2);
  report.Close();  // buffered: the failure shows when the bytes go out
  EXPECT_TRUE(report.failed());
  EXPECT_EQ(report.error(), files::kDiskFull);
  EXPECT_EQ(files::Error(), "DISK FULL");
  EXPECT_EQ(report.errorDetail(), "No space left on device");
}

// A terminal named as the report's file whose reader stops reading (a
// pseudo-terminal nobody reads): the writes never block, the wait in use is
// asked, and when it gives up the report fails with what was found and the
// terminal gets its modes back.
TEST_F(SmallReport, TerminalThatStopsTakingIsWaitedForAndGivenUp) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  termios before{};
  {
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::tcgetattr(fd, &before), 0);
    ::close(fd);
  }
  int waits = 0, fresh = 0;
  std::string found;
  SetOutputWait([&](const std::string& what, bool first) {
    found = what;
    fresh += first ? 1 : 0;
    return ++waits < 3;  // two more tries, then give up
  });
  struct Unset {
    ~Unset() { SetOutputWait(nullptr); }
  } unset;
  ReportDevice = slave;
  std::string line(70, 'x');
  Structure wide = Image({Copy(line, 70), CR, LF});
  Report big(0, nullptr, nullptr, &ReportLine, &ReportPage, &ReportDevice);
  for (int i = 0; i < 20000 && !big.failed(); ++i) big.Print(wide);
  big.Close();
  EXPECT_TRUE(big.failed());
  EXPECT_EQ(big.errorDetail(), "the terminal takes nothing: " + slave);
  EXPECT_EQ(found, big.errorDetail());
  EXPECT_EQ(waits, 3);
  EXPECT_GE(fresh, 1);  // the first wait starts a stretch
  const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios after{};
  ASSERT_EQ(::tcgetattr(fd, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  ::close(fd);
  ::close(master);
}

TEST_F(SmallReport, DeviceNameLptIsThePrinterPort) {
  EXPECT_EQ(PrinterPortOf("LPT1  "), 1);
  EXPECT_EQ(PrinterPortOf("lpt2"), 2);
  EXPECT_EQ(PrinterPortOf("LPT"), 0);
  EXPECT_EQ(PrinterPortOf("LPT1.TXT"), 0);
  EXPECT_EQ(PrinterPortOf("/home/me/LPT1"), 0);

  const std::string printed = dir.path() + "/printer";
  setenv("SKELMAR_PRINTER", printed.c_str(), 1);
  { std::ofstream(printed) << "before|"; }
  ReportDevice = "LPT1";
  Details(1);
  report.Close();
  Report noDevice{0, nullptr, nullptr, nullptr, nullptr, nullptr};  // no device: the printer
  noDevice.Print(carriage);
  noDevice.Close();
  unsetenv("SKELMAR_PRINTER");
  EXPECT_FALSE(report.failed());
  EXPECT_EQ(report.target(), "LPT1");
  // A printer that is a file is appended to, as a device receives the bytes.
  EXPECT_EQ(Slurp(printed), "before|HEAD\r\na   \r\n\r\n\nPage   1\r\n\f\r");
}

}  // namespace
}  // namespace skelmar::output
