// The Scanner entry of the Utilities menu against the simulated scanner: its
// pull-down, a read into the list, the Compare report, a write with its
// question, and Esc during a write.
#include "scanner_menu/scanner_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pictures.h"
#include "platform/host/clock.h"
#include "platform/screen/keyboard.h"
#include "reports/report_fixture.h"
#include "scanner/fake_sys.h"
#include "scanner/sim_scanner.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

// Channel 1 (bank 1), 52 (bank 2, channel 2) and 500 (bank 10, channel 50),
// with a CTCSS tone, a lockout and a DCS code.
const std::vector<std::string> kChannels = {
    "1,Fire,01545500,FM,76,2,0,0",
    "52,Tower,01191000,AM,0,2,1,0",
    "500,Sheriff,01557300,NFM,150,2,0,0",
};

std::string Padded(std::string s, std::size_t width) {
  s.resize(std::max(s.size(), width), ' ');
  return s;
}

class ScannerMenu : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    ResetScannerMenu();
    TodayDate = host::DayNumber(2026, 12, 24);
    clock.SetToday(host::DayNumber(2026, 12, 24));
  }
  void TearDown() override {
    ::unsetenv("SKELMAR_SCANNER_PORT");
    ::unsetenv("SKELMAR_SYS_ROOT");
    ResetScannerMenu();
    UtilitiesFixture::TearDown();
  }
  // The simulator started, and the port prompt filled with its port.
  SimScanner& Start(const std::vector<std::string>& channels,
                    const std::vector<std::string>& args = {}) {
    sim_.emplace(dir_.path(), channels, args);
    ::setenv("SKELMAR_SCANNER_PORT", sim_->port().c_str(), 1);
    return *sim_;
  }
  static void Put(const char* name, std::int64_t freq, int bank, int channel) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.FREQ.setUnits(freq);
    SCA.BANK = static_cast<std::uint8_t>(bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(channel);
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  static int Entries() { return static_cast<int>(SCANDATA.Records()); }
  // The commands that wrote or deleted a channel.
  static std::vector<std::string> Changes(const SimScanner& sim) {
    std::vector<std::string> out;
    for (const std::string& c : sim.commands()) {
      const bool write = c.rfind("CIN,", 0) == 0 && std::count(c.begin(), c.end(), ',') > 1;
      if (write || c.rfind("DCH,", 0) == 0) out.push_back(c);
    }
    return out;
  }
  static std::vector<std::string> Backups() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind("scanner-backup-", 0) == 0)
        out.push_back(e.path().filename().string());
    return out;
  }
  std::optional<SimScanner> sim_;
};

TEST_F(ScannerMenu, TheUtilitiesEntryOpensThePullDownBelowIt) {
  MenuRow = 2;
  MenuCol = 32;
  backend.key('n');
  EXPECT_FALSE(Run([] { RunUtilMenu({nullptr, nullptr, RunScannerMenu}); }));
  // The Utilities menu has closed; the pull-down stands one row below and
  // one column right of its "Scanner" entry (row 9, column 33).
  EXPECT_TRUE(ScreenShows(shown(), {10, 34, 6, 25}, R"(
      |┌──────────────────────┐ |
      |│ Read from scanner    │ |
      |│ Write to scanner     │ |
      |│ Compare with scanner │ |
      |└──────────────────────┘ |
      |                         |
  )"));
  EXPECT_EQ(UtilMenuRemembered(), 7);
}

TEST_F(ScannerMenu, ReadAddsTheChannelsToTheListAndSkipsThoseItHolds) {
  SimScanner& sim = Start(kChannels);
  backend.key(k::Enter).pause(1).key(k::Enter);  // the port; the note
  ASSERT_TRUE(Run(ReadFromScanner));
  EXPECT_EQ(Entries(), 3);
  EXPECT_EQ(sim.state(), "IDLE");
  SCA.BANK = 2;
  SCA.CHANNEL = 2;
  SCANDATA.Get(ScandataRecord::BY_BANK);
  ASSERT_EQ(files::ErrorCode(), 0);
  EXPECT_EQ(SCA.NAME.str(), "Tower");

  // Again: the same three are duplicates, and the note says so.
  backend.key(k::Enter).pause(1);
  EXPECT_FALSE(Run(ReadFromScanner));
  EXPECT_TRUE(OnScreen("Read 3 channels from the BC125AT on " + sim.port() + "."));
  EXPECT_TRUE(OnScreen("0 entries added to the list; 3 duplicates skipped."));
  EXPECT_EQ(Entries(), 3);
}

TEST_F(ScannerMenu, AReadThatFailsStoresNothingAndSaysWhy) {
  SimScanner& sim = Start(kChannels, {"--fault", "garble", "--at", "52"});
  backend.key(k::Enter).pause(1);
  EXPECT_FALSE(Run(ReadFromScanner));
  EXPECT_TRUE(OnScreen("The read of the BC125AT on " + sim.port() + " failed:"));
  EXPECT_TRUE(OnScreen("channel 52: an answer that is no channel"));
  EXPECT_TRUE(OnScreen("Nothing was stored."));
  EXPECT_EQ(Entries(), 0);
  EXPECT_EQ(sim.state(), "IDLE");
}

TEST_F(ScannerMenu, ThePortPromptOffersTheScannerFoundByUsb) {
  FakeSys sys(dir_.path() + "/sys");
  sys.Usb("ttyACM0", FakeSys::Acm, "1-1", "1965", "0017", "BC125AT");
  ::setenv("SKELMAR_SYS_ROOT", sys.root().c_str(), 1);
  EXPECT_FALSE(Run(ReadFromScanner));  // the prompt waits
  EXPECT_TRUE(ScreenShows(shown(), {8, 15, 12, 51}, R"(
      |█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█ |
      |█                                                █ |
      |█              Port of the Scanner               █ |
      |█                                                █ |
      |█    /dev/ttyACM0                                █ |
      |█    Found by USB: BC125AT.                      █ |
      |█                                                █ |
      |█         Help          Ok         Cancel        █ |
      |█                                                █ |
      |█                                                █ |
      |█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█ |
      |                                                   |
  )"));
}

TEST_F(ScannerMenu, APortNamedByALinkTooLongForThePromptIsTheDeviceItLeadsTo) {
  SimScanner& sim = Start(kChannels);
  const std::string link = dir_.path() + "/usb-Uniden_America_Corp._BC125AT_Scanner-if00";
  std::filesystem::create_symlink(sim.port(), link);
  ::setenv("SKELMAR_SCANNER_PORT", link.c_str(), 1);
  backend.key(k::Enter).pause(1).key(k::Enter);
  ASSERT_TRUE(Run(ReadFromScanner));
  EXPECT_EQ(Entries(), 3);
}

TEST_F(ScannerMenu, CompareReportsTheChannelsThatDiffer) {
  Start(kChannels);
  Put("Fire", 1545500, 1, 1);     // differs: the scanner has the tone, FM
  Put("Ham", 1465200, 1, 2);      // the scanner has nothing there
  Put("Beacon", 600000, 3, 1);    // outside the bands: left out
  // Tower (channel 52) and Sheriff (500): the list leaves them empty.
  backend.key(k::Enter).keys("f").keys("compare.txt").key(k::Enter);
  ASSERT_TRUE(Run(CompareWithScanner));
  EXPECT_TRUE(PageIs(ReadFile("compare.txt"), R"(
      |                           The Scanner and the List|
      |␍                                    12/24/26|
      |␍BC125AT on )" + Padded(sim_->port(), 67) + R"(|
      ||
      |␍Bank Chan  Side     Name              Frequency  Mode Tone     Delay Flags|
      |␍════════════════════════════════════════════════════════════════════════════════␍|
      |␍   1    1  List     Fire               154.5500  AUTO              2         ␍|
      |␍           Scanner  Fire               154.5500  FM   100.0        2         ␍|
      |␍␍|
      |␍   1    2  List     Ham                146.5200  AUTO              2         ␍|
      |␍           Scanner  (empty)                                                  ␍|
      |␍␍|
      |␍   2    2  List     (empty)                                                  ␍|
      |␍           Scanner  Tower              119.1000  AM                2 L/O     ␍|
      |␍␍|
      |␍  10   50  List     (empty)                                                  ␍|
      |␍           Scanner  Sheriff            155.7300  NFM  D132         2         ␍|
      |␍␍|
      |␍Entries the scanner cannot hold:␍|
      |␍  Beacon: the frequency is outside the scanner's bands                        ␍|
      |␍␍|
      |␍4 channels differ, 0 the same.                                                ␍|
      |␍␍␍|
      || x35   // 51 body lines
      |␍Page   1␍|
      ||
      |␍␌␍|
  )"));
}

TEST_F(ScannerMenu, WriteAsksFirstAndNoWritesNothing) {
  SimScanner& sim = Start(kChannels);
  Put("Fire", 1545500, 1, 1);
  Put("Ham", 1465200, 1, 2);
  backend.key(k::Enter).pause(1).key('n');
  ASSERT_TRUE(Run(WriteToScanner));
  EXPECT_TRUE(Changes(sim).empty());
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(sim.state(), "IDLE");
  // The question, as it stood when "n" was typed.
  EXPECT_TRUE(ScreenShows(shown(), {8, 12, 11, 57}, R"(
      |█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█|
      |█                                                       █|
      |█   Programming the list's banks 1 to 10 into the       █|
      |█   BC125AT on )" + Padded(sim.port() + ":", 41) + R"(█|
      |█   2 channels to write, 2 to delete (the list leaves   █|
      |█   them empty), 0 unchanged.                           █|
      |█   Write to the scanner?                               █|
      |█                                                       █|
      |█                  Yes             No                   █|
      |█                                                       █|
      |█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█|
  )"));
}

TEST_F(ScannerMenu, YesBacksTheScannerUpThenWritesDeletesAndReadsBack) {
  SimScanner& sim = Start(kChannels);
  Put("Fire", 1545500, 1, 1);
  Put("Ham", 1465200, 1, 2);
  backend.key(k::Enter).pause(1).key('y').pause(1);
  EXPECT_FALSE(Run(WriteToScanner));  // the note waits
  EXPECT_EQ(Changes(sim), (std::vector<std::string>{
                              "CIN,1,Fire,01545500,AUTO,0,2,0,0",
                              "CIN,2,Ham,01465200,AUTO,0,2,0,0",
                              "DCH,52",
                              "DCH,500",
                          }));
  EXPECT_EQ(sim.state(), "IDLE");
  ASSERT_EQ(Backups().size(), 1u);
  const std::string backup = ReadFile(Backups()[0]);
  EXPECT_NE(backup.find("Tower"), std::string::npos);
  EXPECT_NE(backup.find("Sheriff"), std::string::npos);
  EXPECT_TRUE(OnScreen("2 written, 2 deleted, 0 unchanged."));
  EXPECT_TRUE(OnScreen("All read back as written."));
}

TEST_F(ScannerMenu, EscDuringAWriteStopsBetweenChannelsAndLeavesProgrammingMode) {
  SimScanner& sim = Start({});
  for (int ch = 1; ch <= 5; ++ch) Put(("Ch " + std::to_string(ch)).c_str(), 1465200 + ch * 100, 1, ch);
  // Esc typed while the write is at its third channel.
  screen::VirtualScreen during;
  SetScannerStepWatch([&during](int step, int total) {
    if (total == 10 && step == 2) during = screen::Vs();
    if (total == 10 && step == 3) screen::StuffKey(k::Esc);
  });
  backend.key(k::Enter).pause(1).key('y').pause(1);
  EXPECT_FALSE(Run(WriteToScanner));
  EXPECT_EQ(Changes(sim).size(), 2u);
  EXPECT_EQ(sim.commands().back(), "EPG");
  EXPECT_EQ(sim.state(), "IDLE");
  EXPECT_TRUE(OnScreen("The write stopped at channel 3."));
  // The reports' progress window, with the write's texts (the counters as
  // the first step left them).
  EXPECT_TRUE(ScreenShows(during, {9, 19, 10, 44}, R"(
      |█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█|
      |█              Scanner Writing             █|
      |█                                          █|
      |█         Step:   1         of:  10        █|
      |█                                          █|
      |█     Stop Report          Pause Report    █|
      |█                                          █|
      |█       Esc To Stop, Other Keys Pause      █|
      |█                                          █|
      |█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█|
  )"));
  EXPECT_TRUE(OnScreen("2 written, 0 deleted, 0 unchanged."));
}

// A signal that ends the program arrives as the end of its input (the back
// end's Terminate, thrown from the look at the terminal between channels):
// the run unwinds, and the scanner leaves programming mode on the way.
TEST_F(ScannerMenu, AnEndingSignalDuringAWriteStillTakesTheScannerOutOfProgrammingMode) {
  SimScanner& sim = Start({});
  for (int ch = 1; ch <= 5; ++ch) Put(("Ch " + std::to_string(ch)).c_str(), 1465200 + ch * 100, 1, ch);
  SetScannerStepWatch([](int step, int total) {
    if (total == 10 && step == 2) throw screen::ProgramTerminated(15);
  });
  backend.key(k::Enter).pause(1).key('y');
  EXPECT_THROW(WriteToScanner(), screen::ProgramTerminated);
  EXPECT_EQ(Changes(sim).size(), 1u);
  EXPECT_EQ(sim.commands().back(), "EPG");
  EXPECT_EQ(sim.state(), "IDLE");
}

}  // namespace
}  // namespace skelmar::testing
