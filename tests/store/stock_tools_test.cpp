// The record files as other tools see them once the program has closed them:
// the stock sqlite3 shell and Python's sqlite3 module.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "command_output.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar {
namespace {

using files::ErrorCode;
using files::Fill;
using testutil::CommandOutput;
using Recnos = std::vector<std::uint32_t>;

const char* const kDiskNames[] = {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT",
                                  "PRTCTL.DAT"};

std::vector<std::uint32_t> Numbers(const std::string& lines) {
  std::vector<std::uint32_t> out;
  std::size_t at = 0;
  while (at < lines.size()) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    if (end > at) out.push_back(static_cast<std::uint32_t>(std::stoul(lines.substr(at, end - at))));
    at = end + 1;
  }
  return out;
}

// Every key of SCANDATA with the ORDER BY a tool writes for it and the rule
// of which records it holds.
struct KeyOrder {
  const Key* key;
  const char* where;
  const char* orderBy;
};
const KeyOrder kOrders[] = {
    {&SCA.BY_NAME, "NAME <> ''", "NAME_KEY"},
    {&SCA.BY_FREQ, "records.FREQ <> 0 OR NAME <> ''", "sortkeys.FREQ, NAME_KEY"},
    {&SCA.BY_STATE, "STATE <> '' OR COUNTY <> '' OR CITY <> '' OR NAME <> ''",
     "STATE_KEY, COUNTY_KEY, CITY_KEY, NAME_KEY"},
    {&SCA.BY_BANK, "records.BANK <> 0 OR records.CHANNEL <> 0", "sortkeys.BANK, sortkeys.CHANNEL"},
    {&SCA.BY_SERVICE, "SERVABVR <> '' OR NAME <> ''", "SERVABVR_KEY, NAME_KEY"},
};

class StockTools : public ::testing::Test {
 protected:
  void SetUp() override {
    for (KeyedFile* f : kRecordFiles) {
      f->Create();
      ASSERT_EQ(ErrorCode(), 0) << f->def().label << " " << files::ErrorDetail();
    }
    struct Entry {
      const char* name;  // code page 437
      const char* serv;
      std::int64_t freq;
      const char* city;
      const char* state;
      int bank, channel;
      const char* remarks;
    };
    const Entry entries[] = {
        {"Caf\x82 Ni\xa4o", "FIRE", 1625500, "Espa\xa4ola", "NM", 1, 2, "caf\x82 on 162.55"},
        {"alpha", "POL", 4608750, "Albany", "NY", 0, 0, "Esc \x1b kept"},
        {"ALPHA", "pol", 4608750, "albany", "ny", 3, 1, ""},
        {"Zulu", "", -50000, "", "", 2, 0, "below zero"},
        {"", "", -5000, "", "", 0, 0, ""},
        {"[Club]", "HAM", 1465200, "Troy", "NY", 1, 1, "\xe6 of a ham"},
        {"AB\x01", "", 0, "", "", 0, 0, ""},
        {"AB", "", 999999999, "", "", 255, 255, ""},
    };
    for (const Entry& e : entries) {
      SCANDATA.Clear(Fill::Blank);
      SCA.NAME = e.name;
      SCA.SERVABVR = e.serv;
      SCA.FREQ.setUnits(e.freq);
      SCA.CITY = e.city;
      SCA.STATE = e.state;
      SCA.BANK = static_cast<std::uint8_t>(e.bank);
      SCA.CHANNEL = static_cast<std::uint8_t>(e.channel);
      ScandataRecord::REMARKS = e.remarks;
      SCANDATA.Add();
      ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    }
    SCANDATA.Get(5);
    SCANDATA.Delete();  // a deleted number in the free list
    PRTCTL.Clear(Fill::Blank);
    PRT.PRINTERNAME = "Epson FX";
    PRT.CPRESSON = "\x1b\x0f";
    PRTCTL.Add();
    SER.SERV = "Fire";
    SER.ABVR = "FIRE";
    SERLIST.Add();
    ASSERT_EQ(ErrorCode(), 0);
    for (KeyedFile* f : kRecordFiles) f->Close();
  }
  void TearDown() override {
    for (KeyedFile* f : kRecordFiles) f->Close();
  }

  static Recnos Browse(const Key& key) {
    Recnos out;
    SCANDATA.Set(key);
    while (!SCANDATA.Eof()) {
      SCANDATA.Next();
      if (ErrorCode() != 0) break;
      out.push_back(SCANDATA.Pointer());
    }
    return out;
  }

  testutil::TempDir dir;
};

// ORDER BY the sort columns (sortkeys, beside the records) in the stock
// shell gives the order of the program's browse, for every key, and so does
// the view's name_key;
// comparisons with text work without any collation of the program's own.
TEST_F(StockTools, ShellOrderEqualsTheBrowse) {
  SCANDATA.Open();
  ASSERT_EQ(ErrorCode(), 0);
  std::vector<Recnos> browsed;
  for (const KeyOrder& k : kOrders) browsed.push_back(Browse(*k.key));
  SCANDATA.Close();
  for (std::size_t i = 0; i < std::size(kOrders); ++i) {
    const KeyOrder& k = kOrders[i];
    std::string sql = std::string("SELECT recno FROM records JOIN sortkeys USING (recno) WHERE ") +
                      k.where + " ORDER BY " + k.orderBy + ", recno";
    EXPECT_EQ(Numbers(CommandOutput("sqlite3 SCANDATA.DAT \"" + sql + "\"")), browsed[i]) << sql;
  }
  EXPECT_EQ(Numbers(CommandOutput("sqlite3 SCANDATA.DAT \"SELECT recno FROM frequencies WHERE "
                                  "name <> '' ORDER BY name_key, recno\"")),
            browsed[0]);
  EXPECT_EQ(
      Numbers(CommandOutput("sqlite3 SCANDATA.DAT \"SELECT recno FROM records WHERE NAME > 'M' "
                            "ORDER BY NAME\" 2>&1")),
      (Recnos{4}));
}

TEST_F(StockTools, ShellChecksPass) {
  for (const char* f : kDiskNames) {
    EXPECT_EQ(CommandOutput(std::string("sqlite3 ") + f + " 'PRAGMA quick_check' 2>&1"), "ok\n")
        << f;
    EXPECT_EQ(CommandOutput(std::string("sqlite3 ") + f + " 'PRAGMA integrity_check' 2>&1"), "ok\n")
        << f;
  }
}

// A file dumped and loaded back by the shell opens with every record, in
// every order, byte for byte.
TEST_F(StockTools, DumpReloadedOpensWithEveryRecord) {
  ASSERT_EQ(::mkdir("copy", 0700), 0);
  for (const char* f : kDiskNames)
    ASSERT_EQ(CommandOutput(std::string("sqlite3 ") + f + " .dump | sqlite3 copy/" + f + " 2>&1"),
              "")
        << f;
  SCANDATA.Open();
  std::vector<Recnos> browsed;
  for (const KeyOrder& k : kOrders) browsed.push_back(Browse(*k.key));
  std::vector<std::pair<ScandataRecord, std::string>> records;
  for (std::uint32_t r = 1; r <= 8; ++r) {
    SCANDATA.Get(r);
    if (ErrorCode() == 0) records.emplace_back(SCA, ScandataRecord::REMARKS.str());
  }
  SCANDATA.Close();

  ASSERT_EQ(::chdir("copy"), 0);
  for (KeyedFile* f : kRecordFiles) {
    f->Open();
    EXPECT_EQ(ErrorCode(), 0) << f->def().label << " " << files::ErrorDetail();
  }
  EXPECT_EQ(SCANDATA.Records(), 7u);
  for (std::size_t i = 0; i < std::size(kOrders); ++i)
    EXPECT_EQ(Browse(*kOrders[i].key), browsed[i]) << kOrders[i].orderBy;
  std::size_t n = 0;
  for (std::uint32_t r = 1; r <= 8; ++r) {
    SCANDATA.Get(r);
    if (ErrorCode() != 0) continue;
    ASSERT_LT(n, records.size());
    EXPECT_EQ(std::memcmp(&SCA, &records[n].first, sizeof SCA), 0) << r;
    EXPECT_EQ(ScandataRecord::REMARKS.str(), records[n].second) << r;
    ++n;
  }
  EXPECT_EQ(n, records.size());
  SCANDATA.Clear(Fill::Blank);
  SCANDATA.Add();
  EXPECT_EQ(SCANDATA.Pointer(), 5u);  // the free list came along
  for (KeyedFile* f : kRecordFiles) f->Close();
  ASSERT_EQ(::chdir(".."), 0);
}

// Python decodes every text column of every file; the view shows the
// frequencies with four decimals and the memo as remarks; text outside
// ASCII is UTF-8 and control bytes are the control characters.
TEST_F(StockTools, PythonReadsEveryTextColumn) {
  const std::string script =
      "import sqlite3\n"
      "for f in ['SCANDATA.DAT', 'SERLIST.DAT', 'INFILE.DAT', 'DEFAULTS.DAT', 'PRTCTL.DAT']:\n"
      "    c = sqlite3.connect(f)\n"
      "    for row in c.execute('SELECT * FROM records'):\n"
      "        pass\n"
      "    print(f, 'ok')\n"
      "c = sqlite3.connect('SCANDATA.DAT')\n"
      "for r in c.execute('SELECT recno, name, freq, city, bank, remarks FROM frequencies "
      "ORDER BY recno'):\n"
      "    print(repr(r))\n"
      "print(repr(sqlite3.connect('PRTCTL.DAT').execute('SELECT CPRESSON FROM records')"
      ".fetchone()[0]))\n";
  std::string out = CommandOutput("python3 -c \"$(cat <<'EOF'\n" + script + "EOF\n)\" 2>&1");
  for (const char* f : kDiskNames)
    EXPECT_NE(out.find(std::string(f) + " ok"), std::string::npos) << out;
  EXPECT_NE(out.find("(1, 'Café Niño', '162.5500', 'Española', 1, 'café on 162.55')"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("(2, 'alpha', '460.8750', 'Albany', 0, 'Esc \\x1b kept')"), std::string::npos)
      << out;
  EXPECT_NE(out.find("(4, 'Zulu', '-5.0000',"), std::string::npos) << out;
  EXPECT_NE(out.find("(6, '[Club]', '146.5200', 'Troy', 1, 'µ of a ham')"), std::string::npos)
      << out;
  EXPECT_NE(out.find("(8, 'AB', '99999.9999',"), std::string::npos) << out;
  EXPECT_NE(out.find("'\\x1b\\x0f'"), std::string::npos) << out;
}

// "é" and "ñ" are stored as UTF-8 and read back into the buffer as the same
// code page 437 bytes.
TEST_F(StockTools, AccentsStoredAsUtf8AndReadBackAsCodePage437) {
  EXPECT_EQ(CommandOutput("sqlite3 SCANDATA.DAT \"SELECT hex(NAME) FROM records WHERE recno = 1\""),
            "436166C3A9204E69C3B16F\n");  // "Café Niño"
  SCANDATA.Open();
  SCANDATA.Get(1);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(SCA.NAME.str(), "Caf\x82 Ni\xa4o");
  EXPECT_EQ(ScandataRecord::REMARKS.str(), "caf\x82 on 162.55");
  SCANDATA.Close();
  // A character code page 437 lacks, stored by another tool, reads as "?".
  ASSERT_EQ(
      CommandOutput("sqlite3 SCANDATA.DAT \"UPDATE records SET NAME = 'Euro €' WHERE recno = 1\""),
      "");
  SCANDATA.Open();
  SCANDATA.Get(1);
  EXPECT_EQ(SCA.NAME.str(), "Euro ?");
  SCANDATA.Close();
}

}  // namespace
}  // namespace skelmar
