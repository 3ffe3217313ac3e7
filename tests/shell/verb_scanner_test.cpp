// skelmar scanner read against the simulated scanner.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scanner/fake_sys.h"
#include "scanner/sim_scanner.h"
#include "shell/run_binary.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

// A few channels in several banks, with a tone of each kind.
const std::vector<std::string> kChannels = {
    "1,Fire Dispatch,01545500,FM,76,2,0,0",   "52,Air Tower,01191000,AM,0,-5,1,0",
    "120,Sheriff,04605000,NFM,150,0,0,1",     "499,Weather,01625500,AUTO,127,2,0,0",
    "500,Marine 16,01568000,FM,240,5,0,0",
};
const char* const kCsv =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n"
    "Fire Dispatch,,154.5500,,,,,,1,1,,,{Mode=FM; Tone=TSQL; cToneFreq=100.0}\n"
    "Air Tower,,119.1000,,,,,,2,2,,,{Mode=AM; Delay=-5; Skip=S}\n"
    "Sheriff,,460.5000,,,,,,3,20,,,{Mode=NFM; Tone=DTCS; DtcsCode=132; Delay=0; Skip=P}\n"
    "Weather,,162.5500,,,,,,10,49,,,{Squelch=search}\n"
    "Marine 16,,156.8000,,,,,,10,50,,,{Mode=FM; Squelch=no tone; Delay=5}\n";

// No test looks for the scanners of the machine it runs on: the port is
// named, or found in a /sys tree of the test's own.
class ScannerVerb : public ::testing::Test {
 protected:
  ScannerVerb() : sys_(dir_.path() + "/sys") {
    ::setenv("SKELMAR_SYS_ROOT", sys_.root().c_str(), 1);
  }
  ~ScannerVerb() override { ::unsetenv("SKELMAR_SYS_ROOT"); }
  std::string Here() const { return dir_.path(); }
  TempDir dir_;
  FakeSys sys_;
};

TEST_F(ScannerVerb, ReadsEveryChannelIntoNativeCsvAndLeavesProgrammingMode) {
  SimScanner sim(Here(), kChannels);
  RunResult r = RunSkelmar(Here(), {"scanner", "read", "--port", sim.port()});
  EXPECT_EQ(r.status, 0) << r.err;
  std::erase(r.out, '\r');  // the CSV's lines end in CR LF
  EXPECT_EQ(r.out, kCsv);
  EXPECT_EQ(r.err, "");  // no progress line off a terminal
  EXPECT_EQ(sim.state(), "IDLE");

  // The port from the environment; the CSV into a file.
  ::setenv("SKELMAR_SCANNER_PORT", sim.port().c_str(), 1);
  r = RunSkelmar(Here(), {"scanner", "read", "-o", "channels.csv"});
  ::unsetenv("SKELMAR_SCANNER_PORT");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  std::string file = Slurp(Here() + "/channels.csv");
  std::erase(file, '\r');
  EXPECT_EQ(file, kCsv);
}

TEST_F(ScannerVerb, ImportStoresTheChannelsInTheListAndSkipsThemTheSecondTime) {
  SimScanner sim(Here(), kChannels);
  RunResult r = RunSkelmar(Here(), {"scanner", "read", "--port", sim.port(), "--import"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, sim.port() + ": 5 entries added\n");
  r = RunSkelmar(Here(), {"scanner", "read", "--port", sim.port(), "--import"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, sim.port() + ": 0 entries added; 5 duplicates skipped\n");
  r = RunSkelmar(Here(), {"export", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Sheriff,,460.5000,,,,,,3,20,,,{Mode=NFM; Tone=DTCS; DtcsCode=132;"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(sim.state(), "IDLE");
}

TEST_F(ScannerVerb, AFaultyScannerEndsTheReadWithAClearMessageAndNothingWritten) {
  struct Case {
    std::vector<std::string> fault;
    const char* said;
    const char* state;  // as the scanner is left
  };
  const Case cases[] = {
      {{"--fault", "drop", "--at", "52"}, "no answer to CIN,52 within a second", "IDLE"},
      {{"--fault", "slow", "--at", "120", "--ms", "1300"}, "no answer to CIN,120 within a second",
       "IDLE"},
      {{"--fault", "garble", "--at", "3"}, "channel 3: an answer that is no channel", "IDLE"},
      {{"--fault", "vanish", "--at", "3"}, "the device went away", "PRG"},
      {{"--fault", "refuse"}, "the scanner refused programming mode", "IDLE"},
      // Past the second that each of the two baud rates is given.
      {{"--fault", "slow", "--at", "0", "--ms", "2500"}, "no answer to MDL within a second",
       "IDLE"},
  };
  for (const Case& c : cases) {
    SimScanner sim(Here(), kChannels, c.fault);
    const std::string what = c.fault[1];
    RunResult r = RunSkelmar(Here(), {"scanner", "read", "--port", sim.port(), "-o", "out.csv"});
    EXPECT_EQ(r.status, 1) << what;
    EXPECT_NE(r.err.find("skelmar: " + sim.port() + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // one line
    EXPECT_FALSE(std::filesystem::exists(Here() + "/out.csv")) << what;
    EXPECT_EQ(sim.state(), c.state) << what;
  }
}

// On a terminal, standard error shows the channel being read, and the line is
// cleared at the end; the CSV is the same.
TEST_F(ScannerVerb, ATerminalSeesTheProgress) {
  SimScanner sim(Here(), kChannels);
  int master = -1, slave = -1;
  termios raw{};
  ::cfmakeraw(&raw);
  ASSERT_EQ(::openpty(&master, &slave, nullptr, &raw, nullptr), 0);
  const std::string outPath = Here() + "/.out";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(slave, 2);
    ::close(master);
    std::string program = SKELMAR_BINARY, verb = "scanner", read = "read", port = "--port",
                device = sim.port();
    char* argv[] = {program.data(), verb.data(), read.data(), port.data(), device.data(), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ::close(slave);
  std::string err;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    err.append(buf, static_cast<std::size_t>(n));
  }
  ::close(master);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(err.rfind("\rchannel 1 of 500\033[K", 0), 0u) << err;
  EXPECT_EQ(err.substr(err.size() - 4), "\r\033[K") << err;
  std::string out = Slurp(outPath);
  std::erase(out, '\r');
  EXPECT_EQ(out, kCsv);
}

// A signal during the read waits for the channel at hand, the scanner is taken
// out of programming mode, and the signal then ends the program.
TEST_F(ScannerVerb, ASignalStopsTheReadWithTheScannerOutOfProgrammingMode) {
  SimScanner sim(Here(), kChannels, {"--fault", "slow", "--at", "2", "--ms", "200"});
  const std::string errPath = Here() + "/.err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    std::string program = SKELMAR_BINARY, verb = "scanner", read = "read", port = "--port",
                device = sim.port();
    char* argv[] = {program.data(), verb.data(), read.data(), port.data(), device.data(), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  while (sim.state() != "PRG") ::sched_yield();
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(sim.state(), "IDLE");
  EXPECT_NE(Slurp(errPath).find("stopped by a signal at channel"), std::string::npos)
      << Slurp(errPath);
}

// A dry run of a write says what would change in the chosen banks and
// which entries cannot go on the scanner; the scanner is only read.
TEST_F(ScannerVerb, AWriteDryRunSaysWhatWouldChangeAndWritesNothing) {
  {
    std::ofstream csv(Here() + "/list.csv");
    csv << "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n"
           "Fire Dispatch,,154.5500,,,,,,1,1,,,{Mode=FM; Tone=TSQL; cToneFreq=100.0}\n"
           "Air Tower North,,119.1000,,,,,,2,2,,,{Mode=AM; Delay=-5; Skip=S}\n"
           "Seventeen letters,,460.5000,,,,,,3,21,,,\n"
           "Gap,,200.0000,,,,,,3,22,,,\n"
           "Bank eleven,,154.1000,,,,,,11,1,,,\n"
           "Unplaced,,154.2000,,,,,,,,,,\n";
  }
  ASSERT_EQ(RunSkelmar(Here(), {"import", "list.csv"}).status, 0);
  SimScanner sim(Here(), kChannels);
  RunResult r =
      RunSkelmar(Here(), {"scanner", "write", "--dry-run", "--banks", "1-3", "--port", sim.port()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "write channel 52 (bank 2, channel 2): Air Tower North 119.1000\n"
            "write channel 121 (bank 3, channel 21): Seventeen letter 460.5000\n"
            "delete channel 120 (bank 3, channel 20): Sheriff 460.5000 (the list leaves it empty)\n" +
                sim.port() + ": dry run: 2 to write, 1 to delete, 1 unchanged; nothing was written\n");
  EXPECT_NE(r.err.find("Gap: the frequency is outside the scanner's bands; left out"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Bank eleven: bank 11 channel 1 is not on the scanner"), std::string::npos)
      << r.err;
  EXPECT_EQ(sim.state(), "IDLE");
  EXPECT_TRUE(sim.changes().empty());  // nothing written
  EXPECT_EQ(sim.commands().back(), "EPG");
  EXPECT_EQ(RunSkelmar(Here(), {"scanner", "write", "--dry-run", "--backup", "b.csv", "--port",
                                sim.port()})
                .status,
            2);
}

// The list the writes below program: one entry the scanner already holds,
// one it holds otherwise, one with a name past 16 characters, and two it
// cannot hold.
const char* const kList =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n"
    "Fire Dispatch,,154.5500,,,,,,1,1,,,{Mode=FM; Tone=TSQL; cToneFreq=100.0}\n"
    "Air Tower North,,119.1000,,,,,,2,2,,,{Mode=AM; Delay=-5; Skip=S}\n"
    "Seventeen letters,,460.5000,,,,,,3,21,,,\n"
    "Gap,,200.0000,,,,,,3,22,,,\n"
    "Bank eleven,,154.1000,,,,,,11,1,,,\n";

class ScannerWrite : public ScannerVerb {
 protected:
  ScannerWrite() {
    std::ofstream(Here() + "/list.csv") << kList;
    EXPECT_EQ(RunSkelmar(Here(), {"import", "list.csv"}).status, 0);
  }
};

TEST_F(ScannerWrite, AnEmptyScannerGetsTheListAndAnEmptyBackup) {
  SimScanner sim(Here(), {});
  RunResult r = RunSkelmar(Here(), {"scanner", "write", "--port", sim.port()});
  EXPECT_EQ(r.status, 1) << r.err;  // two entries left out
  EXPECT_EQ(r.err,
            "skelmar: Bank eleven: bank 11 channel 1 is not on the scanner (banks 1 to 10, "
            "channels 1 to 50); left out\n"
            "skelmar: Gap: the frequency is outside the scanner's bands; left out\n");
  std::string backup;
  for (const auto& f : std::filesystem::directory_iterator(Here()))
    if (f.path().filename().string().rfind("scanner-backup-", 0) == 0)
      backup = f.path().filename().string();
  ASSERT_EQ(backup.size(), std::string("scanner-backup-20270102-193438.csv").size()) << backup;
  EXPECT_EQ(r.out,
            "write channel 1 (bank 1, channel 1): Fire Dispatch 154.5500\n"
            "write channel 52 (bank 2, channel 2): Air Tower North 119.1000\n"
            "write channel 121 (bank 3, channel 21): Seventeen letter 460.5000\n" +
                sim.port() +
                ": 3 written, 0 deleted, 0 unchanged; all read back as written; what it held is "
                "in " +
                backup + "\n");
  std::string held = Slurp(Here() + "/" + backup);
  std::erase(held, '\r');
  EXPECT_EQ(held, std::string(kCsv).substr(0, std::string(kCsv).find('\n') + 1));
  EXPECT_EQ(sim.state(), "IDLE");
  r = RunSkelmar(Here(), {"scanner", "read", "--port", sim.port()});
  std::erase(r.out, '\r');
  EXPECT_EQ(r.out,
            "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n"
            "Fire Dispatch,,154.5500,,,,,,1,1,,,{Mode=FM; Tone=TSQL; cToneFreq=100.0}\n"
            "Air Tower North,,119.1000,,,,,,2,2,,,{Mode=AM; Delay=-5; Skip=S}\n"
            "Seventeen letter,,460.5000,,,,,,3,21,,,\n");
}

// Only what differs is written, the channels of the chosen banks that the
// list leaves empty are deleted, and every one is read back; a second write
// finds nothing to change.
TEST_F(ScannerWrite, AScannerHoldingOtherChannelsGetsOnlyTheDifferencesInTheChosenBanks) {
  SimScanner sim(Here(), kChannels);
  RunResult r = RunSkelmar(Here(), {"scanner", "write", "--banks", "1-3", "--backup", "held.csv",
                                    "--port", sim.port()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "write channel 52 (bank 2, channel 2): Air Tower North 119.1000\n"
            "write channel 121 (bank 3, channel 21): Seventeen letter 460.5000\n"
            "delete channel 120 (bank 3, channel 20): Sheriff 460.5000 (the list leaves it empty)\n" +
                sim.port() +
                ": 2 written, 1 deleted, 1 unchanged; all read back as written; what it held is "
                "in held.csv\n");
  std::string held = Slurp(Here() + "/held.csv");
  std::erase(held, '\r');
  EXPECT_EQ(held, kCsv);
  const std::vector<std::string> changes = {"CIN,52,Air Tower North,01191000,AM,0,-5,1,0",
                                            "CIN,121,Seventeen letter,04605000,AUTO,0,2,0,0",
                                            "DCH,120"};
  EXPECT_EQ(sim.changes(), changes);
  std::vector<std::string> log = sim.commands();
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"CIN,52", "CIN,121", "CIN,120", "EPG"}));  // read back
  EXPECT_EQ(sim.state(), "IDLE");

  r = RunSkelmar(Here(), {"scanner", "write", "--banks", "1-3", "--backup", "again.csv", "--port",
                          sim.port()});
  EXPECT_EQ(r.out, sim.port() +
                       ": 0 written, 0 deleted, 3 unchanged; all read back as written; what it "
                       "held is in again.csv\n");
  EXPECT_EQ(sim.changes(), changes);  // nothing more
}

// The backup comes first: when it cannot be written, nor is the scanner.
TEST_F(ScannerWrite, ABackupThatCannotBeWrittenStopsTheWriteBeforeItBegins) {
  SimScanner sim(Here(), kChannels);
  std::ofstream(Here() + "/there.csv") << "mine\n";
  struct Case {
    const char* backup;
    const char* said;
  };
  const Case cases[] = {
      {"there.csv", "skelmar: there.csv: a file of that name is there already; nothing was written\n"},
      {"none/b.csv", "skelmar: none/b.csv: the backup could not be written: No such file or "
                     "directory; nothing was written to the scanner\n"},
  };
  for (const Case& c : cases) {
    RunResult r = RunSkelmar(Here(), {"scanner", "write", "--backup", c.backup, "--port", sim.port()});
    EXPECT_EQ(r.status, 1) << c.backup;
    EXPECT_EQ(r.err.substr(r.err.size() - std::string(c.said).size()), c.said) << r.err;
    EXPECT_TRUE(sim.changes().empty()) << c.backup;
    EXPECT_EQ(sim.state(), "IDLE");
  }
  EXPECT_EQ(Slurp(Here() + "/there.csv"), "mine\n");
}

// A scanner that fails during the write: one clear line, what was done and
// not read back, the backup kept; the scanner out of programming mode where
// it still answers. (All the faults, with a short answer timeout, are in the
// scanner's own tests.)
TEST_F(ScannerWrite, AFaultDuringTheWriteEndsItWithAClearMessage) {
  struct Case {
    const char* fault;
    const char* at;
    const char* said;
    const char* written;
    const char* state;
  };
  const Case cases[] = {
      {"garble", "52", "CIN,52: an answer that cannot be read: \"CIN,52,", "0 channels", "IDLE"},
      {"vanish", "121", "CIN,121 (the write): the device went away", "1 channel", "PRG"},
      {"drop", "120", "no answer to DCH,120 within a second", "2 channels", "IDLE"},
  };
  for (const Case& c : cases) {
    SimScanner sim(Here(), kChannels, {"--fault", c.fault, "--at", c.at, "--on", "write"});
    std::filesystem::remove(Here() + "/held.csv");
    RunResult r = RunSkelmar(Here(), {"scanner", "write", "--banks", "1-3", "--backup", "held.csv",
                                      "--port", sim.port()});
    EXPECT_EQ(r.status, 1) << c.fault;
    EXPECT_NE(r.err.find("skelmar: " + sim.port() + ": " + c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(std::string("; ") + c.written +
                         " written, 0 deleted, not read back; what it held is in held.csv\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find(sim.port()), r.err.rfind("skelmar: ") + 9) << r.err;  // one line
    EXPECT_EQ(r.out.find(sim.port()), std::string::npos) << r.out;  // no summary
    std::string held = Slurp(Here() + "/held.csv");
    std::erase(held, '\r');
    EXPECT_EQ(held, kCsv) << c.fault;
    EXPECT_EQ(sim.state(), c.state) << c.fault;
  }
}

// A channel the scanner does not keep as written is named, and the rest goes on.
TEST_F(ScannerWrite, AChannelThatDoesNotReadBackAsWrittenIsNamed) {
  SimScanner sim(Here(), kChannels, {"--fault", "forget", "--at", "121", "--on", "write"});
  RunResult r = RunSkelmar(Here(), {"scanner", "write", "--banks", "1-3", "--backup", "held.csv",
                                    "--port", sim.port()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("skelmar: channel 121 (bank 3, channel 21) did not verify: it reads back "
                       "empty\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.out.find(sim.port() + ": 2 written, 1 deleted, 1 unchanged; 1 did not verify; what "
                                    "it held is in held.csv\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(sim.state(), "IDLE");
}

// A signal during the write waits for the channel at hand; the scanner is
// taken out of programming mode, and the signal then ends the program.
TEST_F(ScannerWrite, ASignalStopsTheWriteWithTheScannerOutOfProgrammingMode) {
  SimScanner sim(Here(), kChannels, {"--fault", "slow", "--at", "52", "--ms", "600", "--on", "write"});
  const std::string errPath = Here() + "/.err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(Here().c_str()) != 0) ::_exit(127);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    std::string program = SKELMAR_BINARY, verb = "scanner", write = "write", port = "--port",
                device = sim.port(), backup = "--backup", file = "held.csv";
    char* argv[] = {program.data(), verb.data(), write.data(), port.data(), device.data(),
                    backup.data(), file.data(), nullptr};
    ::execv(program.c_str(), argv);
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  while (sim.changes().empty()) ::sched_yield();
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(sim.state(), "IDLE");
  EXPECT_NE(Slurp(errPath).find("stopped by a signal at channel 121; 1 channel written, 0 "
                                "deleted, not read back; what it held is in held.csv"),
            std::string::npos)
      << Slurp(errPath);
}

TEST_F(ScannerVerb, BadUsageExitsWith2) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"scanner"},
           {"scanner", "erase", "--port", "/dev/null"},
           {"scanner", "read", "--port", "/dev/null", "-o", "x.csv", "--import"},
       }) {
    ::unsetenv("SKELMAR_SCANNER_PORT");
    RunResult r = RunSkelmar(Here(), args);
    EXPECT_EQ(r.status, 2) << args.size() << r.err;
  }
  RunResult r = RunSkelmar(Here(), {"scanner", "read", "--port", Here() + "/none"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No such file"), std::string::npos) << r.err;
}

TEST_F(ScannerVerb, WithoutAPortNamedTheOneScannerAttachedIsUsed) {
  sys_.Plain("ttyS0");
  sys_.Usb("ttyUSB0", FakeSys::UsbSerial, "1-2", "0403", "6001", "FT232R USB UART");
  RunResult r = RunSkelmar(Here(), {"scanner", "read"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "skelmar: no scanner found: connect it, or name its port with --port\n");

  // The one found is opened (a device this machine lacks).
  sys_.Usb("ttyACM97", FakeSys::Acm, "1-1", "1965", "0017", "BC125AT");
  r = RunSkelmar(Here(), {"scanner", "read"});
  EXPECT_EQ(r.status, 1);
  const std::string opened =
      "skelmar: using the scanner on /dev/ttyACM97 (BC125AT)\nskelmar: /dev/ttyACM97: ";
  EXPECT_EQ(r.err.substr(0, opened.size()), opened) << r.err;

  sys_.Usb("ttyUSB1", FakeSys::UsbSerial, "1-3", "10c4", "ea60", "");
  r = RunSkelmar(Here(), {"scanner", "read"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "skelmar: a scanner on /dev/ttyACM97 (BC125AT)\n"
            "skelmar: a scanner on /dev/ttyUSB1\n"
            "skelmar: scanner: 2 scanners found: name one with --port (try skelmar scanner --help)\n");

  // A port named passes the search by.
  SimScanner sim(Here(), kChannels);
  ::setenv("SKELMAR_SCANNER_PORT", sim.port().c_str(), 1);
  r = RunSkelmar(Here(), {"scanner", "read"});
  ::unsetenv("SKELMAR_SCANNER_PORT");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace skelmar::testing
