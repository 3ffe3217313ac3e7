// The report viewer through the headless driver, on small report files
// written for each test.
#include "viewer/viewer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/destination.h"
#include "platform/host/fifo_printer.h"
#include "platform/host/help_file.h"
#include "platform/host/printer_port.h"
#include "platform/text/cp437.h"
#include "ui/help_window.h"
#include "pictures.h"
#include "viewer_fixture.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

using Viewer = ViewerFixture;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Viewer, AShortReportStaysAtItsTopLineAndTheRowsBelowItStayBlank) {
  Report(Lines(10));
  backend.key(k::Down).key(k::PgDn).key(k::End).key(k::CtrlPgDn);
  EXPECT_FALSE(View());
  EXPECT_EQ(backend.bells(), 1);  // only the single-line move beeps
  // The status and the commands (no clipboard route: no Clip), the scroll bar
  // in column 79 with its thumb at 1 x 23 / 11 + 2.5, and the empty line
  // after the last LF.
  EXPECT_TRUE(ScreenShows(shown(), {}, R"(
      | L: 1 C: 1           ←   →   Search  Next⍽ preV⍽ Jump  Print  savE  eXit  Help▲ |
      |Line 1                                                                        ░ |
      |Line 2                                                                        ░ |
      |Line 3                                                                        █ |
      |Line 4                                                                        ░ |
      |Line 5                                                                        ░ |
      |Line 6                                                                        ░ |
      |Line 7                                                                        ░ |
      |Line 8                                                                        ░ |
      |Line 9                                                                        ░ |
      |Line 10                                                                       ░ |
      |                                                                              ░ | x12
      |                                                                              ▼ |
      |                                                                                |
  )"));
  EXPECT_TRUE(ScreenHues(shown(), {}, R"(
      |rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrbr| x24
      |rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr|
  )", {{'r', 0x1F}, {'b', 0x70}}));  // r the report, b the bar
}

TEST_F(Viewer, LinesPagesAndEndsOfALongReport) {
  Report(Lines(100));  // 101 lines: the last one empty
  backend.keepHistory();
  for (int key : {k::Down, k::PgDn, k::End, k::Down, k::PgUp, k::Up, k::Home, k::Up, k::PgUp,
                  k::CtrlLeft, k::CtrlPgDn, k::CtrlPgUp})
    backend.key(key);
  EXPECT_FALSE(View());
  // clang-format off
  const std::vector<std::string> expected = {
      "L: 1 C: 1|Line 1",
      "L: 2 C: 1|Line 2",     // Down
      "L: 25 C: 1|Line 25",   // PgDn
      "L: 78 C: 1|Line 78",   // End; Down past the end beeps
      "L: 55 C: 1|Line 55",   // PgUp
      "L: 54 C: 1|Line 54",   // Up
      "L: 1 C: 1|Line 1",     // Home; Up beeps; PgUp stays
      "L: 2 C: 1|Line 2",     // Ctrl-Left: a line down
      "L: 78 C: 1|Line 78",   // Ctrl-PgDn
      "L: 1 C: 1|Line 1",     // Ctrl-PgUp
  };
  // clang-format on
  EXPECT_EQ(Seen(), expected);
  EXPECT_EQ(backend.bells(), 2);
  EXPECT_EQ(Row(25), "Line 24");
}

TEST_F(Viewer, RightStepsThroughColumns21To141AndLeftStopsAt1) {
  std::string wide;
  for (int c = 1; c <= 170; ++c) wide += static_cast<char>('A' + (c - 1) % 26);
  Report(wide + "\r\n");
  for (int i = 0; i < 9; ++i) backend.key(k::Right);
  backend.keepHistory();
  EXPECT_FALSE(View());
  std::vector<std::string> statuses;
  for (const std::string& s : Seen()) statuses.push_back(s.substr(0, s.find('|')));
  const std::vector<std::string> expected = {"L: 1 C: 1",   "L: 1 C: 21", "L: 1 C: 41",
                                             "L: 1 C: 61",  "L: 1 C: 81", "L: 1 C: 101",
                                             "L: 1 C: 121", "L: 1 C: 141"};
  EXPECT_EQ(statuses, expected);
  // Column 141 of the line on screen column 1: 'K' (141 = 5 x 26 + 11); the
  // line ends at its column 170 (screen column 30).
  EXPECT_EQ(Cell(2, 1), 'K');
  EXPECT_EQ(Cell(2, 30), 'N');
  EXPECT_EQ(Cell(2, 31), ' ');

  backend.clearScript();
  for (int i = 0; i < 3; ++i) backend.key(k::Right);
  for (int i = 0; i < 5; ++i) backend.key(k::Left);
  EXPECT_FALSE(View());
  EXPECT_EQ(Status(), "L: 1 C: 1");
  EXPECT_EQ(Cell(2, 1), 'A');
}

TEST_F(Viewer, ACarriageReturnOverprintsAndAFormFeedShowsItsGlyph) {
  Report("ABCDEFGH\rxyz\r\n\x0cPage 2\r\nEnds here\x1Anot shown\r\nafter");
  EXPECT_FALSE(View());
  EXPECT_EQ(Row(2), "xyzDEFGH");
  EXPECT_EQ(Cell(3, 1), 12);  // the form feed's glyph (code 12)
  EXPECT_EQ(Shown(3, 2, 6), "Page 2");
  EXPECT_EQ(Row(4), "Ends here");
  EXPECT_EQ(Row(5), "after");
}

TEST_F(Viewer, AClickTogglesTheMarkAndItsCheckMarkInColumn78) {
  Report(Lines(5));
  backend.click(3, 10);
  EXPECT_FALSE(View());
  EXPECT_EQ(Cell(3, 78), 251);
  EXPECT_EQ(Cell(2, 78), ' ');

  backend.clearScript();
  backend.click(3, 10).click(5, 40);
  EXPECT_FALSE(View());  // a fresh view: no marks; line 2 on, then line 4 on
  EXPECT_EQ(Cell(3, 78), 251);
  EXPECT_EQ(Cell(5, 78), 251);

  backend.clearScript();
  backend.pause(50).click(3, 10).pause(50).click(3, 10);  // on and off again
  EXPECT_FALSE(View());
  EXPECT_EQ(Cell(3, 78), ' ');

  // Below the scroll bar, column 79 of the last row is the bottom line's.
  Report(Lines(30));
  backend.clearScript();
  backend.click(25, 79);
  EXPECT_FALSE(View());
  EXPECT_EQ(Cell(25, 78), 251);
  EXPECT_EQ(Cell(24, 78), ' ');
}

TEST_F(Viewer, TwoMarkedLinesAreWhatPrintSaveAndCopyGiveAndNoneMarkedGivesAll) {
  Report("first  \r\nsecond\r\nthird   \r\nfourth\r\n");
  UseClipboard(true);
  savePath = "saved.txt";
  // Lines 1 and 3 marked; print one copy, save, copy.
  backend.click(2, 5).pause(50).click(4, 5);
  backend.key(k::Ctrl('P')).key(k::Enter);
  backend.key(k::Ctrl('E')).key(k::Ctrl('C'));
  // Unmark all and do the same.
  backend.key(k::Ctrl('U'));
  backend.key(k::Ctrl('P')).key(k::Enter);
  backend.key(k::Ctrl('E')).key(k::Ctrl('C'));
  backend.key(k::Esc);
  ASSERT_TRUE(View());
  ASSERT_EQ(outputs->size(), 4u);
  const std::vector<std::string> two = {"first", "third"};
  const std::vector<std::string> all = {"first", "second", "third", "fourth", ""};
  EXPECT_EQ((*outputs)[0].device, "LPT1");
  EXPECT_EQ((*outputs)[0].lines, two);
  EXPECT_EQ((*outputs)[1].device, "saved.txt");
  EXPECT_EQ((*outputs)[1].lines, two);
  EXPECT_EQ((*outputs)[2].lines, all);
  EXPECT_EQ((*outputs)[3].lines, all);
  ASSERT_EQ(clipboard.size(), 2u);
  EXPECT_EQ(clipboard[0], "first\nthird\n");
  EXPECT_EQ(clipboard[1], "first\nsecond\nthird\nfourth\n\n");
  // The shown file's name is put back after the save dialog.
  EXPECT_EQ(ReportDevice, kTemp);
}

TEST_F(Viewer, CtrlAMarksEveryLineAndTheCountPassesSixteenBits) {
  // 65 537 lines; all marked, then line 1 unmarked: 65 536 marked lines,
  // which a 16-bit count would take for none and print every line.
  std::string bytes;
  for (int i = 1; i <= 65536; ++i) bytes += std::to_string(i) + "\n";
  Report(bytes);
  savePath = "marked.txt";
  backend.key(k::Ctrl('A')).click(2, 5).key(k::Ctrl('E')).key(k::Esc);
  ASSERT_TRUE(View());
  ASSERT_EQ(outputs->size(), 1u);
  const auto& lines = (*outputs)[0].lines;
  ASSERT_EQ(lines.size(), 65536u);
  EXPECT_EQ(lines.front(), "2");
  EXPECT_EQ(lines.back(), "");  // the empty line after the last LF
}

TEST_F(Viewer, ThreeCopiesPrintTheLinesThreeTimesEachFromANewOutput) {
  Report("alpha\r\nbeta");
  backend.key(k::Ctrl('P')).key('3').key(k::Enter).key(k::Esc);
  ASSERT_TRUE(View());
  ASSERT_EQ(outputs->size(), 3u);
  for (const auto& o : *outputs) {
    EXPECT_EQ(o.device, "LPT1");
    EXPECT_EQ(o.lines, (std::vector<std::string>{"alpha", "beta"}));
  }
}

TEST_F(Viewer, StoppingOneCopyEndsThePrint) {
  Report("alpha\r\nbeta\r\n");
  viewer::OutputServices s = {};
  s.printerReady = [] { return true; };
  int asked = 0;
  s.pause = [&asked] { return ++asked == 2; };  // "Stop Report" before the second line
  auto out = outputs;
  s.create = [out](const std::string& device, std::string*) {
    out->push_back(Output{device, {}});
    return std::make_unique<Recorder>(out, out->size() - 1);
  };
  viewer::SetOutputServices(s);
  backend.key(k::Ctrl('P')).key('3').key(k::Enter).key(k::Esc);
  ASSERT_TRUE(View());
  ASSERT_EQ(outputs->size(), 1u);  // no second or third copy
  EXPECT_EQ((*outputs)[0].lines, std::vector<std::string>{"alpha"});
}

TEST_F(Viewer, NoCopiesOrACancelledCopiesDialogPrintsNothing) {
  Report("alpha\r\n");
  backend.key(k::Ctrl('P')).key('0').key(k::Enter);
  backend.key(k::Ctrl('P')).key(k::Esc);
  backend.key(k::Esc);
  ASSERT_TRUE(View());
  EXPECT_TRUE(outputs->empty());
}

TEST_F(Viewer, ASaveThatCannotBeWrittenSaysSoNamingTheFile) {
  Report(Lines(3));
  viewer::OutputServices s;
  s.printerReady = [] { return true; };
  s.pause = [] { return false; };
  std::string path;
  s.chooseFile = [&path](std::string& p) {
    p = path;
    return true;
  };
  viewer::SetOutputServices(s);  // the real file output
  struct Case {
    const char* path;
    const char* said;
  };
  const Case cases[] = {
      {"no-such-dir/out.txt", "No such file or directory"},  // cannot be created
      {"/dev/full", "No space left on device"},              // a full disk
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    path = c.path;
    backend.clearScript();
    backend.key(k::Ctrl('E'));
    EXPECT_FALSE(View());  // the script ends at the STOP box
    bool named = false, said = false;
    for (int r = 10; r <= 16; ++r) {
      named |= shown().rowText(r).find(c.path) != std::string::npos;
      said |= shown().rowText(r).find(c.said) != std::string::npos;
    }
    EXPECT_TRUE(named);
    EXPECT_TRUE(said);
    EXPECT_NE(shown().rowText(10).find("Program Stop"), std::string::npos);
  }
}

TEST_F(Viewer, APrintThatFailsSaysSoNamingThePrinter) {
  Report(Lines(3));
  // A printer job that fails on its way out (a queue that went away).
  class Failing : public viewer::LineOutput {
   public:
    void Write(std::string_view) override {}
    bool Close() override { return false; }
    std::string Error() const override { return "queue Office is gone"; }
  };
  viewer::OutputServices s;
  s.printerReady = [] { return true; };
  s.pause = [] { return false; };
  s.create = [](const std::string&, std::string*) { return std::make_unique<Failing>(); };
  viewer::SetOutputServices(s);
  backend.key(k::Ctrl('P')).key(k::Enter);
  EXPECT_FALSE(View());
  EXPECT_NE(shown().rowText(12).find("CANNOT WRITE THE PRINTER LPT1"), std::string::npos);
  EXPECT_NE(shown().rowText(13).find("queue Office is gone"), std::string::npos);
}

TEST_F(Viewer, ASavedFileIsCompleteOnDiskWhenTheSaveEnds) {
  Report("one  \r\ntwo\r\n");
  viewer::OutputServices s;
  s.printerReady = [] { return true; };
  s.pause = [] { return false; };
  s.chooseFile = [](std::string& p) {
    p = "saved.txt";
    return true;
  };
  viewer::SetOutputServices(s);
  backend.key(k::Ctrl('E'));
  EXPECT_FALSE(View());  // still in the viewer
  EXPECT_EQ(Read("saved.txt"), "one\r\ntwo\r\n\r\n");
}

TEST_F(Viewer, PrintAndSaveThroughTheReportDialogs) {
  Report("alpha   \r\nbeta\r\n");
  viewer::SetOutputServices({});  // the report layer's dialogs and outputs
  ::setenv("SKELMAR_PRINTER", (dir.path() + "/printer.out").c_str(), 1);
  // Print: the printer is ready (a file), 2 copies; save to out.txt.
  backend.key(k::Ctrl('P')).key('2').key(k::Enter).pause(100);
  backend.key(k::Ctrl('E')).keys("out.txt").key(k::Enter).pause(100);
  backend.key(k::Esc);
  const bool left = View();
  ::unsetenv("SKELMAR_PRINTER");
  ASSERT_TRUE(left);
  const std::string copy = "alpha\r\nbeta\r\n\r\n";
  EXPECT_EQ(Read("printer.out"), copy + copy);
  EXPECT_EQ(Read("out.txt"), copy);
  EXPECT_FALSE(fs::exists(kTemp));
  EXPECT_EQ(screen::OpenWindows(), 0);
}

// Print to a FIFO whose reader stops reading: the printer-not-ready window
// comes after the patience, Esc there ends the print with a message naming
// the printer, and the viewer goes on.
TEST_F(Viewer, PrintToAPrinterThatStopsTakingEndsInTheNotReadyWindow) {
  Report(Lines(2000));
  backend.keepHistory();
  viewer::SetOutputServices({});  // the report layer's dialogs and outputs
  FifoPrinter fifo(dir.path());
  fifo.StartReading();
  ::setenv("SKELMAR_PRINTER", fifo.path.c_str(), 1);
  host::SetPrinterWait(output::WaitForPrinter);
  backend.key(k::Ctrl('P')).key('2').key(k::Enter);
  backend.pause(host::kPrinterPatienceMs / 10 + 100).key(k::Esc);  // the not-ready window
  backend.pause(1).key(k::Enter);  // the STOP box, once the lines are gone through
  backend.key(k::Esc);
  const bool left = View();
  host::SetPrinterWait(nullptr);
  ::unsetenv("SKELMAR_PRINTER");
  ASSERT_TRUE(left);
  bool window = false, stop = false;
  for (const screen::VirtualScreen& vs : backend.history()) {
    window = window || vs.rowText(13).find("the reader takes nothing: FIFO") != std::string::npos;
    stop = stop || vs.rowText(12).find("CANNOT WRITE THE PRINTER LPT1") != std::string::npos;
  }
  EXPECT_TRUE(window);
  EXPECT_TRUE(stop);
  EXPECT_EQ(fifo.Take().rfind("Line 1\r\nLine 2\r\n", 0), 0u);
}

// savE to a FIFO through the report's dialogs: written in place to its
// reader, and the FIFO stays; with nobody reading, the STOP box says so at
// once and the viewer goes on.
TEST_F(Viewer, ASaveToAFifoIsWrittenInPlaceAndOneNobodyReadsIsSaid) {
  Report("alpha\r\nbeta\r\n");
  backend.keepHistory();
  viewer::SetOutputServices({});  // the report layer's dialogs and outputs
  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  const int reader = ::open("out.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  backend.key(k::Ctrl('E')).keys("out.fifo").key(k::Enter).pause(100);
  backend.key(k::Esc);
  ASSERT_TRUE(View());
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_EQ(got, "alpha\r\nbeta\r\n\r\n");

  Report("alpha\r\nbeta\r\n");
  backend.key(k::Ctrl('E')).keys("out.fifo").key(k::Enter).pause(100);
  backend.key(k::Enter);  // the STOP box
  backend.key(k::Esc);
  ASSERT_TRUE(View());
  bool stop = false;
  for (const screen::VirtualScreen& vs : backend.history())
    stop = stop || (vs.rowText(12).find("CANNOT CREATE") != std::string::npos &&
                    vs.rowText(13).find("no reader on the FIFO") != std::string::npos);
  EXPECT_TRUE(stop);
  struct stat st {};
  ASSERT_EQ(::lstat("out.fifo", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// savE to a FIFO whose reader stops reading: the output-not-ready window
// comes after the patience, Esc there ends the save with a message naming
// the file and what was found, and the viewer goes on.
TEST_F(Viewer, ASaveToAFifoThatStopsTakingEndsInTheOutputNotReadyWindow) {
  Report(Lines(2000));
  backend.keepHistory();
  viewer::SetOutputServices({});  // the report layer's dialogs and outputs
  FifoPrinter fifo(".");  // a name short enough for the file-name entry
  fifo.StartReading();
  output::SetOutputWait(output::WaitForOutputFile);
  backend.key(k::Ctrl('E')).keys(fifo.path).key(k::Enter);
  backend.pause(output::kOutputPatienceMs / 10 + 100).key(k::Esc);  // the not-ready window
  backend.pause(1).key(k::Enter);  // the STOP box, once the lines are gone through
  backend.key(k::Esc);
  const bool left = View();
  output::SetOutputWait(nullptr);
  ASSERT_TRUE(left);
  bool window = false, stop = false;
  for (const screen::VirtualScreen& vs : backend.history()) {
    window = window || (vs.rowText(9).find("The output file is not ready.") != std::string::npos &&
                        vs.rowText(13).find("the reader takes nothing: FIFO") != std::string::npos);
    stop = stop || (vs.rowText(12).find("CANNOT WRITE") != std::string::npos &&
                    vs.rowText(13).find("the reader takes nothing: FIFO") != std::string::npos);
  }
  EXPECT_TRUE(window);
  EXPECT_TRUE(stop);
  EXPECT_EQ(fifo.Take().rfind("Line 1\r\nLine 2\r\n", 0), 0u);
}

TEST_F(Viewer, ASaveOntoAFileTheProgramHasOpenIsRefused) {
  Report(Lines(3));
  std::ofstream("LIST.DAT") << "the records";
  const int held = ::open("LIST.DAT", O_RDONLY);  // as a record file is held
  ASSERT_GE(held, 0);
  viewer::OutputServices s;
  s.printerReady = [] { return true; };
  s.pause = [] { return false; };
  s.chooseFile = [](std::string& p) {
    p = "LIST.DAT";
    return true;
  };
  viewer::SetOutputServices(s);  // the real file output
  backend.key(k::Ctrl('E'));
  EXPECT_FALSE(View());  // the script ends at the STOP box
  ::close(held);
  EXPECT_NE(shown().rowText(12).find("CANNOT CREATE LIST.DAT"), std::string::npos);
  EXPECT_NE(shown().rowText(13).find("already open in the program"), std::string::npos);
  EXPECT_EQ(Read("LIST.DAT"), "the records");
}

TEST_F(Viewer, ASaveOntoTheReportShownIsRefusedAndNothingIsWritten) {
  Report("alpha\r\nbeta\r\n");
  // The report's own name, and the same file through a link.
  fs::create_symlink(kTemp, "link.txt");
  for (const char* name : {kTemp, "link.txt"}) {
    SCOPED_TRACE(name);
    savePath = name;
    // A second name of the report's file: the file as it was left, once the
    // end of the run has deleted the temporary name.
    fs::create_hard_link(kTemp, "witness");
    backend.clearScript();
    backend.key(k::Ctrl('E'));
    EXPECT_FALSE(View());  // the script ends at the STOP box
    EXPECT_NE(shown().rowText(12).find("CANNOT SAVE OVER THE REPORT SHOWN"), std::string::npos);
    EXPECT_TRUE(outputs->empty());
    EXPECT_EQ(Read("witness"), "alpha\r\nbeta\r\n");
    fs::remove("witness");
    Report("alpha\r\nbeta\r\n");
  }
}

TEST_F(Viewer, LeavingDeletesOnlyTheTemporaryReportFile) {
  Report(Lines(2));
  savePath = "kept.txt";
  std::ofstream("kept.txt") << "x";
  backend.key(k::Ctrl('E')).key(k::Esc);
  ASSERT_TRUE(View());
  EXPECT_FALSE(fs::exists(kTemp));
  EXPECT_TRUE(fs::exists("kept.txt"));

  // A file that is not a temporary report name is shown and kept.
  Report(Lines(2), "my-report.txt");
  backend.key(k::Esc);
  ASSERT_TRUE(View());
  EXPECT_TRUE(fs::exists("my-report.txt"));

  EXPECT_TRUE(viewer::IsTemporaryReportName("RPT0042.TMP"));
  for (const char* name :
       {"RPT42.TMP", "RPT12345.TMP", "XRPT1234.TMP", "RPT12a4.TMP", "RPT1234.TXT"})
    EXPECT_FALSE(viewer::IsTemporaryReportName(name)) << name;
}

TEST_F(Viewer, AReportToThePrinterOrAFileIsNotShown) {
  for (const char* target : {"Pr", "Fi"}) {
    Report(Lines(2));
    ReportTarget = target;
    ASSERT_TRUE(View());  // returns without waiting for a key
    EXPECT_EQ(screen::OpenWindows(), 0);
    EXPECT_TRUE(fs::exists(kTemp));
  }
}

TEST_F(Viewer, SearchWithoutCaseFindsCapitalsAndTheDialogThenShowsTheTextInCapitals) {
  std::string report = Lines(30, "filler ");
  report += "CH 16 FREQ  table\r\n";  // line 31
  report += Lines(30, "more ");       // 32 .. 61
  report += "a Frequency list\r\n";   // 62
  report += Lines(40, "tail ");       // 63 .. 102, then an empty 103
  Report(report);
  backend.key(k::Ctrl('S')).keys("freq").key(k::Enter).key(k::Enter).key(k::Enter).pause(10);
  backend.keepHistory();
  backend.key(k::Ctrl('N')).pause(10);
  backend.key(k::Ctrl('S'));
  EXPECT_FALSE(View());
  // The dialog shows the kept text in capitals.
  EXPECT_EQ(Shown(5, 17, 4), "FREQ");
  EXPECT_EQ(viewer::KeptSearch().text.str(), "FREQ");
  // The first match became the top line, painted where it stands.
  bool first = false, second = false;
  for (const auto& vs : backend.history()) {
    if (vs.rowText(2).rfind("CH 16 FREQ", 0) == 0 && vs.at(2, 7).attr == 0x9E &&
        vs.at(2, 10).attr == 0x9E && vs.at(2, 11).attr == 0x1F && vs.at(2, 6).attr == 0x1F)
      first = true;
    if (vs.rowText(2).rfind("a Frequency", 0) == 0 && vs.at(2, 3).attr == 0x9E &&
        vs.at(2, 7).attr == 0x1F)
      second = true;
  }
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
}

TEST_F(Viewer, ACaseSensitiveSearchBackwardFromTheEnd) {
  std::string report =
      "Frequency 1\r\n" + Lines(40, "row ") + "FREQ 2\r\nfreq 3\r\n" + Lines(40, "end ");
  Report(report);  // "Frequency" on line 1, "FREQ" on 42, "freq" on 43
  backend.key(k::End);
  // The text, Backward (Right moves the bar), Case Sensitive (Space), Ok.
  backend.key(k::Ctrl('S')).keys("Freq").key(k::Enter).key(k::Right).key(k::Enter);
  backend.key(' ').key(k::Enter).pause(10);
  EXPECT_FALSE(View());
  EXPECT_EQ(viewer::KeptSearch().caseFlag, 'X');
  EXPECT_EQ(viewer::KeptSearch().direction, 'B');
  EXPECT_EQ(viewer::KeptSearch().text.str(), "Freq");  // kept as typed
  EXPECT_EQ(Status(), "L: 1 C: 1");
  EXPECT_EQ(Attr(2, 1), 0x9E);
}

TEST_F(Viewer, InTheSearchDialogTheViewersCtrlKeysArePlainKeys) {
  Report("a\r\nBank 1\r\n");
  // Ctrl-V 0 6 6 types "B" by its code.
  backend.key(k::Ctrl('S')).key(k::Ctrl('V')).keys("066").keys("ank");
  backend.key(k::Enter).key(k::Enter).key(k::Enter).pause(10);
  backend.key(k::Ctrl('N'));  // a command again: nothing further, a beep
  EXPECT_FALSE(View());
  EXPECT_EQ(viewer::KeptSearch().text.str(), "BANK");
  EXPECT_EQ(Attr(3, 1), 0x9E);  // line 2 found (the top line stays 1: a short report)
  EXPECT_EQ(backend.bells(), 1);
}

TEST_F(Viewer, NextAndPreviousGoOnFromTheLinesAfterAndBeforeTheTopAndReachLine1) {
  // "hit" on lines 1, 40 and 80 of 120.
  std::string report;
  for (int i = 1; i <= 120; ++i)
    report += (i == 1 || i == 40 || i == 80 ? "hit " : "row ") + std::to_string(i) + "\r\n";
  Report(report);
  viewer::KeptSearch().text = "HIT";
  // From line 1: Next finds 40, Next 80, preV 40, preV 1, preV nothing (beep).
  for (int i = 0; i < 2; ++i) backend.key(k::Ctrl('N')).pause(10);
  for (int i = 0; i < 3; ++i) backend.key(k::Ctrl('V')).pause(10);
  backend.keepHistory();
  EXPECT_FALSE(View());
  const std::vector<std::string> expected = {"L: 1 C: 1|hit 1", "L: 40 C: 1|hit 40",
                                             "L: 80 C: 1|hit 80", "L: 40 C: 1|hit 40",
                                             "L: 1 C: 1|hit 1"};
  EXPECT_EQ(Seen(), expected);
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_EQ(Attr(2, 1), 0x9E);  // line 1's "hit" painted
}

TEST_F(Viewer, NextGoesOnPastAMatchOnTheLastScreen) {
  // Matches on lines 50 and 55 of 60: the first cannot be the top line, so
  // the next search starts after the match, not after the top line.
  std::string report;
  for (int i = 1; i <= 60; ++i)
    report += (i == 50 || i == 55 ? "hit " : "row ") + std::to_string(i) + "\n";
  Report(report);
  viewer::KeptSearch().text = "HIT";
  backend.key(k::Ctrl('N')).pause(10).key(k::Ctrl('N')).pause(10).key(k::Ctrl('N')).pause(10);
  EXPECT_FALSE(View());
  EXPECT_EQ(Status(), "L: 38 C: 1");
  EXPECT_EQ(Attr(2 + 55 - 38, 1), 0x9E);  // line 55 painted
  EXPECT_EQ(Attr(2 + 50 - 38, 1), 0x1F);
  EXPECT_EQ(backend.bells(), 1);  // the third finds nothing more
}

TEST_F(Viewer, AKeyStopsASearchAndNothingIsPainted) {
  std::string report = Lines(500, "row ") + "needle here\r\n";
  Report(report);
  backend.key(k::Ctrl('S')).keys("needle").key(k::Enter).key(k::Enter).key(k::Enter);
  backend.key('x');  // waiting as the search starts
  EXPECT_FALSE(View());
  EXPECT_EQ(Status(), "L: 1 C: 1");
  for (int r = 2; r <= 25; ++r)
    for (int c = 1; c <= 78; ++c) ASSERT_NE(Attr(r, c), 0x9E) << r << "," << c;
  EXPECT_EQ(screen::OpenWindows(), 0);
}

TEST_F(Viewer, AJumpToZeroShowsLine1AndPastTheEndTheLastScreen) {
  Report(Lines(99));  // 100 lines
  struct Case {
    const char* typed;
    const char* status;
  };
  const Case cases[] = {{"50", "L: 50 C: 1"}, {"0", "L: 1 C: 1"}, {"5000", "L: 77 C: 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    backend.clearScript();
    backend.key(k::Ctrl('J')).keys(c.typed).key(k::Enter);
    EXPECT_FALSE(View());
    EXPECT_EQ(Status(), c.status);
  }
}

TEST_F(Viewer, ClipIsBlankedWithoutARouteAndCtrlCThenBeeps) {
  Report(Lines(3));
  backend.key(k::Ctrl('C'));
  EXPECT_FALSE(View());
  EXPECT_EQ(Shown(1, 15, 4), "    ");
  EXPECT_EQ(backend.bells(), 1);
  EXPECT_TRUE(clipboard.empty());

  UseClipboard(true);
  backend.clearScript();
  backend.key(k::Ctrl('C'));
  EXPECT_FALSE(View());
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_EQ(Shown(1, 2, 27), "4 lines to the terminal    ");  // where the text went
  // The next key gives the status and the row's words back.
  backend.clearScript();
  backend.key(k::Ctrl('C')).key(k::Down);
  EXPECT_FALSE(View());
  EXPECT_EQ(Shown(1, 2, 25), "L: 1 C: 1    Clip      ");
}

TEST_F(Viewer, TheWordsNextAndPrevAreFollowedByNoBreakSpaces) {
  Report(Lines(3));
  EXPECT_FALSE(View());
  EXPECT_EQ(Shown(1, 38, 12), "Next\xFF preV\xFF ");
  EXPECT_EQ(text::Cp437ToUnicode(0xFF), U'\u00A0');  // what the terminal is sent
}

TEST_F(Viewer, ClickingClipCopiesThroughTheTerminalEscape) {
  Report("one\r\ntwo");
  UseClipboard(true);
  host::SetClipRunner(nullptr);  // the real route: the escape to the terminal
  backend.click(1, 16);
  EXPECT_FALSE(View());
  EXPECT_EQ(backend.passthrough(), host::ClipboardEscape("one\ntwo\n"));
  EXPECT_EQ(Shown(1, 2, 24), "2 lines to the terminal ");
}

TEST_F(Viewer, AClipboardThatRefusesTheTextOrAWriteBeforeOpenGoesToTheStopBox) {
  Report(Lines(2));
  UseClipboard(true);
  host::SetClipRunner([](host::ClipRoute, std::string_view, std::string* error) {
    *error = "xclip: exit status 1";
    return false;
  });
  backend.key(k::Ctrl('C'));
  EXPECT_FALSE(View());
  EXPECT_NE(shown().rowText(12).find("'ERROR IN CLIPBOARD TRANSFER'"), std::string::npos);
  EXPECT_NE(shown().rowText(13).find("xclip: exit status 1"), std::string::npos);

  backend.clearScript();
  EXPECT_THROW(viewer::WINCLIP('W', "text"), term::ScriptEnded);  // waits in the STOP box
  EXPECT_NE(shown().rowText(12).find("CLIPBOARD TEXT WRITTEN BEFORE IT WAS OPENED"),
            std::string::npos);
}

TEST_F(Viewer, MoreThan64KBCopiedPutsTheFirstWholeLinesThatFit) {
  // 1000 lines of 99 characters, each but the last ended by LF: 655 whole
  // lines (of 100 bytes on the clipboard) fit in 65 535 bytes.
  std::string report;
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) report += "\n";
    report += std::string(99, static_cast<char>('a' + i % 26));
  }
  Report(report);
  UseClipboard(true);
  backend.key(k::Ctrl('C'));
  EXPECT_FALSE(View());
  ASSERT_EQ(clipboard.size(), 1u);
  EXPECT_EQ(clipboard[0].size(), 65500u);
  EXPECT_TRUE(clipboard[0] == report.substr(0, 65500));
}

TEST_F(Viewer, AClickOnTheScrollBarJumpsThereAndTheArrowsMoveSideways) {
  Report(Lines(229));  // 230 lines
  backend.click(13, 79);  // thumb row 13: (13 - 2) x 230 / 23 = 110
  backend.click(1, 26);   // right arrow twice, then the left arrow once
  backend.click(1, 26);
  backend.click(1, 22);
  EXPECT_FALSE(View());
  EXPECT_EQ(Status(), "L: 110 C: 21");
  EXPECT_EQ(Cell(13, 79), 0xDB);  // the thumb: 110 x 23 / 230 + 2.5 = 13.5
}

TEST_F(Viewer, EveryWordOfTheTopLineIsReachedByAClickAndByAlt) {
  InstallHelp();
  struct Case {
    int alt;            // Alt and the word's capital
    int col;            // a column of the word on row 1
    const char* shows;  // what then shows on the screen ("" : the viewer has left)
  };
  // clang-format off
  const Case cases[] = {
      {k::Alt('S'), 31, "Search For:"},
      {k::Alt('J'), 51, "Jump To Line:"},
      {k::Alt('P'), 57, "Number of Copies to Print:"},
      {k::Alt('E'), 64, "saved by the test"},
      {k::Alt('H'), 76, "The report viewer"},
      {k::Alt('X'), 70, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool click : {false, true}) {
      SCOPED_TRACE(std::string(c.shows) + (click ? " (click)" : " (Alt)"));
      Report(Lines(30));
      viewer::OutputServices s;
      s.chooseFile = [](std::string&) {
        screen::Show(12, 1, "saved by the test");
        return false;
      };
      s.printerReady = [] { return true; };
      viewer::SetOutputServices(s);
      backend.clearScript();
      backend.key(k::Down);
      if (click)
        backend.click(1, c.col);
      else
        backend.key(c.alt);
      const bool left = View();
      EXPECT_EQ(left, *c.shows == '\0');
      if (!left) {
        bool found = false;
        for (int r = 1; r <= 25; ++r)
          found |= shown().rowText(r).find(c.shows) != std::string::npos;
        EXPECT_TRUE(found);
      }
    }
  }
}

TEST_F(Viewer, TheHelpFileIsTheViewersWhileItRunsAndIsGivenBack) {
  Report(Lines(2));
  HelpFileName = "MAINHELP.HLP";
  std::string during;
  viewer::OutputServices s;
  s.printerReady = [&during] {
    during = HelpFileName.str();
    return false;
  };
  viewer::SetOutputServices(s);
  backend.key(k::Ctrl('P')).key(k::Esc);
  ASSERT_TRUE(View());
  EXPECT_EQ(during, "MTVIEW");
  EXPECT_EQ(HelpFileName.str(), "MAINHELP.HLP");
}

TEST_F(Viewer, F1ShowsTheViewersOwnHelpAndEveryDialogHasItsTopic) {
  InstallHelp();
  ForgetHelpFile();
  Report(Lines(2));
  backend.key(k::F(1));
  EXPECT_FALSE(View());
  bool titled = false;
  for (int r = 1; r <= 25; ++r)
    titled |= shown().rowText(r).find("The report viewer") != std::string::npos;
  EXPECT_TRUE(titled);
  ForgetHelpFile();

  std::ifstream f(std::string(SKELMAR_SOURCE_DIR) + "/help/MTVIEW");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const host::HelpFile help = host::HelpFile::Parse(text);
  for (const screen::ScreenDef* def : {&viewer::ViewerScreen(), &viewer::FindScreen(),
                                       &viewer::JumpScreen(), &viewer::CopiesScreen()})
    EXPECT_NE(help.find(def->help), nullptr) << def->help;
}

}  // namespace
}  // namespace skelmar::testing
