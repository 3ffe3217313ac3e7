#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/sink.h"
#include "platform/host/serial_port.h"
#include "scanner/sim_scanner.h"
#include "test_dir.h"

namespace skelmar::scanner {
namespace {

using skelmar::testing::SimScanner;
using skelmar::testing::TempDir;

TEST(ScannerChannel, AnswersReadAsTheScannerMeansThem) {
  struct Case {
    const char* answer;
    const char* name;
    std::int64_t units;
    const char* mod;
    int tone, delay;
    bool lockout, priority;
  };
  const Case cases[] = {
      {"CIN,7,Fire Dispatch,01545500,FM,76,2,0,0", "Fire Dispatch", 1545500, "FM", 76, 2, 0, 0},
      {"CIN,7,Tower   ,01191000,AM,0,-10,1,1", "Tower", 1191000, "AM", 0, -10, 1, 1},
      {"CIN,7,,00000000,AUTO,0,2,0,0", "", 0, "AUTO", 0, 2, 0, 0},
      {"CIN,7,SR30C,04605000,,,5,0,0", "SR30C", 4605000, "AUTO", 0, 5, 0, 0},
      {"CIN,7,Search,01625500,NFM,127,0,0,0", "Search", 1625500, "NFM", 127, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Channel ch;
    std::string why;
    ASSERT_TRUE(ParseChannel(c.answer, 7, &ch, &why)) << c.answer << ": " << why;
    EXPECT_EQ(ch.name, c.name);
    EXPECT_EQ(ch.units, c.units);
    EXPECT_EQ(ch.modulation, c.mod);
    EXPECT_EQ(ch.tone, c.tone);
    EXPECT_EQ(ch.delay, c.delay);
    EXPECT_EQ(ch.lockout, c.lockout);
    EXPECT_EQ(ch.priority, c.priority);
  }
  for (const char* bad : {
           "CIN,8,Fire,01545500,FM,76,2,0,0",          // another channel
           "CIN,7,Fire,01545500,FM,76,2,0",            // a field short
           "CIN,7,Fire,01545500,WFM,76,2,0,0",         // no such modulation
           "CIN,7,Fire,01545500,FM,114,2,0,0",         // between CTCSS and the search code
           "CIN,7,Fire,01545500,FM,232,2,0,0",         // past the DCS codes
           "CIN,7,Fire,01545500,FM,0,7,0,0",           // no such delay
           "CIN,7,Fire,01545500,FM,0,2,2,0",           // lockout is 0 or 1
           "CIN,7,Seventeen letters,01545500,FM,0,2,0,0",
           "CIN,7,Fire,154.5500,FM,0,2,0,0",
           "CIN,7,Fi\x01re,01545500,FM,0,2,0,0",
           "MDL,BC125AT",
       }) {
    Channel ch;
    std::string why;
    EXPECT_FALSE(ParseChannel(bad, 7, &ch, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

TEST(ScannerChannel, BecomesAnEntryInItsBankWithItsSettings) {
  struct Case {
    int index, tone, delay;
    const char* mod;
    int bank, channel;
    const char* remarks;
  };
  const Case cases[] = {
      {1, 76, 2, "FM", 1, 1, "{Mode=FM; Tone=TSQL; cToneFreq=100.0}"},
      {50, 64, 2, "AUTO", 1, 50, "{Tone=TSQL; cToneFreq=67.0}"},
      {51, 113, 2, "AUTO", 2, 1, "{Tone=TSQL; cToneFreq=254.1}"},
      {120, 128, 0, "NFM", 3, 20, "{Mode=NFM; Tone=DTCS; DtcsCode=023; Delay=0}"},
      {451, 231, -5, "AM", 10, 1, "{Mode=AM; Tone=DTCS; DtcsCode=754; Delay=-5}"},
      {499, 127, 2, "AUTO", 10, 49, "{Squelch=search}"},
      {500, 240, 2, "AUTO", 10, 50, "{Squelch=no tone}"},
  };
  for (const Case& c : cases) {
    Channel ch;
    ch.index = c.index;
    ch.name = "Name";
    ch.units = 1545500;
    ch.modulation = c.mod;
    ch.tone = c.tone;
    ch.delay = c.delay;
    exchange::Entry e = ToEntry(ch);
    EXPECT_EQ(e.rec.BANK, c.bank) << c.index;
    EXPECT_EQ(e.rec.CHANNEL, c.channel) << c.index;
    EXPECT_EQ(e.remarks.str(), c.remarks) << c.index;
    EXPECT_EQ(e.rec.FREQ.units(), 1545500);
  }
  Channel ch;
  ch.index = 3;
  ch.units = 1;
  ch.modulation = "AUTO";
  ch.lockout = ch.priority = true;
  EXPECT_EQ(ToEntry(ch).remarks.str(), "{Skip=S; Priority=yes}");
}

// What a read of the scanner keeps, the channel CSV of the same scanners
// writes whole: the two speak of tone search, lockout and priority alike.
TEST(ScannerChannel, WhatAReadKeepsTheChannelCsvWritesWhole) {
  std::vector<exchange::Entry> entries;
  for (auto [index, tone, lockout, priority] :
       std::vector<std::tuple<int, int, bool, bool>>{
           {1, 127, true, false}, {2, 240, false, true}, {3, 67, true, true}}) {
    Channel ch;
    ch.index = index;
    ch.name = "Ch " + std::to_string(index);
    ch.units = 1545500;
    ch.modulation = "NFM";
    ch.tone = tone;
    ch.lockout = lockout;
    ch.priority = priority;
    entries.push_back(ToEntry(ch));
    Channel back;
    std::string why;
    ASSERT_EQ(FromEntry(entries.back(), &back, &why), Placed::Yes) << why;
    EXPECT_EQ(back.tone, tone);
    EXPECT_EQ(back.lockout, lockout);
    EXPECT_EQ(back.priority, priority);
  }
  exchange::StringSink out;
  exchange::WriteOptions o;
  std::vector<std::string> notes;
  o.note = [&notes](const std::string& n) { notes.push_back(n); };
  ASSERT_TRUE(exchange::WriteEntries(exchange::Format::Bc125at,
                                     [&](const exchange::EntryVisitor& visit) {
                                       for (const exchange::Entry& e : entries) visit(e);
                                       return true;
                                     },
                                     out, o));
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_NE(out.str().find("1,Ch 1,154.5500,NFM,search,2,yes,no"), std::string::npos) << out.str();
}

TEST(ScannerChannel, AnEntryBecomesTheChannelItCameFrom) {
  for (const char* answer : {
           "CIN,1,Fire Dispatch,01545500,FM,76,2,0,0", "CIN,52,Tower,01191000,AM,0,-10,1,1",
           "CIN,120,Sheriff,04605000,NFM,150,0,0,1", "CIN,499,Weather,01625500,AUTO,127,2,0,0",
           "CIN,500,Marine,01568000,AUTO,240,5,0,0", "CIN,451,Low,00250000,FM,231,-5,0,0"}) {
    const int index = std::stoi(std::string(answer).substr(4));
    Channel read, back;
    std::string why;
    ASSERT_TRUE(ParseChannel(answer, index, &read, &why)) << why;
    ASSERT_EQ(FromEntry(ToEntry(read), &back, &why), Placed::Yes) << answer << ": " << why;
    EXPECT_TRUE(SameChannel(read, back)) << answer;
    EXPECT_EQ(back.index, index);
  }
}

TEST(ScannerChannel, AnEntryTheScannerCannotHoldSaysWhy) {
  struct Case {
    int bank, channel;
    const char* name;
    std::int64_t units;
    const char* remarks;
    const char* why;  // nullptr: placed
  };
  const Case cases[] = {
      {11, 1, "Bank 11", 1545500, "", "bank 11"},
      {1, 51, "Channel 51", 1545500, "", "channel 51"},
      {1, 1, "Low", 249999, "", "outside the scanner's bands"},
      {1, 1, "Gap", 2000000, "", "outside the scanner's bands"},
      {1, 1, "Top", 5120000, "", nullptr},
      // The scanner holds 100 Hz steps: the field, the exact value passed by.
      {1, 1, "6.25 kHz", 4530063, "{Freq=453.00625; Mode=NFM}", nullptr},
      {1, 1, "Broadcast", 1545500, "{Mode=WFM}", "no mode WFM"},
      {1, 1, "Odd tone", 1545500, "{Tone=TSQL; cToneFreq=100.1}", "no CTCSS tone 100.1"},
      {1, 1, "Cross", 1545500, "{Tone=Cross}", "no tone mode Cross"},
      {1, 1, "A, B", 1545500, "", "cannot show"},
  };
  for (const Case& c : cases) {
    exchange::Entry e = exchange::BlankEntry();
    e.rec.BANK = std::uint8_t(c.bank);
    e.rec.CHANNEL = std::uint8_t(c.channel);
    e.rec.NAME = c.name;
    e.rec.FREQ.setUnits(c.units);
    e.remarks = c.remarks;
    Channel ch;
    std::string why;
    const Placed placed = FromEntry(e, &ch, &why);
    if (!c.why) {
      EXPECT_EQ(placed, Placed::Yes) << c.name << ": " << why;
      continue;
    }
    EXPECT_EQ(placed, Placed::Refused) << c.name;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
  exchange::Entry e = exchange::BlankEntry();
  Channel ch;
  std::string why;
  EXPECT_EQ(FromEntry(e, &ch, &why), Placed::No);  // no bank
  e.rec.BANK = 2;
  e.rec.CHANNEL = 3;
  e.rec.NAME = "Seventeen letters";
  e.rec.FREQ.setUnits(1545500);
  ASSERT_EQ(FromEntry(e, &ch, &why), Placed::Yes) << why;
  EXPECT_EQ(ch.name, "Seventeen letter");
  EXPECT_EQ(ch.index, 53);
}

TEST(ScannerChannel, AWriteChangesOnlyWhatDiffersInTheChosenBanks) {
  auto at = [](int n, const char* name) {
    Channel c;
    c.index = n;
    c.name = name;
    c.units = 1545500;
    c.modulation = "AUTO";
    return c;
  };
  std::vector<Channel> current(kChannels + 1);
  current[1] = at(1, "Same");
  current[2] = at(2, "Old name");
  current[3] = at(3, "Emptied");
  current[60] = at(60, "Other bank");
  const std::vector<Channel> wanted = {at(1, "Same"), at(2, "New name"), at(4, "Added"),
                                       at(61, "Other bank")};
  WritePlan plan = PlanWrite(current, wanted, 1, 1);
  ASSERT_EQ(plan.write.size(), 2u);
  EXPECT_EQ(plan.write[0].name, "New name");
  EXPECT_EQ(plan.write[1].index, 4);
  EXPECT_EQ(plan.erase, std::vector<int>{3});
  EXPECT_EQ(plan.unchanged, 1);
  plan = PlanWrite(current, wanted, 1, 10);
  EXPECT_EQ(plan.write.size(), 3u);
  EXPECT_EQ(plan.erase, (std::vector<int>{3, 60}));
}

class ScannerClient : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ScannerClient, ChannelsAreReadOnlyInProgrammingModeWhichIsLeftOnAnException) {
  SimScanner sim(dir_.path(), {"51,Tower,01191000,AM,0,2,0,0"});
  host::SerialPort port;
  std::string why, model;
  ASSERT_TRUE(port.Open(sim.port(), 9600, &why)) << why;
  Client client(port);
  ASSERT_TRUE(client.Model(&model, &why)) << why;
  EXPECT_EQ(model, "BC125AT");
  Channel ch;
  EXPECT_FALSE(client.ReadChannel(51, &ch, &why));
  EXPECT_NE(why.find("refused"), std::string::npos) << why;
  try {
    ProgrammingMode mode(client);
    ASSERT_TRUE(mode.Enter(&why)) << why;
    ASSERT_TRUE(client.ReadChannel(51, &ch, &why)) << why;
    EXPECT_EQ(ch.name, "Tower");
    EXPECT_EQ(sim.state(), "PRG");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(sim.state(), "IDLE");
  // A malformed command is answered ERR.
  std::string answer;
  ASSERT_TRUE(port.Send("CIN,abc", &why));
  ASSERT_TRUE(port.ReadLine(kAnswerMs, &answer, &why)) << why;
  EXPECT_EQ(answer, "ERR");
}

// A channel of the simulator's file, and the same as a channel to write.
Channel Memory(int n, const std::string& name, std::int64_t units = 1545500) {
  Channel c;
  c.index = n;
  c.name = name;
  c.units = units;
  c.modulation = "NFM";
  c.tone = 76;
  return c;
}

TEST_F(ScannerClient, APlanIsWrittenDeletedAndReadBackWithItsProgress) {
  SimScanner sim(dir_.path(), {"1,Same,01545500,NFM,76,2,0,0", "2,Old,01545500,NFM,76,2,0,0",
                               "3,Emptied,01545500,NFM,76,2,0,0"});
  host::SerialPort port;
  std::string why;
  ASSERT_TRUE(port.Open(sim.port(), 9600, &why)) << why;
  Client client(port);
  std::vector<std::pair<int, int>> steps;
  ChannelRun run;
  run.progress = [&steps](int n, int total) { steps.emplace_back(n, total); };
  ReadResult read = ReadChannels(client, run, 1, 50);
  ASSERT_TRUE(read.ok) << read.why;
  ASSERT_EQ(steps.size(), 50u);
  EXPECT_EQ(steps.back(), std::make_pair(50, 50));
  EXPECT_EQ(read.channels[2].name, "Old");

  const WritePlan plan = PlanWrite(read.channels, {Memory(1, "Same"), Memory(2, "New"),
                                                   Memory(50, "Added", 4605000)}, 1, 1);
  steps.clear();
  const WriteResult w = CarryOut(client, plan, run);
  EXPECT_TRUE(w.ok) << w.why;
  EXPECT_EQ(w.written, 2);
  EXPECT_EQ(w.deleted, 1);
  EXPECT_EQ(w.unchanged, 1);
  EXPECT_EQ(w.verified, 3);
  EXPECT_TRUE(w.unverified.empty());
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps.back(), std::make_pair(6, 6));
  EXPECT_EQ(sim.state(), "IDLE");
  EXPECT_EQ(sim.changes(),
            (std::vector<std::string>{"CIN,2,New,01545500,NFM,76,2,0,0",
                                      "CIN,50,Added,04605000,NFM,76,2,0,0", "DCH,3"}));
  read = ReadChannels(client, {}, 1, 50);
  ASSERT_TRUE(read.ok) << read.why;
  EXPECT_TRUE(SameChannel(read.channels[50], Memory(50, "Added", 4605000)));
  EXPECT_TRUE(read.channels[3].empty());

  // Nothing to change asks nothing.
  const std::size_t asked = sim.commands().size();
  EXPECT_TRUE(CarryOut(client, WritePlan{}, run).ok);
  EXPECT_EQ(sim.commands().size(), asked);
}

TEST_F(ScannerClient, AStopBetweenChannelsLeavesProgrammingModeAndClaimsOnlyWhatWasDone) {
  SimScanner sim(dir_.path(), {});
  host::SerialPort port;
  std::string why;
  ASSERT_TRUE(port.Open(sim.port(), 9600, &why)) << why;
  Client client(port);
  WritePlan plan;
  for (int n = 1; n <= 5; ++n) plan.write.push_back(Memory(n, "Ch"));
  int asked = 0;
  ChannelRun run;
  run.stop = [&asked] { return ++asked == 3; };
  const WriteResult w = CarryOut(client, plan, run);
  EXPECT_FALSE(w.ok);
  EXPECT_TRUE(w.stopped);
  EXPECT_EQ(w.why, "stopped at channel 3");
  EXPECT_EQ(w.written, 2);
  EXPECT_EQ(w.verified, 0);
  EXPECT_EQ(sim.state(), "IDLE");

  asked = 0;
  const ReadResult r = ReadChannels(client, run);
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.at, 3);
  EXPECT_EQ(sim.state(), "IDLE");
}

// A scanner that fails during a write: the run ends with a sentence, the
// scanner out of programming mode where it still answers, and only what
// was done is counted; a channel it refuses or does not keep is listed and
// the rest goes on.
TEST_F(ScannerClient, AFaultDuringAWriteEndsItClearlyOrListsTheChannel) {
  constexpr int kShortMs = 400;  // the answer timeout of these runs
  struct Case {
    std::vector<std::string> fault;
    bool ends;           // the run ends there
    const char* said;    // in why, or in the channel's reason
    const char* state;   // as the scanner is left
    int written, deleted;
  };
  const Case cases[] = {
      {{"--fault", "drop", "--at", "3"}, true, "no answer to CIN,3 (the write) within 400 ms",
       "IDLE", 1, 0},
      {{"--fault", "slow", "--at", "3", "--ms", "600"}, true, "no answer to CIN,3 (the write)",
       "IDLE", 1, 0},
      {{"--fault", "garble", "--at", "3"}, true, "CIN,3: an answer that cannot be read", "IDLE", 1,
       0},
      {{"--fault", "garble", "--at", "9"}, true, "DCH,9: an answer that cannot be read", "IDLE", 2,
       0},
      {{"--fault", "vanish", "--at", "3"}, true, "the device went away", "PRG", 1, 0},
      {{"--fault", "ng", "--at", "3"}, false, "the scanner refused it (\"CIN,NG\")", "IDLE", 1, 1},
      {{"--fault", "ng", "--at", "9"}, false, "the scanner refused it (\"DCH,NG\")", "IDLE", 2, 0},
      {{"--fault", "forget", "--at", "3"}, false, "it reads back empty", "IDLE", 2, 1},
      {{"--fault", "forget", "--at", "9"}, false, "it reads back as CIN,9,Old", "IDLE", 2, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.fault;
    args.insert(args.end(), {"--on", "write"});
    SimScanner sim(dir_.path(), {"9,Old,01545500,NFM,76,2,0,0"}, args);
    const std::string what = c.fault[1] + " " + c.fault[3];
    host::SerialPort port;
    std::string why;
    ASSERT_TRUE(port.Open(sim.port(), 9600, &why)) << why;
    Client client(port, kShortMs);
    WritePlan plan;
    plan.write = {Memory(2, "Two"), Memory(3, "Three")};
    plan.erase = {9};
    const WriteResult w = CarryOut(client, plan, {});
    EXPECT_FALSE(w.ok) << what;
    EXPECT_EQ(w.written, c.written) << what;
    EXPECT_EQ(w.deleted, c.deleted) << what;
    EXPECT_EQ(sim.state(), c.state) << what;
    if (c.ends) {
      EXPECT_NE(w.why.find(c.said), std::string::npos) << what << ": " << w.why;
      EXPECT_EQ(w.verified, 0) << what;  // nothing read back
      EXPECT_TRUE(w.unverified.empty()) << what;
    } else {
      EXPECT_EQ(w.why, "") << what;
      ASSERT_EQ(w.unverified.size(), 1u) << what;
      EXPECT_EQ(w.unverified[0].index, std::stoi(c.fault[3])) << what;
      EXPECT_NE(w.unverified[0].why.find(c.said), std::string::npos)
          << what << ": " << w.unverified[0].why;
      EXPECT_EQ(w.verified, 2) << what;
    }
  }
}

TEST_F(ScannerClient, ConnectFindsTheModelAtEitherBaudOrSaysNoneAnswered) {
  {
    SimScanner sim(dir_.path(), {}, {"--model", "SR30C"});
    host::SerialPort port;
    std::string model, why;
    ASSERT_TRUE(Connect(port, sim.port(), 9600, &model, &why, 400)) << why;
    EXPECT_EQ(model, "SR30C");
    EXPECT_TRUE(port.open());
  }
  SimScanner silent(dir_.path(), {}, {"--fault", "slow", "--at", "0", "--ms", "2000"});
  host::SerialPort port;
  std::string model, why;
  EXPECT_FALSE(Connect(port, silent.port(), 9600, &model, &why, 200));
  EXPECT_EQ(why, "no answer to MDL within 200 ms (is it a scanner, attached and switched on?)");
}

TEST_F(ScannerClient, ThePortIsHeldByOneRunAtATime) {
  SimScanner sim(dir_.path(), {});
  host::SerialPort first, second;
  std::string why;
  ASSERT_TRUE(first.Open(sim.port(), 9600, &why)) << why;
  EXPECT_FALSE(second.Open(sim.port(), 9600, &why));
  EXPECT_NE(why.find("in use"), std::string::npos) << why;
  first.Close();
  EXPECT_TRUE(second.Open(sim.port(), 9600, &why)) << why;
  EXPECT_FALSE(first.Open(dir_.path() + "/.sim-channels", 9600, &why));
  EXPECT_EQ(why, "not a serial port");
  EXPECT_FALSE(first.Open(dir_.path() + "/none", 9600, &why));
}

}  // namespace
}  // namespace skelmar::scanner
