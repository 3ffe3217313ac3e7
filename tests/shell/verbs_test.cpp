// The command-line verbs, run as the built program: import, export, their
// help and usage errors, and the lock shared with the interactive program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/test_damage.h"
#include "run_binary.h"
#include "store/records.h"
#include "test_dir.h"
#include "tmux_harness.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;
using files::ErrorCode;

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A stored record with its memo, as raw bytes.
struct Stored {
  std::string record;
  std::string remarks;
  bool operator==(const Stored&) const = default;
  bool operator<(const Stored& o) const { return record + remarks < o.record + o.remarks; }
};

// Every record of the list in dir, sorted (record numbers are not compared).
std::vector<Stored> StoredIn(const std::string& dir) {
  std::string old = fs::current_path();
  fs::current_path(dir);
  std::vector<Stored> out;
  SCANDATA.Open();
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  SCANDATA.Set();
  while (!SCANDATA.Eof()) {
    SCANDATA.Next();
    if (ErrorCode() != 0) break;
    out.push_back({std::string(reinterpret_cast<const char*>(&SCA), sizeof SCA),
                   std::string(ScandataRecord::REMARKS.view())});
  }
  SCANDATA.Close();
  fs::current_path(old);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> StoredCodes(const std::string& dir) {
  std::string old = fs::current_path();
  fs::current_path(dir);
  std::vector<std::string> out;
  SERLIST.Open();
  SERLIST.Set(SerlistRecord::SABVR);
  while (!SERLIST.Eof()) {
    SERLIST.Next();
    if (ErrorCode() != 0) break;
    out.push_back(SER.ABVR.str() + "=" + SER.SERV.str());
  }
  SERLIST.Close();
  fs::current_path(old);
  return out;
}

const std::string kHeader =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,"
    "USER1,USER2,REMARKS\n";

class Verbs : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) { return RunSkelmar(dir.path(), args); }
  std::string At(const char* name) const { return dir.path() + "/" + name; }
  TempDir dir;
};

TEST_F(Verbs, HelpOfEachVerbAndOfTheProgram) {
  struct Case {
    std::vector<std::string> args;
    const char* starts;
  } cases[] = {
      {{"--help"}, "Usage: skelmar [-C DIR] [VERB [ARGS]]\n"},
      {{"-h"}, "Usage: skelmar [-C DIR] [VERB [ARGS]]\n"},
      {{"-C", ".", "-h"}, "Usage: skelmar [-C DIR] [VERB [ARGS]]\n"},
      {{"import", "-h"},
       "Usage: skelmar import FILE [--format native|chirp|radioreference|repeaterbook|gqrx|sdrpp|bc125at]"},
      {{"import", "--help"},
       "Usage: skelmar import FILE [--format native|chirp|radioreference|repeaterbook|gqrx|sdrpp|bc125at]"},
      {{"export", "x.csv", "--help"}, "Usage: skelmar export FILE [--format native|chirp|gqrx|sdrpp|bc125at|trunk-recorder]"},
      {{"report", "-h"}, "Usage: skelmar report NAME [--state ST | --service CODE"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0];
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(fs::is_empty(dir.path()));  // help touches no file
}

TEST_F(Verbs, BadUsageIsStatusTwoWithAMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"import"}, "skelmar: import: no file to import (try skelmar import --help)\n"},
      {{"import", "a", "b"}, "skelmar: import: one file at a time (try skelmar import --help)\n"},
      {{"import", "a", "--format", "csv"},
       "skelmar: import: --format is native, chirp, radioreference, repeaterbook, gqrx, sdrpp or bc125at "
       "(try skelmar import --help)\n"},
      {{"export", "a", "--format", "radioreference"},
       "skelmar: export: --format is native, chirp, gqrx, sdrpp, bc125at or trunk-recorder (try "
       "skelmar export --help)\n"},
      {{"export", "a", "--colour"},
       "skelmar: export: unknown option --colour (try skelmar export --help)\n"},
      {{"export", "a", "--format"},
       "skelmar: export: --format needs a value (try skelmar export --help)\n"},
      {{"frobnicate"}, "skelmar: unknown verb frobnicate (try skelmar --help)\n"},
      {{"-C", "no/such/dir", "export", "a"}, "skelmar: no/such/dir: No such file or directory\n"},
      {{"import", "a", "--state", "Missouri"},
       "skelmar: import: --state takes a state of two letters (try skelmar import --help)\n"},
  };
  for (const Case& c : cases) {
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(Verbs, NativeExportImportIntoAnEmptyDirectoryGivesTheSameRecords) {
  // Records as the program stores them, every field used, code page 437
  // bytes among them (the control range shows as glyphs and comes back).
  fs::current_path(dir.path());
  SCANDATA.Create();
  struct Rec {
    const char* name;
    const char* serv;
    std::int64_t freq;
    const char* date;
    int bank, channel;
    const char* remarks;
  } recs[] = {
      {"Caf\x82 \x01\xAB \"q\", x", "WX", 1624000, "07/04/91", 1, 1, "a, \"b\"\x0A\xE6"},
      {"  leading", "", -999999999, "", 255, 255, ""},
      {"same", "HAM", 999999999, "12/31/99", 0, 0, "same"},
      {"SAME", "HAM", 999999999, "", 0, 0, "upper"},  // another name only by case: a duplicate
      {"", "", 0, "", 3, 4, "no name"},
  };
  for (const Rec& r : recs) {
    SCANDATA.Clear();
    SCA.NAME = r.name;
    SCA.SERVABVR = r.serv;
    SCA.FREQ.setUnits(r.freq);
    SCA.CITY = "City";
    SCA.COUNTY = "County";
    SCA.STATE = "ST";
    SCA.MONITOR = r.bank ? "X" : " ";
    SCA.DATE = r.date;
    SCA.BANK = static_cast<std::uint8_t>(r.bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(r.channel);
    SCA.USER1 = "u1";
    SCA.USER2 = "\xDB\xDB";
    ScandataRecord::REMARKS = r.remarks;
    SCANDATA.Add();
    ASSERT_EQ(ErrorCode(), 0);
  }
  SCANDATA.Close();
  fs::current_path("/");

  RunResult ex = Run({"export", "list.csv"});
  ASSERT_EQ(ex.status, 0) << ex.err;
  std::string csv = Slurp(At("list.csv"));
  EXPECT_EQ(csv.rfind(kHeader.substr(0, kHeader.size() - 1) + "\r\n,,0.0000,City,", 0), 0u)
      << csv;  // the entry without a name first, then the Name order

  TempDir other;
  RunResult im = RunSkelmar(other.path(), {"import", At("list.csv"), "--allow-duplicates"});
  ASSERT_EQ(im.status, 0) << im.err;
  EXPECT_EQ(StoredIn(other.path()), StoredIn(dir.path()));
  // And the file written again from the copy is the same file.
  ASSERT_EQ(RunSkelmar(other.path(), {"export", "-"}).out, csv);
}

TEST_F(Verbs, ABadRowNamesLineAndColumnAndNothingIsStored) {
  Write(At("first.csv"), kHeader + "Kept,WX,162.55,,,,,,,,,,\n");
  ASSERT_EQ(Run({"import", "first.csv"}).status, 0);
  std::vector<Stored> before = StoredIn(dir.path());
  Write(At("bad.csv"), kHeader +
                           "Calling,HAM,146.52,,,,,,,,,,\n"
                           "Typo,HAM,146.5x,,,,,,,,,,\n"
                           "Snow \xE2\x98\x83,NEW,146.55,,,,,,,,,,\n");
  RunResult r = Run({"import", "bad.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "skelmar: bad.csv:3:10: FREQ: \"146.5x\" is not a frequency\n"
            "skelmar: bad.csv:4:6: NAME: the character \"\xE2\x98\x83\" (U+2603), which code page "
            "437 lacks\n"
            "skelmar: bad.csv: 2 bad rows; nothing was stored\n");
  EXPECT_EQ(StoredIn(dir.path()), before);
  EXPECT_EQ(StoredCodes(dir.path()), std::vector<std::string>{"WX=WX"});

  // --skip-bad stores the good rows and lists the others.
  r = Run({"import", "bad.csv", "--skip-bad"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("bad.csv:3:10: FREQ: \"146.5x\" is not a frequency; row skipped\n"),
            std::string::npos);
  EXPECT_EQ(r.out, "bad.csv: 1 entry, 1 service code added; 2 bad rows skipped\n");
  EXPECT_EQ(StoredIn(dir.path()).size(), 2u);

  // Where there was no list, a failed import leaves none (the rows are
  // stored as they are read, so the list was made for them).
  fs::create_directory(At("empty"));
  r = RunSkelmar(At("empty"), {"import", "../bad.csv"});
  EXPECT_EQ(r.status, 1);
  fs::remove(At("empty/.run-stdout"));
  fs::remove(At("empty/.run-stderr"));
  EXPECT_TRUE(fs::is_empty(At("empty")));
  // Standard input is read the same way as a file.
  r = RunSkelmar(At("empty"), {"import", "-", "--skip-bad"}, At("bad.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-: 1 entry, 1 service code added; 2 bad rows skipped\n");
}

TEST_F(Verbs, DuplicatesAreReportedAndSkippedUnlessAllowed) {
  Write(At("a.csv"), kHeader + "2m Calling,HAM,146.52,,,,,,,,,,\n");
  ASSERT_EQ(Run({"import", "a.csv"}).status, 0);
  Write(At("b.csv"), kHeader +
                         "2M CALLING,HAM,146.5200,,,,,,,,,,\n"  // stored, by name and frequency
                         "Marine 16,MAR,156.8,,,,,,,,,,\n"
                         "Marine 16,MAR,156.800,,,,,,,,,,other\n"  // earlier in the file
                         "Marine 16 é,MAR,156.45,,,,,,,,,,\n");    // another frequency: kept
  // A dry run where there is no list yet creates none.
  fs::create_directory(At("empty"));
  RunResult fresh = RunSkelmar(At("empty"), {"import", "../b.csv", "--dry-run"});
  EXPECT_EQ(fresh.status, 0) << fresh.err;
  EXPECT_NE(fresh.out.find("3 entries, 2 service codes would be added"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(At("empty")));

  RunResult dry = Run({"import", "b.csv", "--dry-run"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.err,
            "skelmar: b.csv:2: \"2M CALLING\" on 146.5200 is already in the list; skipped\n"
            "skelmar: b.csv:4: \"Marine 16\" on 156.8000 is already on line 3; skipped\n"
            "skelmar: b.csv:3: service code MAR would be added as \"MAR\"\n");
  EXPECT_EQ(dry.out,
            "b.csv:3: would add \"Marine 16\"                        156.8000  bank 0 channel 0  "
            "service MAR\n"
            "b.csv:5: would add \"Marine 16 é\"                      156.4500  bank 0 channel 0  "
            "service MAR\n"
            "b.csv: dry run: 2 entries, 1 service code would be added; 2 duplicates skipped; "
            "nothing was stored\n");
  EXPECT_EQ(StoredIn(dir.path()).size(), 1u);

  RunResult r = Run({"import", "b.csv"});
  EXPECT_EQ(r.out, "b.csv: 2 entries, 1 service code added; 2 duplicates skipped\n");
  EXPECT_EQ(StoredIn(dir.path()).size(), 3u);
  r = Run({"import", "b.csv", "--allow-duplicates"});
  EXPECT_EQ(r.out, "b.csv: 4 entries, 0 service codes added\n");
  EXPECT_EQ(StoredIn(dir.path()).size(), 7u);
}

TEST_F(Verbs, ServiceCodesTheListLacksAreAddedWithTheirDescriptions) {
  Write(At("codes.csv"), "SERV,ABVR\nAmateur Radio,HAM\nNot used,XX\n");
  Write(At("rr.csv"),
        "Frequency Output,Frequency Input,FCC Callsign,Agency/Category,Description,Alpha Tag,"
        "PL Output Tone,PL Input Tone,Mode,Class Station Code,Tag\n"
        "154.4300,,,Sheriff,Dispatch,SO DISP,,,FMN,RM,Law Dispatch\n"
        "146.5200,,,Hams,Calling,CALL,,,FM,,Ham\n");
  RunResult r =
      Run({"import", "rr.csv", "--services", "codes.csv", "--county", "Greene", "--state", "MO"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "skelmar: codes.csv:2: service code HAM added as \"Amateur Radio\"\n"
            "skelmar: codes.csv:3: service code XX added as \"Not used\"\n"
            "skelmar: rr.csv:2: service code LAW added as \"Law Enforcement\"\n");
  EXPECT_EQ(StoredCodes(dir.path()),
            (std::vector<std::string>{"HAM=Amateur Radio", "LAW=Law Enforcement", "XX=Not used"}));

  // export --services writes the codes back in the same form.
  r = Run({"export", "out.csv", "--services", "out-codes.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(At("out-codes.csv")),
            "SERV,ABVR\r\nAmateur Radio,HAM\r\nLaw Enforcement,LAW\r\nNot used,XX\r\n");
}

TEST_F(Verbs, ARepeaterBookExportImportsAsAmateurRepeaters) {
  const std::string file =
      std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/repeaterbook_export.csv";
  RunResult dry = Run({"import", file, "--dry-run"});
  ASSERT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.err,
            "skelmar: " + file + ":2: service code HAM would be added as \"Amateur Radio\"\n");
  EXPECT_NE(dry.out.find(file + ":6: would add \"N5JKL Round Rock\""), std::string::npos)
      << dry.out;
  EXPECT_NE(dry.out.find(
                file + ": dry run: 9 entries, 1 service code would be added; nothing was stored\n"),
            std::string::npos)
      << dry.out;
  EXPECT_TRUE(fs::is_empty(dir.path()));

  // A services file describes the code its own way.
  Write(At("codes.csv"), "SERV,ABVR\nHam repeaters,HAM\n");
  RunResult r = Run({"import", file, "--services", "codes.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, file + ": 9 entries, 1 service code added\n");
  EXPECT_EQ(StoredCodes(dir.path()), std::vector<std::string>{"HAM=Ham repeaters"});
  EXPECT_EQ(StoredIn(dir.path()).size(), 9u);
  // Imported again, every repeater is a duplicate.
  r = Run({"import", file});
  EXPECT_EQ(r.out, file + ": 0 entries, 0 service codes added; 9 duplicates skipped\n");
}

// A 700 MHz system's 6.25 kHz channels: said once on import, shown rounded,
// exported exactly, and kept through the native file.
TEST_F(Verbs, ExactFrequenciesAreSaidOnceShownRoundedAndExportedExactly) {
  const std::string rr =
      std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/radioreference_700mhz.csv";
  RunResult r = Run({"import", rr, "--county", "Greene", "--state", "MO"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("skelmar: " + rr +
                       ": 3 frequencies have more than four decimals: the list keeps them rounded "
                       "(lines 2, 3, 4) and the exact value in the remarks as {Freq=...}\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(Run({"find", "VTAC11"}).out.find("\nVTAC11,MULTI,769.4063,"), std::string::npos);
  EXPECT_NE(Run({"export", "-", "--format", "chirp"}).out.find(",VTAC11,769.406250,"),
            std::string::npos);

  ASSERT_EQ(Run({"export", "list.csv"}).status, 0);
  TempDir other;
  r = RunSkelmar(other.path(), {"import", At("list.csv")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("decimals"), std::string::npos) << r.err;
  EXPECT_EQ(StoredIn(other.path()), StoredIn(dir.path()));
}

TEST_F(Verbs, TheDemoListImportsWhole) {
  const std::string demo = std::string(SKELMAR_SOURCE_DIR) + "/demo/";
  RunResult r = Run({"import", demo + "frequencies.csv", "--services", demo + "services.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, demo + "frequencies.csv: 48 entries, 7 service codes added\n");
  EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
}

TEST_F(Verbs, ExportNeedsAListAndAPlaceToWrite) {
  RunResult r = Run({"export", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "skelmar: there is no frequency list here (SCANDATA.DAT is missing)\n");
  EXPECT_TRUE(fs::is_empty(dir.path()));  // nothing created

  Write(At("a.csv"), kHeader + "One,,1,,,,,,,,,,\n");
  ASSERT_EQ(Run({"import", "a.csv"}).status, 0);
  fs::create_directory(At("sub"));
  r = RunSkelmar(dir.path(), {"-C", "sub", "export", "x.csv"});  // -C: as if started there
  EXPECT_EQ(r.status, 1);
  // Never over a record file of the list.
  for (const char* target : {"SCANDATA.DAT", "./SERLIST.DAT"}) {
    r = Run({"export", target});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("skelmar: ") + target +
                         ": is a record file of the list; nothing was written\n");
  }
  r = Run({"export", "-", "--services", "SCANDATA.DAT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(StoredIn(dir.path()).size(), 1u);
  r = Run({"export", "no/such/dir/x.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "skelmar: no/such/dir/x.csv: No such file or directory\n");
}

TEST_F(Verbs, WhatAFormatCannotTakeIsSaidOnStandardErrorAndNothingRawReachesIt) {
  // A field holding the terminal's clipboard command and a screen clear.
  Write(At("hostile.csv"),
        kHeader + "a,,\x1B]52;c;SGVsbG8=\x07,,,,,,,,,,\n" + "b,,1,,,,,\x1B[2J,,,,,\n");
  RunResult r = Run({"import", "hostile.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "skelmar: hostile.csv:2:4: FREQ: \"<U+001B>]52;c;SGVsbG8=<U+0007>\" is not a "
            "frequency\n"
            "skelmar: hostile.csv:3:10: DATE: \"<U+001B>[2J\" is not a date mm/dd/yy\n"
            "skelmar: hostile.csv: 2 bad rows; nothing was stored\n");

  Write(At("list.csv"), kHeader + "Net,HAM,146.52,,,,,,1,0,,,club {Power=High; Mode=nfm}\n");
  ASSERT_EQ(Run({"import", "list.csv"}).status, 0);
  r = Run({"export", "radio.csv", "--format", "chirp"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "skelmar: radio.csv: \"Net\" on 146.5200: Power: \"High\" is not a power in watts "
            "such as 50W, which CHIRP takes; left out\n");
  std::ifstream f(At("radio.csv"), std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_NE(file.find("\r\n0,Net,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,,"
                      "50W,club,,,,\r\n"),
            std::string::npos)
      << file;
}

// A list of n entries in dir, closed cleanly.
void MakeList(const std::string& dir, int n) {
  std::string old = fs::current_path();
  fs::current_path(dir);
  SCANDATA.Create();
  SCANDATA.BeginBatch();
  for (int i = 0; i < n; ++i) {
    SCANDATA.Clear();
    SCA.NAME = "Entry " + std::to_string(10000 + i);
    SCA.FREQ.setUnits(1500000 + 125 * i);
    SCA.BANK = static_cast<std::uint8_t>(i % 10);
    SCANDATA.Add();
  }
  SCANDATA.EndBatch();
  SCANDATA.Close();
  fs::current_path(old);
}

// A damaged page met on the way (in the Name key, or among the records)
// stops every verb that reads the list: the file and SQLite's words on
// standard error, status 1, and nothing written -- the file named keeps what
// it held, standard output gets nothing.
TEST_F(Verbs, ADamagedListStopsEveryReadingVerbAndNothingIsWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"report", "name", "-o", "out.txt"},
      {"report", "name"},
      {"report", "bank", "--utf8"},
      {"export", "out.txt"},
      {"export", "out.txt", "--format", "chirp"},
      {"export", "out.txt", "--format", "gqrx"},
      {"export", "-"},
  };
  for (const char* btree : {"BY_NAME", "records"}) {
    TempDir here;
    MakeList(here.path(), 2000);
    ASSERT_NE(testutil::DamageMiddleLeaf(here.path() + "/SCANDATA.DAT", btree), 0) << btree;
    if (std::string(btree) == "BY_NAME") {  // the bank report reads the bank key
      ASSERT_NE(testutil::DamageMiddleLeaf(here.path() + "/SCANDATA.DAT", "BY_BANK"), 0);
    }
    Write(here.path() + "/out.txt", "old");
    const auto before = std::distance(fs::directory_iterator(here.path()), {});
    for (const auto& args : commands) {
      SCOPED_TRACE(std::string(btree) + ": " + args[0] + " " + args[1] + " " + args.back());
      RunResult r = RunSkelmar(here.path(), args);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err.rfind("skelmar: SCANDATA.DAT: INVALID DATA FILE (", 0), 0u) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(Slurp(here.path() + "/out.txt"), "old");
      EXPECT_EQ(std::distance(fs::directory_iterator(here.path()), {}), before);  // nothing left
    }
  }
}

// A stray write that leaves a page of the Name key readable but holding one
// entry where it held many: SQLite reads the key without error, so only the
// count of the records read beside it shows the loss. Export refuses it.
TEST_F(Verbs, ANameKeyThatReadsShortIsRefusedNotExportedShort) {
  MakeList(dir.path(), 2000);
  const std::string file = At("SCANDATA.DAT");
  std::vector<std::int64_t> pages = testutil::LeafPages(file, "BY_NAME");
  ASSERT_GE(pages.size(), 3u);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((pages[pages.size() / 2] - 1) * 4096 + 3);  // the page's cell count
    const char one[2] = {0, 1};
    f.write(one, 2);
  }
  for (const char* format : {"native", "chirp", "gqrx"}) {
    RunResult r = Run({"export", "out.csv", "--format", format});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.err.rfind("skelmar: SCANDATA.DAT: KEY AND FILE MISMATCH (the Name key lists ", 0),
              0u)
        << r.err;
    EXPECT_FALSE(fs::exists(At("out.csv")));
  }
}

// A FIFO or a character device is written in place, never replaced by a
// file; a device that refuses the bytes (no space left) fails the verb with
// the system's words.
TEST_F(Verbs, AFifoOrADeviceIsWrittenInPlaceNeverReplaced) {
  MakeList(dir.path(), 30);
  const std::string csv = Run({"export", "-"}).out;
  const std::string report = Run({"report", "name"}).out;
  ASSERT_NE(csv.find("Entry 10029"), std::string::npos);
  ASSERT_NE(report.find("Entry 10029"), std::string::npos);
  struct Case {
    std::vector<std::string> args;  // the destination is "dest"
    const std::string& bytes;
  } cases[] = {{{"export", "dest"}, csv}, {{"report", "name", "-o", "dest"}, report}};
  auto kindOf = [&] {
    struct stat st {};
    return ::lstat(At("dest").c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ASSERT_EQ(::mkfifo(At("dest").c_str(), 0600), 0);
    std::string read;
    std::thread reader([&] { read = Slurp(At("dest")); });
    RunResult r = Run(c.args);
    // A verb that never opened the FIFO leaves the reader waiting: a writer
    // of our own lets it go.
    const int writer = ::open(At("dest").c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read, c.bytes);
    EXPECT_EQ(kindOf(), S_IFIFO);
    fs::remove(At("dest"));
  }

  if (::geteuid() != 0) GTEST_SKIP() << "character devices of its own need root";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ASSERT_EQ(::mknod(At("dest").c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0);  // as /dev/null
    RunResult r = Run(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(kindOf(), S_IFCHR);
    fs::remove(At("dest"));
    ASSERT_EQ(::mknod(At("dest").c_str(), S_IFCHR | 0600, ::makedev(1, 7)), 0);  // as /dev/full
    r = Run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skelmar: dest: No space left on device\n");
    EXPECT_EQ(kindOf(), S_IFCHR);
    fs::remove(At("dest"));
  }
}

TEST(VerbsTmux, ASecondRunIsRefusedWhileTheProgramHoldsTheFiles) {
  ASSERT_TRUE(TmuxSession::Available());
  TempDir dir;
  Write(dir.path() + "/a.csv", kHeader + "One,,1,,,,,,,,,,\n");
  TmuxSession::Options o;
  o.dir = dir.path();
  TmuxSession program(TmuxSession::ShowingExit(SKELMAR_BINARY), o);
  ASSERT_TRUE(program.WaitFor("This table is empty.")) << program.Capture();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", "a.csv"}, {"export", "b.csv"}}) {
    RunResult r = RunSkelmar(dir.path(), args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err, "skelmar: the files here are in use by another run of the program\n");
  }
  program.SendKeys({"C-x"});
  EXPECT_EQ(program.WaitForShownExit(), 0) << program.Capture();
  // Once it has ended the verbs run.
  EXPECT_EQ(RunSkelmar(dir.path(), {"import", "a.csv"}).status, 0);
}

}  // namespace
}  // namespace skelmar::testing
