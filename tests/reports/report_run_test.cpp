// Reports run from their procedures on the screen: the destination dialog,
// the report shown in the viewer and its temporary file gone afterwards, Esc
// writing nothing, the filter prompt cancelled, and a report that could not
// be written reported and never shown.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "report_fixture.h"
#include "reports/filter_prompts.h"
#include "reports/report_procs.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class ReportRuns : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    ResetFilterPrompts();
    backend.keepHistory();
    TodayDate = host::DayNumber(2026, 12, 24);
    AddService("Police", "POL");
    AddEntry("Ashby Police", "MA");
    AddEntry("Concord Police", "NH");
  }
  static void AddEntry(const std::string& name, const std::string& state) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.SERVABVR = "POL";
    SCA.FREQ.setUnits(1554750);
    SCA.STATE = state;
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  bool EverShown(const std::string& text) const {
    for (const screen::VirtualScreen& vs : backend.history())
      for (int r = 1; r <= 25; ++r)
        if (vs.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  // The files in the current directory other than the record files.
  static std::vector<std::string> OtherFiles() {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().extension() != ".DAT" &&
          e.path().filename().string().find(".DAT-") == std::string::npos)
        v.push_back(e.path().filename().string());
    return v;
  }
};

TEST_F(ReportRuns, AScreenReportIsShownAndItsTemporaryFileGoesWithTheViewer) {
  // The report looks for a key before every record: the keys for the viewer
  // come after a pause, which only a real wait for a key passes.
  backend.key(k::Enter);  // "Screen", where the bar starts
  backend.pause(1);
  backend.key(k::Esc);  // leave the viewer
  ASSERT_TRUE(Run(RPT_NAME));
  EXPECT_TRUE(EverShown("Data By Name"));
  EXPECT_TRUE(EverShown("Concord Police"));
  EXPECT_EQ(ReportTarget.str(), "Sc");
  EXPECT_TRUE(OtherFiles().empty());
  EXPECT_EQ(screen::OpenWindows(), 0);
}

TEST_F(ReportRuns, EscInTheDestinationDialogWritesNothing) {
  backend.key(k::Esc);
  ASSERT_TRUE(Run(RPT_STATE));
  EXPECT_TRUE(EverShown("Send Report to:"));
  EXPECT_FALSE(EverShown("Report Printing"));
  EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(ReportRuns, AReportToAFileHoldsTheReportsBytes) {
  backend.keys("f").keys("names.txt").key(k::Enter);
  ASSERT_TRUE(Run(RPT_NAME));
  const std::string bytes = ReadFile("names.txt");
  EXPECT_EQ(bytes.substr(0, 48), B(34) + "Data By Name" + LF + CR);
  EXPECT_EQ(Count(bytes, "Ashby Police"), 1);
  EXPECT_EQ(Count(bytes, "Concord Police"), 1);
  EXPECT_TRUE(bytes.ends_with(FF + CR));
  EXPECT_FALSE(EverShown("Data By Name"));  // not shown: it went to a file
}

TEST_F(ReportRuns, APrinterThatIsAFileGetsTheProbeThenTheReport) {
  ::setenv("SKELMAR_PRINTER", "printer.out", 1);
  backend.keys("p");
  const bool returned = Run(RPT_NAME);
  ::unsetenv("SKELMAR_PRINTER");
  ASSERT_TRUE(returned);
  EXPECT_EQ(ReportTarget.str(), "Pr");
  const std::string bytes = ReadFile("printer.out");
  // The probe's single CR, then the report from its first byte.
  EXPECT_EQ(bytes.substr(0, 1 + 34 + 12), CR + B(34) + "Data By Name");
  EXPECT_EQ(Count(bytes, "Concord Police"), 1);
  EXPECT_TRUE(bytes.ends_with(FF + CR));
  EXPECT_FALSE(EverShown("Data By Name"));
}

TEST_F(ReportRuns, EscInTheStatePromptStillReportsTheStateLastRead) {
  SCA.STATE = "NH";                // the entry the browse read last
  backend.key(k::CtrlEsc);         // the prompt, cancelled
  backend.key(k::Enter).pause(1);  // "Screen"
  backend.key(k::Esc);             // the viewer
  ASSERT_TRUE(Run(PRSELSTATE));
  EXPECT_TRUE(EverShown("Enter State for Filter"));
  EXPECT_TRUE(EverShown("Concord Police"));
  EXPECT_FALSE(EverShown("Ashby Police"));
}

TEST_F(ReportRuns, AScreenReportThatCouldNotBeWrittenIsReportedAndNotShown) {
  for (int i = 0; i < 100; ++i) AddEntry("Entry " + std::to_string(1000 + i), "MA");
  // Files of this process may not grow past 2 000 bytes: the report's writes
  // fail (no signal, the write says so).
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 2000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  backend.key(k::Enter).pause(1);  // "Screen"
  backend.key(k::Enter);           // go on from the STOP box
  const bool returned = Run(RPT_NAME);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_TRUE(returned);
  EXPECT_TRUE(EverShown("CANNOT WRITE RPT"));
  EXPECT_FALSE(EverShown("Data By Name"));  // the viewer never opened
  EXPECT_TRUE(OtherFiles().empty());
}

// An ending signal while a screen report runs, or while the viewer shows
// it, ends the program in order: the temporary report file goes too.
TEST_F(ReportRuns, ASignalDuringAScreenReportOrItsViewerDeletesTheTemporaryFile) {
  // The back end reports SIGINT once the script is used up.
  struct Interrupted : term::HeadlessBackend {
    using HeadlessBackend::HeadlessBackend;
    term::InputEvent Wait(int timeoutCs) override {
      try {
        if (!scriptEmpty()) return HeadlessBackend::Wait(timeoutCs);
      } catch (const term::ScriptEnded&) {
      }
      term::InputEvent ev;
      ev.kind = term::InputEvent::Kind::Terminate;
      ev.key = SIGINT;
      return ev;
    }
  };
  for (const bool inViewer : {false, true}) {
    SCOPED_TRACE(inViewer ? "in the viewer" : "during the run");
    Interrupted ending(&clock);
    ending.keepHistory();
    ending.key(k::Enter);           // "Screen"
    if (inViewer) ending.pause(1);  // the report runs to its end first
    term::Install(&ending);
    int signal = 0;
    try {
      RPT_NAME();
    } catch (const screen::ProgramTerminated& t) {
      signal = t.signal;
    }
    term::Install(&backend);
    EXPECT_EQ(signal, SIGINT);
    bool shown = false;
    for (const screen::VirtualScreen& vs : ending.history())
      shown = shown || vs.rowText(1).find("savE") != std::string::npos;
    EXPECT_EQ(shown, inViewer);
    EXPECT_TRUE(OtherFiles().empty());
    screen::ResetService();
  }
}

// A FIFO named as the report's file is written in place and stays a FIFO:
// its reader gets the report alone (no probe before it, whose close would
// end the reader's input), and a FIFO that nobody reads is said at once in
// the STOP box instead of holding the program in open().
TEST_F(ReportRuns, AReportToAFifoIsWrittenInPlaceAndOneNobodyReadsIsSaid) {
  ASSERT_EQ(::mkfifo("out.fifo", 0600), 0);
  const int reader = ::open("out.fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  backend.keys("f").keys("out.fifo").key(k::Enter);
  ASSERT_TRUE(Run(RPT_NAME));
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
    got.append(buf, static_cast<std::size_t>(n));
  ::close(reader);
  EXPECT_EQ(got.substr(0, 46), B(34) + "Data By Name");
  EXPECT_EQ(Count(got, "Concord Police"), 1);
  EXPECT_TRUE(got.ends_with(FF + CR));

  backend.clearScript();
  backend.keys("f").keys("out.fifo").key(k::Enter).pause(1);
  backend.key(k::Enter);  // go on from the STOP box
  ASSERT_TRUE(Run(RPT_NAME));
  EXPECT_TRUE(EverShown("CANNOT WRITE "));
  EXPECT_TRUE(EverShown("no reader on the FIFO"));
  struct stat st {};
  ASSERT_EQ(::lstat("out.fifo", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Character devices of the test's own (mknod in its directory): written in
// place, never replaced by a file; a full one says so.
TEST_F(ReportRuns, AReportToACharacterDeviceIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root";
  ASSERT_EQ(::mknod("null.dev", S_IFCHR | 0600, ::makedev(1, 3)), 0);  // as /dev/null
  ASSERT_EQ(::mknod("full.dev", S_IFCHR | 0600, ::makedev(1, 7)), 0);  // as /dev/full
  backend.keys("f").keys("null.dev").key(k::Enter);
  ASSERT_TRUE(Run(RPT_NAME));
  EXPECT_FALSE(EverShown("CANNOT WRITE"));
  backend.keys("f").keys("full.dev").key(k::Enter).pause(1);
  backend.key(k::Enter);  // go on from the STOP box
  ASSERT_TRUE(Run(RPT_NAME));
  EXPECT_TRUE(EverShown("CANNOT WRITE "));
  EXPECT_TRUE(EverShown("No space left on device"));
  for (const char* name : {"null.dev", "full.dev"}) {
    struct stat st {};
    ASSERT_EQ(::lstat(name, &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << name;
  }
}

}  // namespace
}  // namespace skelmar::testing
