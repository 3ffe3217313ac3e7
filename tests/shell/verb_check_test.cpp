// skelmar check, run as the built program: the table and the native CSV of
// what it finds, its exit statuses, and nothing raw reaching the output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

const std::string kHeader =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n";

class CheckVerb : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) { return RunSkelmar(dir.path(), args); }
  void Import(const std::string& rows) {
    std::ofstream(dir.path() + "/list.csv", std::ios::binary) << kHeader << rows;
    std::ofstream(dir.path() + "/codes.csv", std::ios::binary)
        << "SERV,ABVR\nPolice,POL\nFire,FIRE\nHam,HAM\n";
    RunResult r = Run({"import", "list.csv", "--services", "codes.csv", "--allow-duplicates"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // A statement of the stock sqlite3 shell on a record file of the list.
  int Sql(const std::string& sql, const std::string& file = "SCANDATA.DAT") {
    return std::system(("sqlite3 " + dir.path() + "/" + file + " \"" + sql + "\"").c_str());
  }
  TempDir dir;
};

TEST_F(CheckVerb, AClashADuplicateASameFrequencyAndAnUnknownCodeAsATable) {
  Import(
      "Greene Sheriff,POL,155.4750,,,MO,,,1,5,,,\n"
      "Greene Fire,FIRE,154.1000,,,MO,,,1,5,,,\n"
      "Calling,HAM,146.5200,,,MO,,,2,1,,,\n"
      "CALLING,HAM,146.5200,,,MO,,,2,2,,,\n"
      "Marine 16,,156.8000,,,MO,,,0,0,,,\n"
      "Coast Guard,,156.8000,,,MO,,,0,0,,,\n");
  // A code the service list no longer holds.
  std::ofstream(dir.path() + "/wx.csv", std::ios::binary)
      << kHeader << "Weather,WX,162.5500,,,MO,,,3,2,,,\n";
  ASSERT_EQ(Run({"import", "wx.csv"}).status, 0);
  ASSERT_EQ(Sql("delete from records where ABVR = 'WX'", "SERLIST.DAT"), 0);

  RunResult r = Run({"check", "--format", "table"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "Same bank and channel\n"
            "  Name                             Frequency  Bank  Channel  Service\n"
            "  Greene Sheriff                   155.4750     1        5  POL\n"
            "  Greene Fire                      154.1000     1        5  FIRE\n"
            "\n"
            "Duplicates: same frequency, same name\n"
            "  Name                             Frequency  Bank  Channel  Service\n"
            "  Calling                          146.5200     2        1  HAM\n"
            "  CALLING                          146.5200     2        2  HAM\n"
            "\n"
            "Same frequency\n"
            "  Name                             Frequency  Bank  Channel  Service\n"
            "  Coast Guard                      156.8000     0        0  \n"
            "  Marine 16                        156.8000     0        0  \n"
            "\n"
            "Service code not in the service list\n"
            "  Name                             Frequency  Bank  Channel  Service\n"
            "  Weather                          162.5500     3        2  WX\n");
  EXPECT_EQ(r.err, "");

  // Native CSV: the kind of finding, then every field of the entry.
  r = Run({"check", "--format", "native"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "FINDING," + kHeader.substr(0, kHeader.size() - 1) + "\r\n");
  EXPECT_NE(r.out.find("clash,Greene Fire,FIRE,154.1000,,,MO,,,1,5,,,\r\n"), std::string::npos);
  EXPECT_NE(r.out.find("unknown service,Weather,WX,162.5500,,,MO,,,3,2,,,\r\n"), std::string::npos);
}

TEST_F(CheckVerb, ACleanListIsStatusZeroAndTheScannerLimitsOnlyWhenAsked) {
  Import(
      "Sheriff,POL,155.4750,,,MO,,,1,5,,,\n"
      "Name with X,POL,155.4800,,,MO,,,12,5,,,\n");
  // A control byte in the name, as Ctrl-V types it.
  ASSERT_EQ(Sql("update records set NAME = 'Name with ' || char(1) where NAME = 'Name with X'"), 0);
  RunResult r = Run({"check", "--format", "table"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Nothing found: the list is clean.\n");
  r = Run({"check"});  // not a terminal: native CSV, the header alone
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "FINDING," + kHeader.substr(0, kHeader.size() - 1) + "\r\n");

  // Past the scanner's tenth bank: found, but not a clash. The control byte
  // of the name shows as its glyph (U+263A), never raw.
  r = Run({"check", "--scanner", "bc125", "--format", "table"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Bank above the scanner's last bank\n"
            "  Name                             Frequency  Bank  Channel  Service\n"
            "  Name with \xE2\x98\xBA                      155.4800    12        5  POL\n");

  struct Bad {
    std::vector<std::string> args;
    const char* err;
  } bad[] = {
      {{"check", "x"}, "skelmar: check: takes no operand: x (try skelmar check --help)\n"},
      {{"check", "--format", "chirp"},
       "skelmar: check: --format is table or native (try skelmar check --help)\n"},
      {{"check", "--scanner", "bc999"},
       "skelmar: check: --scanner knows bc125, not \"bc999\" (try skelmar check --help)\n"},
  };
  for (const Bad& b : bad) {
    r = Run(b.args);
    EXPECT_EQ(r.status, 2) << b.err;
    EXPECT_EQ(r.err, b.err);
  }
}

// The import says each clash it makes with the list or within the file, on
// standard error with the line, and adds the entry all the same; with
// --no-clash it skips it.
TEST_F(CheckVerb, ImportSaysEachClashItMakesAndNoClashSkipsIt) {
  Import("Greene Sheriff,POL,155.4750,,,MO,,,1,5,,,\n");
  std::ofstream(dir.path() + "/more.csv", std::ios::binary)
      << kHeader
      << "Greene Fire,FIRE,154.1000,,,MO,,,1,5,,,\n"
         "Calling,HAM,146.5200,,,MO,,,2,1,,,\n"
         "Simplex,HAM,146.5500,,,MO,,,2,1,,,\n"
         "Unbanked,HAM,146.5800,,,MO,,,0,1,,,\n";
  RunResult r = Run({"import", "more.csv", "--no-clash"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "skelmar: more.csv:2: \"Greene Fire\": bank 1 channel 5 is held by \"Greene Sheriff\" "
            "in the list; skipped\n"
            "skelmar: more.csv:4: \"Simplex\": bank 2 channel 1 is held by \"Calling\" of line 3; "
            "skipped\n");
  EXPECT_EQ(r.out, "more.csv: 2 entries, 0 service codes added; 2 clashes skipped\n");
  EXPECT_EQ(Run({"check"}).status, 0);  // nothing clashes

  std::ofstream(dir.path() + "/again.csv", std::ios::binary)
      << kHeader << "Greene Fire,FIRE,154.1000,,,MO,,,1,5,,,\n";
  r = Run({"import", "again.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "skelmar: again.csv:2: \"Greene Fire\": bank 1 channel 5 is held by \"Greene "
            "Sheriff\" in the list; added all the same\n");
  EXPECT_EQ(Run({"check"}).status, 1);  // the clash is the user's to resolve
}

}  // namespace
}  // namespace skelmar::testing
