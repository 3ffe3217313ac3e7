#include "platform/host/printer_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/fifo_printer.h"
#include "platform/host/private_cups.h"
#include "test_dir.h"

namespace skelmar::host {
namespace {

using testing::PrivateCups;

// SKELMAR_PRINTER for one test.
struct PrinterVar {
  explicit PrinterVar(const std::string& v) { ::setenv("SKELMAR_PRINTER", v.c_str(), 1); }
  // Clears a value inherited from the shell that runs the tests, so that "unset" really is unset.
  PrinterVar() { ::unsetenv("SKELMAR_PRINTER"); }
  // Unsets the variable rather than restoring an earlier value, so when an inner PrinterVar goes,
  // the value of an outer one is gone too.
  ~PrinterVar() { ::unsetenv("SKELMAR_PRINTER"); }
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PrinterPort, RawQueueReceivesTheBytesUnchangedAsOneJob) {
  PrivateCups cups({{"Office"}});
  PrinterVar var("cups:Office");
  ASSERT_TRUE(PrinterReady().ready) << PrinterReady().detail;

  // More than one chunk of the job, with every byte value in it.
  std::string bytes;
  // 300 rounds of 256 values make 76,800 bytes, written below as 76 pieces of 1000 and one of 800.
  // Only the first is flagged as a control string, and a raw queue must pass it on like the rest.
  for (int i = 0; i < 300; ++i)
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  {
    PrinterJob job;
    ASSERT_EQ(job.choice().kind, PrinterChoice::Kind::CupsRaw);
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
      ASSERT_TRUE(job.Write(std::string_view(bytes).substr(at, 1000), at == 0)) << job.Error();
    ASSERT_TRUE(job.End()) << job.Error();
  }
  // End only hands the job over; the backend writes the file later, so reading it without this
  // wait could find it empty or cut short.
  ASSERT_TRUE(cups.WaitForJobs("Office", 1)) << cups.Log();
  EXPECT_EQ(cups.Jobs("Office"), 1);
  EXPECT_EQ(cups.Received("Office"), bytes);
}

TEST(PrinterPort, TextQueueGetsUtf8WithoutCarriageReturnsOrControlStrings) {
  PrivateCups cups({{"Plain"}});
  PrinterVar var("cups-text:Plain");
  {
    PrinterJob job;
    job.Write("\x1b(s12H", true);  // a control string from the printer's codes
    job.Write("\xC9\xCD\xBB Name\r\n\x0c");
    job.Write("caf\x82\r\n");
    ASSERT_TRUE(job.End()) << job.Error();
  }
  ASSERT_TRUE(cups.WaitForJobs("Plain", 1)) << cups.Log();
  // The flagged string and the carriage returns are gone, the line feeds and the form feed stay,
  // and the code page 437 bytes are now UTF-8: C9h CDh BBh became the box corner pieces and 82h
  // the accented e.
  EXPECT_EQ(cups.Received("Plain"), "\u2554\u2550\u2557 Name\n\fcaf\u00e9\n");
}

TEST(PrinterPort, NothingWrittenSubmitsNoJob) {
  PrivateCups cups({{"Office"}});
  PrinterVar var("cups:Office");
  {
    PrinterJob job;
    EXPECT_TRUE(job.End());
  }
  // Jobs counts jobs in any state, so even one still waiting to print would show here.
  EXPECT_EQ(cups.Jobs("Office"), 0);
}

TEST(PrinterPort, QueueReadyTest) {
  // Office is the default destination, which the plain "cups" case and the unset variable below
  // depend on.
  PrivateCups cups({{"Office", PrivateCups::kIdle, true},
                    {"Halted", PrivateCups::kStopped},
                    {"Closed", PrivateCups::kRejecting}});
  struct Case {
    const char* printer;
    bool ready;
    const char* detail;
  };
  for (const Case& c : {Case{"cups:Office", true, ""},
                        Case{"cups", true, ""},  // the default destination
                        Case{"cups:Halted", false, "queue Halted is stopped"},
                        Case{"cups-text:Halted", false, "queue Halted is stopped"},
                        Case{"cups:Closed", false, "queue Closed does not accept jobs"},
                        Case{"cups:Nowhere", false, "no such queue Nowhere"}}) {
    PrinterVar var(c.printer);
    const PrinterStatus s = PrinterReady();
    EXPECT_EQ(s.ready, c.ready) << c.printer;
    EXPECT_EQ(s.detail, c.detail) << c.printer;
  }
  // With no variable at all, the choice falls to the server's default queue, as a raw one.
  PrinterVar unset;
  const PrinterChoice choice = ChoosePrinter();
  EXPECT_EQ(choice.kind, PrinterChoice::Kind::CupsRaw);
  EXPECT_EQ(choice.name, "Office");
}

TEST(PrinterPort, UnsetWithoutAnyServerOrDeviceIsNoPrinter) {
  testing::TempDir dir;
  // Nothing listens on this path in a fresh directory, so a print server running on the machine
  // cannot answer instead.
  cupsSetServer((dir.path() + "/no-server.sock").c_str());
  PrinterVar unset;
  const PrinterChoice c = ChoosePrinter();
  const PrinterStatus ready = PrinterReady();
  cupsSetServer(nullptr);
  if (std::filesystem::exists("/dev/usb/lp0")) {  // a machine with a printer device
    EXPECT_EQ(c.kind, PrinterChoice::Kind::Device);
    EXPECT_EQ(c.name, "/dev/usb/lp0");
  } else {
    EXPECT_EQ(c.kind, PrinterChoice::Kind::None);
    // Whole on the one line the "Printer not ready" window has for it.
    EXPECT_EQ(c.reason, "no SKELMAR_PRINTER, CUPS or /dev/usb/lp0");
    EXPECT_EQ(ready.detail, c.reason);
    EXPECT_FALSE(PrinterJob().Write("x"));
  }
}

// Without a print server the printer check says so, rather than the socket
// error libcups keeps ("Bad file descriptor"); a job there fails.
TEST(PrinterPort, AQueueWithoutAPrintServerSaysNoneAnswers) {
  testing::TempDir dir;
  cupsSetServer((dir.path() + "/no-server.sock").c_str());
  PrinterVar var("cups:Office");
  const PrinterStatus s = PrinterReady();
  PrinterJob job;
  const bool wrote = job.Write("report\r\n") && job.End();
  // The server is reset only after the job has ended, since the job must still meet the dead
  // socket.
  cupsSetServer(nullptr);
  EXPECT_FALSE(s.ready);
  EXPECT_EQ(s.detail, "queue Office: no print server answers");
  EXPECT_FALSE(wrote);
  // Only the start is compared, because the rest of the message depends on which step failed.
  EXPECT_EQ(job.Error().rfind("queue Office: ", 0), 0u) << job.Error();
}

TEST(PrinterPort, CharacterDeviceReadyFromItsStatusBits) {
  struct Case {
    const char* device;
    const char* detail;
  };
  // /dev/null answers no printer status; a pseudo-terminal neither.
  for (const Case& c : {Case{"/dev/null", "no printer status from /dev/null"},
                        Case{"/dev/ptmx", "no printer status from /dev/ptmx"},
                        Case{"/dev/usb/lp9", "no such device /dev/usb/lp9"}}) {
    PrinterVar var(c.device);
    // A path under /dev counts as a device even when it does not exist, as with lp9.
    EXPECT_EQ(ChoosePrinter().kind, PrinterChoice::Kind::Device) << c.device;
    const PrinterStatus s = PrinterReady();
    EXPECT_FALSE(s.ready) << c.device;
    EXPECT_EQ(s.detail.rfind(c.detail, 0), 0u) << s.detail;
  }
}

TEST(PrinterPort, PlainFileIsAppendedTo) {
  testing::TempDir dir;
  const std::string path = dir.path() + "/printed.prn";
  PrinterVar var(path);
  EXPECT_EQ(ChoosePrinter().kind, PrinterChoice::Kind::File);
  EXPECT_TRUE(PrinterReady().ready);
  // Each text is a job of its own, so the second must add to the file and not start it afresh.
  for (const char* text : {"one\r\n", "two\f"}) {
    PrinterJob job;
    EXPECT_TRUE(job.Write(text));
    EXPECT_TRUE(job.End());
  }
  EXPECT_EQ(Slurp(path), "one\r\ntwo\f");

  // A plain file under /dev is a file too (one that does not exist is a device).
  if (std::filesystem::is_directory("/dev/shm")) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::string shm = "/dev/shm/skelmar-printer-" + std::to_string(::getpid());
    // The file must exist before the choice is made, or the path would be taken for a device.
    std::ofstream(shm) << "";
    PrinterVar inShm(shm);
    EXPECT_EQ(ChoosePrinter().kind, PrinterChoice::Kind::File);
    EXPECT_TRUE(PrinterReady().ready);
    std::filesystem::remove(shm);
  }

  // The directory is missing as well, so the file could not be created on first use.
  PrinterVar missing(dir.path() + "/no/such/dir/printed.prn");
  const PrinterStatus s = PrinterReady();
  EXPECT_FALSE(s.ready);
  EXPECT_NE(s.detail.find("No such file or directory"), std::string::npos);
}

// The waits a job asks for, answered by the test: no real time passes.
struct ScriptedWait {
  std::vector<std::pair<std::string, bool>> asked;  // what was found, fresh
  std::function<bool()> answer = [] { return false; };
  ScriptedWait() {
    SetPrinterWait([this](const std::string& found, bool fresh) {
      asked.emplace_back(found, fresh);
      return answer();
    });
  }
  ~ScriptedWait() { SetPrinterWait(nullptr); }
};

TEST(PrinterPort, FifoWithoutAReaderIsNotReadyAndNeverWaitedOnInOpen) {
  testing::TempDir dir;
  testing::FifoPrinter fifo(dir.path());
  PrinterVar var(fifo.path);
  EXPECT_EQ(ChoosePrinter().kind, PrinterChoice::Kind::Fifo);
  const PrinterStatus s = PrinterReady();
  EXPECT_FALSE(s.ready);
  EXPECT_EQ(s.detail, "no reader on FIFO " + fifo.path);

  // A job that meets no reader asks the wait, and fails with what it found
  // when the wait gives up.
  ScriptedWait wait;
  int waits = 0;
  wait.answer = [&] { return ++waits < 3; };
  PrinterJob job;
  EXPECT_FALSE(job.Write("report\r\n"));
  EXPECT_EQ(job.Error(), "no reader on FIFO " + fifo.path);
  ASSERT_EQ(wait.asked.size(), 3u);
  EXPECT_TRUE(wait.asked[0].second);
  EXPECT_FALSE(wait.asked[2].second);

  fifo.StartReading();
  EXPECT_TRUE(PrinterReady().ready) << PrinterReady().detail;
}

TEST(PrinterPort, ReaderThatStopsReadingIsWaitedForThenGivenUp) {
  testing::TempDir dir;
  testing::FifoPrinter fifo(dir.path());
  fifo.StartReading();
  PrinterVar var(fifo.path);
  ScriptedWait wait;
  const std::string page(3000, 'x');
  std::string taken;
  // The reader takes the first waits' worth, then stops reading.
  wait.answer = [&] {
    if (wait.asked.size() <= 2) taken += fifo.Take();
    return wait.asked.size() < 5;
  };
  PrinterJob job;
  bool wrote = true;
  for (int i = 0; i < 10 && wrote; ++i) wrote = job.Write(page);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(job.Error(), "the reader takes nothing: FIFO " + fifo.path);
  ASSERT_EQ(wait.asked.size(), 5u);
  // A new stretch of waiting after the reader took something.
  EXPECT_TRUE(wait.asked[0].second);
  EXPECT_TRUE(wait.asked[1].second);
  EXPECT_FALSE(wait.asked[3].second);
  taken += fifo.Take();
  EXPECT_GT(taken.size(), page.size());
  EXPECT_EQ(taken, std::string(taken.size(), 'x'));
  EXPECT_FALSE(job.End());
  // A new job on the same FIFO starts afresh.
  wait.answer = [] { return true; };
  PrinterJob next;
  EXPECT_TRUE(next.Write("y"));
  EXPECT_TRUE(next.End());
  EXPECT_EQ(fifo.Take(), "y");
}

}  // namespace
}  // namespace skelmar::host
