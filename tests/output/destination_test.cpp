// The destination dialog: the first window, the file-name dialog with its
// overwrite warning and invalid-name window, temporary files for the screen,
// and the printer-ready check with the printer-not-ready window.
#include "output/destination.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/fifo_printer.h"
#include "platform/host/printer_port.h"
#include "platform/host/private_cups.h"
#include "ui/shell_fixture.h"

namespace skelmar::output {
namespace {

namespace k = keys;
namespace fs = std::filesystem;

// SKELMAR_PRINTER for one test.
struct PrinterVar {
  // The variable is set before the dialog runs and is unset, not put back to an earlier value,
  // when the object goes out of scope. A test therefore has to keep the object alive until Ask or
  // ProbeDestination has returned.
  explicit PrinterVar(const std::string& v) { ::setenv("SKELMAR_PRINTER", v.c_str(), 1); }
  ~PrinterVar() { ::unsetenv("SKELMAR_PRINTER"); }
};

// Each test queues its keys first and then calls Ask, which plays them through the dialog in one
// go. What was on the screen in between can be read afterwards only from the history.
class Destination : public testing::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // Without the history, windows that had already closed when Ask returned could not be checked.
    backend.keepHistory();
    ReportTarget = "Sc";
    // A marker value: a test that finds it unchanged knows that the dialog did not set the device.
    ReportDevice = "before";
  }
  void TearDown() override {
    // A test's number source may hold references to that test's local variables, so it must not
    // outlive the test.
    SetTempNumberSource({});
    ShellFixture::TearDown();
  }

  // Runs MTVASK against the script; -1 when the script ended while it waited.
  int Ask(bool fileOnly = false) {
    try {
      return MTVASK(fileOnly);
    } catch (const term::ScriptEnded&) {
      return -1;
    }
  }
  // How many screens shown had text at row, col.
  int TimesShown(int row, int col, const std::string& text) const {
    // Counts the changes from absent to present, not the screens. For the sequence absent, shown,
    // shown, absent, shown the result is 2, because the second screen in a row with the text adds
    // nothing. Columns count from 1, hence col - 1 in the string.
    int n = 0;
    bool was = false;
    for (const screen::VirtualScreen& vs : backend.history()) {
      const bool is =
          vs.rowText(row).substr(static_cast<std::size_t>(col - 1), text.size()) == text;
      if (is && !was) ++n;
      was = is;
    }
    return n;
  }
  // The "f" chooses File in the first window, so this suits runs that begin there. A run with
  // fileOnly set has no such window and must type the name directly.
  void TypeName(const std::string& name) { backend.keys("f").keys(name).key(k::Enter); }

  // These are window corners, and the tests add the offset of the text inside the window. "Send
  // Report to:" is looked for at row 10 + 2 = 12, column 14 + 3 = 17.
  static constexpr int kSendRow = 10, kSendCol = 14;  // "Send Report to:" and the file name
  static constexpr int kNotReadyRow = 7, kNotReadyCol = 17;
};

TEST_F(Destination, EscInTheFirstWindowWritesNothingAndKeepsTheDevice) {
  backend.key(k::Esc);
  EXPECT_EQ(Ask(), 0);
  EXPECT_EQ(ReportDevice, "before");
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_EQ(TimesShown(kSendRow + 2, kSendCol + 3, "Send Report to:"), 1);
}

TEST_F(Destination, ScreenTakesANewTemporaryFileAndNeverAnExistingName) {
  std::ofstream("RPT1234.TMP") << "someone's";
  // The link's target does not exist. Opening the link for writing in the ordinary way would
  // create "victim", so its absence below proves that the link was not followed.
  fs::create_symlink("victim", "RPT2345.TMP");  // a link planted under the next name
  std::vector<int> numbers = {1234, 2345, 3456};
  std::size_t next = 0;
  // Two of the three numbers are taken, by a file and by a link, so the third, 3456, must be the
  // one used.
  SetTempNumberSource([&] { return numbers[next++]; });
  backend.key(k::Enter);  // the bar starts on "Screen"
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(ReportDevice, "RPT3456.TMP");
  EXPECT_EQ(ReportTarget.str(), "Sc");
  struct stat st {};
  ASSERT_EQ(::stat("RPT3456.TMP", &st), 0);
  // The file may be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(fs::exists("victim"));
  std::ifstream in("RPT1234.TMP");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "someone's");
}

// The report is written through the temporary file made, opened again only
// when its name is still that file: a link or another file swapped in
// meanwhile is refused, and what it leads to is never opened for writing.
TEST_F(Destination, TheTemporaryFileIsOpenedOnlyWhileItIsTheFileMade) {
  SetTempNumberSource([] { return 4567; });
  backend.key(k::Enter);
  ASSERT_EQ(Ask(), 1);
  std::string why;
  const int fd = OpenTempFile(ReportDevice, &why);
  EXPECT_GE(fd, 0) << why;
  if (fd >= 0) ::close(fd);

  std::ofstream("victim") << "precious";
  fs::remove(ReportDevice);
  fs::create_symlink("victim", ReportDevice);
  EXPECT_EQ(OpenTempFile(ReportDevice, &why), -1);
  EXPECT_EQ(why, "the temporary file was replaced by a link");
  fs::remove(ReportDevice);
  fs::create_hard_link("victim", ReportDevice);  // another file's second name
  EXPECT_EQ(OpenTempFile(ReportDevice, &why), -1);
  EXPECT_EQ(why, "the temporary file was replaced");
  fs::remove(ReportDevice);
  std::ifstream in("victim");
  std::string kept;
  std::getline(in, kept);
  EXPECT_EQ(kept, "precious");
}

TEST_F(Destination, NoFreeTemporaryNameStopsAndTheUserChoosesAgain) {
  std::ofstream("RPT1000.TMP") << "";
  // The same number comes back on every try, so each attempt meets the existing RPT1000.TMP and
  // the search has to give up instead of running forever.
  SetTempNumberSource([] { return 1000; });
  backend.key(k::Enter).key(k::Enter).key(k::Esc);  // Screen, STOP's Enter, then Esc
  EXPECT_EQ(Ask(), 0);
  bool stopShown = false;
  for (const screen::VirtualScreen& vs : backend.history())
    stopShown = stopShown || vs.rowText(12).find(" CREATING TEMP FILE") != std::string::npos;
  EXPECT_TRUE(stopShown);
}

TEST_F(Destination, FileThenEscReturnsToTheFirstWindow) {
  backend.keys("f").key(k::Esc);  // the file-name window, left
  TypeName("out.txt");            // chosen again from the first window
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(TimesShown(kSendRow + 2, kSendCol + 3, "File Name for Report:"), 2);
  EXPECT_EQ(ReportTarget.str(), "Fi");
  // A relative name is returned as a full path under the current directory.
  EXPECT_EQ(ReportDevice, dir.path() + "/out.txt");
  EXPECT_FALSE(fs::exists("out.txt"));  // the report writer creates it
  EXPECT_EQ(DialogCancelled, 0);
}

TEST_F(Destination, ExistingNameAnsweredNoThenYes) {
  std::ofstream("old.txt") << "old report";
  TypeName("old.txt");
  backend.key('n');       // no: back to the name
  // Enter alone is enough, since the name typed before is still in the field.
  backend.key(k::Enter);  // the same name again
  backend.key('Y');       // yes
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(TimesShown(10, 17, "The File Name you have selected already exists."), 2);
  EXPECT_EQ(ReportDevice, dir.path() + "/old.txt");
  EXPECT_FALSE(fs::exists("old.txt"));  // the old file is gone before the report writes it
}

// Only a regular file is overwritten and deleted. A FIFO or a character
// device is taken as it is, without the question (nothing in it is
// overwritten), and stays what it was; a directory, a socket or a block
// device is refused, the invalid-name window saying what it is.
TEST_F(Destination, AFifoOrADeviceIsTakenAsItIsAndOtherKindsAreRefused) {
  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  fs::create_directory("folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, "out.sock");
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  struct Case {
    const char* name;
    mode_t kind;
    const char* why;  // "" when taken
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.name);
    backend.clearScript();
    screen::ResetService();
    const std::size_t before = backend.history().size();
    TypeName(c.name);
    backend.key('y');  // would answer the question, or closes the invalid-name window
    const bool taken = *c.why == '\0';
    EXPECT_EQ(Ask(), taken ? 1 : -1);
    bool asked = false, said = false;
    for (std::size_t i = before; i < backend.history().size(); ++i) {
      const screen::VirtualScreen& vs = backend.history()[i];
      asked = asked || vs.rowText(10).find("already exists") != std::string::npos;
      said = said || (vs.rowText(11).find("That filename is invalid.") != std::string::npos &&
                      vs.rowText(14).find(c.why) != std::string::npos);
    }
    EXPECT_FALSE(asked);
    EXPECT_EQ(said, !taken);
    if (taken) {
      EXPECT_EQ(ReportDevice, dir.path() + "/" + c.name);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(c.name, &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.kind);
  };
  check({"out.fifo", S_IFIFO, ""});
  check({"folder", S_IFDIR, "It is a directory."});
  check({"out.sock", S_IFSOCK, "It is a socket."});
  ::close(sock);
  // Device nodes of the test's own, in its directory.
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root";
  ASSERT_EQ(::mknod("null.dev", S_IFCHR | 0600, ::makedev(1, 3)), 0);
  ASSERT_EQ(::mknod("disk.dev", S_IFBLK | 0600, ::makedev(7, 0)), 0);
  check({"null.dev", S_IFCHR, ""});
  check({"disk.dev", S_IFBLK, "It is a block device."});
}

TEST_F(Destination, NamesWithABlankPlusOrStarAreRefused) {
  for (const std::string name : {"my file", "a+b", "a*b"}) {
    // Each name starts with an empty script, and the bell count is reset so that a bell from one
    // name cannot satisfy the check for the next. The history is not cleared, which is why the
    // counts after the loop are 3, one showing for each name.
    backend.clearScript();
    TypeName(name);
    backend.key(k::Enter);  // the key that closes the invalid-name window
    backend.resetBells();
    EXPECT_EQ(Ask(), -1) << name;  // still waiting in the file-name window
    EXPECT_GE(backend.bells(), 1) << name;
    EXPECT_TRUE(fs::is_empty(dir.path())) << name;
    screen::ResetService();
  }
  EXPECT_EQ(TimesShown(11, 26, "That filename is invalid."), 3);
  EXPECT_EQ(TimesShown(12, 26, "You must select another name."), 3);
}

TEST(FileNames, TheCharactersTheDialogTakes) {
  for (const char* good : {"REPORT.TXT", "Sub/dir/Mixed.Case", "a#$%&'()!-.:@_`{}9", "/tmp/x"})
    EXPECT_TRUE(ValidFileName(good)) << good;
  // The last two are a"b and a\b once the C++ escapes are read. The forward slash is accepted
  // above, so paths can be typed, but the backslash is not.
  for (const char* bad : {"", "my file", "a+b", "a*b", "a?b", "a<b", "a|b", "a\"b", "a\\b"})
    EXPECT_FALSE(ValidFileName(bad)) << bad;
}

TEST_F(Destination, FullPathKeepsItsCaseAndIsNeverCut) {
  fs::create_directory("LongDirectoryName");
  backend.keys("LongDirectoryName/Rep.Txt").key(k::Enter);
  EXPECT_EQ(Ask(true), 1);  // the viewer's save: the file name only
  const std::string full = dir.path() + "/LongDirectoryName/Rep.Txt";
  // Makes sure the path is long enough for the check to mean something. The part after the
  // directory has 26 characters, so the temporary directory's own path must have at least 15.
  EXPECT_GT(full.size(), 40u);
  EXPECT_EQ(ReportDevice, full);
  EXPECT_EQ(TimesShown(kSendRow + 2, kSendCol + 3, "Send Report to:"), 0);
}

TEST_F(Destination, FileTheProgramHoldsOpenIsNotDeleted) {
  std::ofstream("SCANDATA.DAT") << "records";
  // The open stream must live until Ask returns. With nothing holding the file, answering yes
  // would delete it, as happens to old.txt above.
  std::ifstream held("SCANDATA.DAT");
  TypeName("SCANDATA.DAT");
  backend.key('y');
  EXPECT_EQ(Ask(), 1);
  EXPECT_TRUE(fs::exists("SCANDATA.DAT"));  // the report writer then refuses it (error 51)
}

TEST_F(Destination, ReadyPrinterIsTheDeviceLptAndThePortNumber) {
  PrinterVar var(dir.path() + "/printer.prn");
  backend.keys("p");
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(ReportDevice, "LPT1");
  EXPECT_EQ(ReportTarget.str(), "Pr");
  EXPECT_EQ(TimesShown(kNotReadyRow + 2, kNotReadyCol + 4, "The Printer"), 0);
}

TEST_F(Destination, PrinterNotReadySaysWhatWasFoundAndCancelGoesBack) {
  PrinterVar var("/dev/null");
  backend.keys("p");
  backend.key(k::Esc);  // the not-ready window: back to the first window
  backend.key(k::Esc);  // and out
  EXPECT_EQ(Ask(), 0);
  ASSERT_EQ(TimesShown(kNotReadyRow + 2, kNotReadyCol + 4, "The Printer LPT1 is not ready."), 1);
  // The finding is on window row 6, which is screen row 7 + 6 = 13.
  const int at = kNotReadyRow + 6;
  bool found = false;
  for (const screen::VirtualScreen& vs : backend.history())
    found = found || vs.rowText(at).find("no printer status from /dev/null") != std::string::npos;
  EXPECT_TRUE(found);
  EXPECT_GE(backend.bells(), 1);
}

TEST_F(Destination, WhatWasFoundIsShownWholeOverTwoLines) {
  PrinterVar var("/dev/usb/lp9-at-the-back-of-the-office");
  backend.keys("p");
  backend.key(k::Esc).key(k::Esc);
  EXPECT_EQ(Ask(), 0);
  // Both parts must be on the same screen: the reason on row 13 and the device name on row 14.
  bool whole = false;
  for (const screen::VirtualScreen& vs : backend.history())
    whole = whole || (vs.rowText(kNotReadyRow + 6).find("no such device") != std::string::npos &&
                      vs.rowText(kNotReadyRow + 7).find("/dev/usb/lp9-at-the-back-of-the-office") !=
                          std::string::npos);
  EXPECT_TRUE(whole);
}

TEST_F(Destination, IgnoreErrorPrintsAnyway) {
  // The test relies on this device not existing on the machine that runs it.
  PrinterVar var("/dev/usb/lp9");
  backend.keys("p");
  backend.click(kNotReadyRow + 8, kNotReadyCol + 6);  // "Ignore error"
  EXPECT_EQ(Ask(), 1);
  EXPECT_EQ(ReportDevice, "LPT1");
  bool found = false;
  for (const screen::VirtualScreen& vs : backend.history())
    found = found ||
            vs.rowText(kNotReadyRow + 6).find("no such device /dev/usb/lp9") != std::string::npos;
  EXPECT_TRUE(found);
}

TEST_F(Destination, StoppedCupsQueueGivesTheNotReadyWindowUntilItIsReady) {
  testing::PrivateCups cups({{"Halted", testing::PrivateCups::kStopped}});
  PrinterVar var("cups:Halted");
  backend.keys("p");
  backend.key(k::Enter);  // Ok at the pause: checked again, still stopped
  backend.key(k::Esc);
  backend.key(k::Esc);
  EXPECT_EQ(Ask(), 0);
  int windows = 0;
  bool was = false;
  for (const screen::VirtualScreen& vs : backend.history()) {
    const bool is =
        vs.rowText(kNotReadyRow + 6).find("queue Halted is stopped") != std::string::npos;
    if (is && !was) ++windows;
    was = is;
  }
  // The second check may find the window's text still on the screen, which counts as one showing.
  // The number of checks is therefore taken from the bells, one for each.
  EXPECT_GE(windows, 1);
  EXPECT_EQ(backend.bells(), 2);  // checked twice
  // The device is set before the printer is checked, so it stays LPT1 even though the user then
  // leaves with Esc.
  EXPECT_EQ(ReportDevice, "LPT1");
}

// Whether a screen shown had text in the printer-not-ready window's lines
// of what was found (two lines).
bool FoundShown(const std::vector<screen::VirtualScreen>& history, const std::string& first,
                const std::string& second = {}) {
  for (const screen::VirtualScreen& vs : history)
    if (vs.rowText(13).find(first) != std::string::npos &&
        vs.rowText(14).find(second) != std::string::npos)
      return true;
  return false;
}

TEST_F(Destination, FifoNobodyReadsIsNotReadyAndEscGetsOut) {
  testing::FifoPrinter fifo(dir.path());
  PrinterVar var(fifo.path);
  backend.keys("p");
  backend.key(k::Esc);  // the not-ready window
  backend.key(k::Esc);  // the first window
  EXPECT_EQ(Ask(), 0);
  EXPECT_TRUE(FoundShown(backend.history(), "no reader on FIFO", fifo.path));
}

// A report printing to a FIFO whose reader stops reading: the window comes
// after the patience on the program's clock (or at once for a key), and Esc
// there stops the report with what was found.
TEST_F(Destination, PrinterThatStopsTakingTimesOutIntoTheNotReadyWindow) {
  testing::FifoPrinter fifo(dir.path());
  fifo.StartReading();
  PrinterVar var(fifo.path);
  host::SetPrinterWait(WaitForPrinter);
  struct Unset {
    ~Unset() { host::SetPrinterWait(nullptr); }
  } unset;
  const std::string stalled = "the reader takes nothing: FIFO " + fifo.path;
  constexpr std::uint32_t kPatienceCs = host::kPrinterPatienceMs / 10;
  struct Case {
    const char* what;
    std::uint32_t pause;  // before the keys
    const char* typed;    // then Esc
    bool afterPatience;   // the window came when the patience ran out
    bool windowShown;     // Esc typed at once leaves it no time to be shown
  };
  for (const Case& c : {Case{"waited for", kPatienceCs + 300, "", true, true},
                        Case{"Esc meanwhile", 100, "", false, false},
                        Case{"a letter opens it, Esc in it", 100, "x", false, true}}) {
    backend.clearScript();
    backend.pause(c.pause).keys(c.typed).key(k::Esc);
    backend.resetBells();
    fifo.Take();
    ReportDevice = "LPT1";
    const std::uint32_t start = clock.TimeOfDay();
    const std::size_t before = backend.history().size();
    Structure line = Image({Lit(std::string(70, 'x')), CR, LF});
    Report report(59, nullptr, nullptr, &ReportLine, &ReportPage, &ReportDevice);
    for (int i = 0; i < 200 && !report.failed(); ++i) report.Print(line);
    report.Close();
    EXPECT_TRUE(report.failed()) << c.what;
    EXPECT_EQ(report.errorDetail(), stalled) << c.what;
    EXPECT_EQ(backend.bells(), 1) << c.what;  // the window beeps as it opens
    const std::vector<screen::VirtualScreen> shownNow(backend.history().begin() + before,
                                                      backend.history().end());
    EXPECT_EQ(FoundShown(shownNow, "the reader takes nothing: FIFO", fifo.path), c.windowShown)
        << c.what;
    const std::uint32_t waited = clock.TimeOfDay() - start;
    if (c.afterPatience)
      EXPECT_GE(waited, kPatienceCs) << c.what;
    else
      EXPECT_LT(waited, kPatienceCs) << c.what;
    EXPECT_TRUE(backend.scriptEmpty()) << c.what;
    EXPECT_GT(fifo.Take().size(), 0u) << c.what;  // the part printed before the reader stopped
  }
}

// A report to a file that is a FIFO whose reader stops reading: the write
// never blocks; the output-not-ready window comes after the patience on the
// program's clock (or at once for a key), Ok waits again, and Esc there
// gives the report up with what was found.
TEST_F(Destination, FileThatStopsTakingTimesOutIntoTheOutputNotReadyWindow) {
  testing::FifoPrinter fifo(dir.path());
  fifo.StartReading();
  SetOutputWait(WaitForOutputFile);
  struct Unset {
    ~Unset() { SetOutputWait(nullptr); }
  } unset;
  const std::string stalled = "the reader takes nothing: FIFO " + fifo.path;
  constexpr std::uint32_t kPatienceCs = kOutputPatienceMs / 10;
  struct Case {
    const char* what;
    std::uint32_t pause;  // before the keys
    const char* typed;    // then Esc
    int windows;          // how many times the window opened
    bool afterPatience;   // the give-up came after the patience ran out
  };
  for (const Case& c : {Case{"waited for", kPatienceCs + 300, "", 1, true},
                        Case{"a letter opens it, Esc in it", 100, "x", 1, false},
                        Case{"Ok waits again, then Esc", kPatienceCs + 300, "", 2, true}}) {
    backend.clearScript();
    backend.pause(c.pause).keys(c.typed);
    if (c.windows == 2) backend.key(k::Enter).pause(kPatienceCs + 300);  // Ok
    backend.key(k::Esc);
    backend.resetBells();
    fifo.Take();
    ReportDevice = fifo.path;
    const std::uint32_t start = clock.TimeOfDay();
    const std::size_t before = backend.history().size();
    Structure line = Image({Lit(std::string(70, 'x')), CR, LF});
    Report report(59, nullptr, nullptr, &ReportLine, &ReportPage, &ReportDevice);
    for (int i = 0; i < 200 && !report.failed(); ++i) report.Print(line);
    report.Close();
    EXPECT_TRUE(report.failed()) << c.what;
    EXPECT_EQ(report.errorDetail(), stalled) << c.what;
    EXPECT_EQ(backend.bells(), c.windows) << c.what;  // the window beeps as it opens
    const std::vector<screen::VirtualScreen> shownNow(backend.history().begin() + before,
                                                      backend.history().end());
    EXPECT_TRUE(FoundShown(shownNow, "the reader takes nothing: FIFO", fifo.path)) << c.what;
    bool titled = false;
    for (const screen::VirtualScreen& vs : shownNow)
      titled = titled || vs.rowText(9).find("The output file is not ready.") != std::string::npos;
    EXPECT_TRUE(titled) << c.what;
    const std::uint32_t waited = clock.TimeOfDay() - start;
    if (c.afterPatience)
      EXPECT_GE(waited, kPatienceCs) << c.what;
    else
      EXPECT_LT(waited, kPatienceCs) << c.what;
    EXPECT_TRUE(backend.scriptEmpty()) << c.what;
    EXPECT_GT(fifo.Take().size(), 0u) << c.what;  // the part written before the reader stopped
  }
}

// The reader went away after the check: the probe waits for it, and once
// the user gives up there the report's opening fails without asking again.
TEST_F(Destination, PrinterGivenUpInTheProbeIsNotAskedForAgain) {
  testing::FifoPrinter fifo(dir.path());
  PrinterVar var(fifo.path);
  host::SetPrinterWait(WaitForPrinter);
  struct Unset {
    ~Unset() { host::SetPrinterWait(nullptr); }
  } unset;
  ReportDevice = "LPT1";
  backend.key(k::Esc);
  EXPECT_FALSE(ProbeDestination(59));
  Structure line = Image({Lit("Alpha"), CR, LF});
  Report report(59, nullptr, nullptr, &ReportLine, &ReportPage, &ReportDevice);
  report.Print(line);
  report.Close();
  EXPECT_TRUE(report.failed());
  EXPECT_EQ(report.errorDetail(), "no reader on FIFO " + fifo.path);
  EXPECT_EQ(backend.bells(), 1);  // one window
}

TEST_F(Destination, ProbeSendsOneCarriageReturnButNoJobToAQueue) {
  ReportDevice = "probe.txt";
  EXPECT_TRUE(ProbeDestination(59));
  std::ifstream in("probe.txt", std::ios::binary);
  // For a plain file the probe really writes, and the single carriage return is all that it leaves
  // there.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\r");

  testing::PrivateCups cups({{"Office"}});
  PrinterVar var("cups:Office");
  ReportDevice = "LPT1";
  EXPECT_TRUE(ProbeDestination(59));
  EXPECT_EQ(cups.Jobs("Office"), 0);
}

}  // namespace
}  // namespace skelmar::output

namespace skelmar::output {
namespace {

TEST_F(Destination, ReportThatCouldNotBeWrittenStopsNamingTheFileAndTheReason) {
  // The directory does not exist, so the file cannot be created. Print and Close do not throw; the
  // failure stays in the report until ShowReportFailure is asked about it.
  ReportDevice = "no-such-dir/report.txt";
  Structure line = Image({Lit("x"), CR, LF});
  Report report(59, nullptr, nullptr, &ReportLine, &ReportPage, &ReportDevice);
  report.Print(line);
  report.Close();
  // Queued before the call, because ShowReportFailure waits for a key while its box is open.
  backend.key(k::Enter);  // closes the STOP box
  EXPECT_TRUE(ShowReportFailure(report));
  bool named = false, reason = false;
  for (const screen::VirtualScreen& vs : backend.history()) {
    named =
        named || vs.rowText(12).find("'CANNOT WRITE no-such-dir/report.txt'") != std::string::npos;
    reason = reason || vs.rowText(13).find("No such file or directory") != std::string::npos;
  }
  EXPECT_TRUE(named);
  EXPECT_TRUE(reason);

  // A report with nothing printed and no device has no failure, so the call returns false without
  // needing another key.
  Report fine(59, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(ShowReportFailure(fine));
}

}  // namespace
}  // namespace skelmar::output
