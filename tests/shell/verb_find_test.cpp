// skelmar find: the entries the browses' find shows, as a table to a
// terminal and as CSV otherwise, with grep's exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "run_binary.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

class FindVerb : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    struct E {
      const char* name;
      const char* city;
      int freq;
      int bank, channel;
      bool monitored;
      const char* remarks;
    };
    // clang-format off
    const E list[] = {
        {"Fire Dispatch", "Greene", 1542800, 1, 1, true,  ""},
        {"Police North",  "Albany", 4601000, 2, 7, false, "Tac 2 on weekends"},
        {"Tac \x1B[2J",   "Troy",   4650000, 0, 0, true,  ""},  // an escape in the name
        {"Caf\x90 100%",  "Hull",   1200000, 0, 0, false, ""},  // E acute, capital
    };
    // clang-format on
    for (const E& e : list) {
      SCANDATA.Clear();
      SCA.NAME = e.name;
      SCA.CITY = e.city;
      SCA.SERVABVR = "POL";
      SCA.STATE = "NY";
      SCA.FREQ.setUnits(e.freq);
      SCA.BANK = static_cast<std::uint8_t>(e.bank);
      SCA.CHANNEL = static_cast<std::uint8_t>(e.channel);
      SCA.MONITOR = e.monitored ? "X" : " ";
      SCA.REMARKS = e.remarks;
      SCANDATA.Add();
      ASSERT_EQ(files::ErrorCode(), 0);
    }
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS, &PRTCTL}) f->Close();
  }
  std::string Here() const { return dir_.path(); }
};

// To a terminal: an aligned table, the escape byte shown as its glyph.
TEST_F(FindVerb, ATerminalGetsAnAlignedTableAndNoControlByte) {
  const RunResult r = RunSkelmarOnTerminal(Here(), {"find", "tac"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "Name                             Frequency  Service  City                  State  "
      "Bank/Channel\n"
      "Police North                      460.1000  POL      Albany                NY     2/7\n"
      "Tac \xE2\x86\x90[2J                          465.0000  POL      Troy                  NY\n");
}

// Not a terminal: native CSV (lines end CR LF, the escape shown as its glyph
// as the export writes it), or CHIRP; the options narrow the find.
TEST_F(FindVerb, CsvOtherwiseAndEachOptionNarrowsTheFind) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> names;  // in the order printed
  };
  const std::string header =
      "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,"
      "USER1,USER2,REMARKS\r\n";
  // clang-format off
  const Case cases[] = {
      {{"find", "TAC"},                                      0, {"Police North", "Tac \xE2\x86\x90[2J"}},
      {{"find", "tac", "--field", "name"},                   0, {"Tac \xE2\x86\x90[2J"}},
      {{"find", "tac", "--field", "remarks"},                0, {"Police North"}},
      {{"find", "", "--from", "400", "--to", "462"},         0, {"Police North"}},
      {{"find", "", "--monitored", "--order", "frequency"},  0, {"Fire Dispatch", "Tac \xE2\x86\x90[2J"}},
      {{"find", "", "--order", "bank"},                      0, {"Fire Dispatch", "Police North"}},
      {{"find", "zzz"},                                      1, {}},
      // Accented letters match their other case; LIKE's wildcards are plain text.
      {{"find", "caf\xC3\xA9"},                              0, {"Caf\xC3\x89 100%"}},
      {{"find", "0%"},                                       0, {"Caf\xC3\x89 100%"}},
      {{"find", "_"},                                        1, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const RunResult r = RunSkelmar(Here(), c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    ASSERT_EQ(r.out.compare(0, header.size(), header), 0) << r.out;
    std::vector<std::string> names;
    for (std::size_t at = header.size(); at < r.out.size();) {
      const std::size_t end = r.out.find("\r\n", at);
      const std::string line = r.out.substr(at, end - at);
      names.push_back(line.substr(0, line.find(',')));
      at = end + 2;
    }
    EXPECT_EQ(names, c.names) << c.args[1] << " " << (c.args.size() > 2 ? c.args[2] : "");
  }
  const RunResult chirp = RunSkelmar(Here(), {"find", "fire", "--format", "chirp"});
  EXPECT_EQ(chirp.status, 0);
  EXPECT_NE(chirp.out.find(",Fire Dispatch,154.280000,"), std::string::npos) << chirp.out;
}

TEST_F(FindVerb, BadUsageExitsWith2) {
  // clang-format off
  const std::vector<std::vector<std::string>> bad = {
      {"find"},
      {"find", "a", "b"},
      {"find", "a", "--field", "bogus"},
      {"find", "a", "--from", "abc"},
      {"find", "a", "--from", "500", "--to", "400"},
      {"find", "a", "--order", "colour"},
      {"find", "a", "--format", "gqrx"},
  };
  // clang-format on
  for (const auto& args : bad) {
    const RunResult r = RunSkelmar(Here(), args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_NE(r.err.find("skelmar find --help"), std::string::npos) << r.err;
  }
  const RunResult help = RunSkelmar(Here(), {"find", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: skelmar find TEXT", 0), 0u);
}

}  // namespace
}  // namespace skelmar::testing
