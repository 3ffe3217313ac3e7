// The five record files and their eight keys.
#include "store/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "test_dir.h"

namespace skelmar {
namespace {

using files::ErrorCode;
using files::Fill;
using Recnos = std::vector<std::uint32_t>;

class StoreTest : public ::testing::Test {
 public:
  StoreTest() {
    for (KeyedFile* f : kRecordFiles) {
      f->Create();
      EXPECT_EQ(ErrorCode(), 0) << f->def().label << " " << files::ErrorDetail();
    }
  }
  ~StoreTest() override {
    for (KeyedFile* f : kRecordFiles) f->Close();
  }

  struct Sca {
    const char* name;
    const char* serv;
    std::int64_t freq;  // x 10 000
    const char* city;
    const char* county;
    const char* state;
    int bank;
    int channel;
  };
  static std::uint32_t Add(const Sca& s) {
    SCANDATA.Clear(Fill::Blank);
    SCA.NAME = s.name;
    SCA.SERVABVR = s.serv;
    SCA.FREQ.setUnits(s.freq);
    SCA.CITY = s.city;
    SCA.COUNTY = s.county;
    SCA.STATE = s.state;
    SCA.BANK = static_cast<std::uint8_t>(s.bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(s.channel);
    ScandataRecord::REMARKS = std::string("memo of ") + s.name;
    SCANDATA.Add();
    EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    return SCANDATA.Pointer();
  }
  static Recnos ReadAll(KeyedFile& f, const Key& key) {
    Recnos out;
    f.Set(key);
    while (!f.Eof()) {
      f.Next();
      if (ErrorCode() != 0) break;
      out.push_back(f.Pointer());
    }
    return out;
  }

  testutil::TempDir dir;
};

// clang-format off
const StoreTest::Sca kRecords[] = {
    // name          serv    freq (x10^4)  city        county      state bank ch
    {"Fire Dispatch", "FIRE",  1543250,     "Akron",    "Summit",   "OH", 1,   2},  // 1
    {"fire dispatch", "fire",  1543250,     "Akron",    "Summit",   "OH", 1,   1},  // 2
    {"Airport Tower", "AIR",   1187000,     "Cleveland","Cuyahoga", "OH", 2,   1},  // 3
    {"Police",        "POL",   4608750,     "Erie",     "Erie",     "PA", 0,   0},  // 4
    {"Police Car",    "POL",   4608750,     "Akron",    "Summit",   "OH", 1,   3},  // 5
    {"Ambulance",     "EMS",   -150000,     "",         "",         "",   0,   5},  // 6
};
// clang-format on

TEST_F(StoreTest, FiveScandataOrders) {
  for (const auto& r : kRecords) Add(r);
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_NAME), (Recnos{3, 6, 1, 2, 4, 5}));
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_FREQ), (Recnos{6, 3, 1, 2, 4, 5}));
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_STATE), (Recnos{6, 3, 1, 2, 5, 4}));
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_BANK), (Recnos{6, 2, 1, 5, 3}));  // 4 has bank 0/0
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_SERVICE), (Recnos{3, 6, 1, 2, 4, 5}));
  EXPECT_EQ(SCANDATA.Records(), 6u);

  // The memo comes with every read.
  SCA.NAME = "police";
  SCANDATA.Get(SCA.BY_NAME);
  EXPECT_EQ(SCANDATA.Pointer(), 4u);
  EXPECT_EQ(ScandataRecord::REMARKS.str(), "memo of Police");
}

// SET(key, key) with only the leading components filled, the rest blank, as
// the locator does it: NEXT reads the first record from that value.
TEST_F(StoreTest, PartialKeysOfEveryKey) {
  for (const auto& r : kRecords) Add(r);
  SERLIST.Clear();
  for (auto [serv, abvr] : {std::pair{"Police", "POL"}, {"Fire", "FIRE"}, {"Air", "AIR"}}) {
    SER.SERV = serv;
    SER.ABVR = abvr;
    SERLIST.Add();
  }
  PRTCTL.Clear();
  for (const char* name : {"Epson FX-80", "Okidata", "IBM Proprinter"}) {
    PRT.PRINTERNAME = name;
    PRTCTL.Add();
  }
  struct Case {
    const char* what;
    KeyedFile& file;
    const Key& key;
    std::function<void()> fill;
    std::uint32_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {"BY_NAME 'fire'",        SCANDATA, SCA.BY_NAME,    [] { SCA.NAME = "fire"; },               1},
      {"BY_NAME 'Po'",          SCANDATA, SCA.BY_NAME,    [] { SCA.NAME = "Po"; },                 4},
      {"BY_FREQ 460.875",       SCANDATA, SCA.BY_FREQ,    [] { SCA.FREQ.setUnits(4608750); },      4},
      {"BY_FREQ 200",           SCANDATA, SCA.BY_FREQ,    [] { SCA.FREQ.setUnits(2000000); },      4},
      {"BY_STATE 'oh'",         SCANDATA, SCA.BY_STATE,   [] { SCA.STATE = "oh"; },                3},
      {"BY_STATE OH Summit",    SCANDATA, SCA.BY_STATE,   [] { SCA.STATE = "OH"; SCA.COUNTY = "Summit"; }, 1},
      {"BY_STATE 'P'",          SCANDATA, SCA.BY_STATE,   [] { SCA.STATE = "P"; },                 4},
      {"BY_BANK 1",             SCANDATA, SCA.BY_BANK,    [] { SCA.BANK = 1; },                    2},
      {"BY_BANK 1/3",           SCANDATA, SCA.BY_BANK,    [] { SCA.BANK = 1; SCA.CHANNEL = 3; },   5},
      {"BY_SERVICE 'pol'",      SCANDATA, SCA.BY_SERVICE, [] { SCA.SERVABVR = "pol"; },            4},
      {"SLIST 'f'",             SERLIST,  SER.SLIST,      [] { SER.SERV = "f"; },                  2},
      {"SABVR 'p'",             SERLIST,  SER.SABVR,      [] { SER.ABVR = "p"; },                  1},
      {"PRNTNXD 'ibm'",         PRTCTL,   PRT.PRNTNXD,    [] { PRT.PRINTERNAME = "ibm"; },         3},
  };
  // clang-format on
  for (const Case& c : cases) {
    c.file.Clear(Fill::Blank);
    c.fill();
    c.file.Set(c.key, c.key);
    c.file.Next();
    EXPECT_EQ(ErrorCode(), 0) << c.what;
    EXPECT_EQ(c.file.Pointer(), c.expected) << c.what;
  }
}

TEST_F(StoreTest, RecordLeavesAndReentersBankOrder) {
  for (const auto& r : kRecords) Add(r);
  SCANDATA.Get(4);  // bank 0 channel 0: not in BY_BANK
  EXPECT_EQ(SCANDATA.Pointer(SCA.BY_BANK), 0u);
  SCA.BANK = 1;
  SCANDATA.Put();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_BANK), (Recnos{6, 4, 2, 1, 5, 3}));  // 1/0 before 1/1
  SCANDATA.Get(3);
  SCA.BANK = 0;
  SCA.CHANNEL = 0;
  SCANDATA.Put();
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_BANK), (Recnos{6, 4, 2, 1, 5}));
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_NAME), (Recnos{3, 6, 1, 2, 4, 5}));
}

TEST_F(StoreTest, ServiceCodeInOtherCaseRefused) {
  SER.SERV = "Police";
  SER.ABVR = "POL";
  SERLIST.Add();
  ASSERT_EQ(ErrorCode(), 0);
  SER.SERV = "Police local";
  SER.ABVR = "pol";
  // The current record (the one just added) is not counted: a change that
  // keeps the code passes. Adding starts without a current record.
  EXPECT_FALSE(SERLIST.Duplicate(SER.SABVR));
  SERLIST.Get(0);
  EXPECT_TRUE(SERLIST.Duplicate(SER.SABVR));
  SERLIST.Add();
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(SERLIST.Records(), 1u);
  SERLIST.Close();
  SERLIST.Open();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(SERLIST.Records(), 1u);
  SERLIST.Get(2);
  EXPECT_EQ(ErrorCode(), 35);
}

TEST_F(StoreTest, SettingsRecordOneExists) {
  EXPECT_EQ(DEFAULTS.Records(), 1u);
  DEF.USER1 = "junk";
  DEFAULTS.Get(1);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(DEF.USER1.blank());
  DEF.USER1 = "Agency";
  DEF.RESERVED1[0] = 0x7f;  // left as stored
  DEFAULTS.Put();
  ASSERT_EQ(ErrorCode(), 0);

  // Found empty at the next start: a blank record 1 again.
  DEFAULTS.Delete();
  DEFAULTS.Close();
  DEFAULTS.Open();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(DEFAULTS.Records(), 1u);
  DEF.USER1 = "junk";
  DEFAULTS.Get(1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(DEF.USER1.blank());
  DEF.USER2 = "Tone";
  DEFAULTS.Put();
  DEFAULTS.Close();
  DEFAULTS.Open();
  DEFAULTS.Get(1);
  EXPECT_EQ(DEF.USER2.str(), "Tone");
}

TEST_F(StoreTest, ExtremeValuesRoundTrip) {
  Add({"Max", "", 999999999, "", "", "", 255, 255});
  Add({"Min", "", -999999999, "", "", "", 0, 1});
  SCANDATA.Close();
  SCANDATA.Open();
  SCANDATA.Get(1);
  EXPECT_EQ(SCA.FREQ.toString(), "99999.9999");
  EXPECT_EQ(SCA.BANK, 255);
  EXPECT_EQ(SCA.CHANNEL, 255);
  SCANDATA.Get(2);
  EXPECT_EQ(SCA.FREQ.toString(), "-99999.9999");
  EXPECT_EQ(ReadAll(SCANDATA, SCA.BY_FREQ), (Recnos{2, 1}));
}

// Printer codes are raw bytes: every one of the 256 comes back as stored
// (only the trailing blanks of a field are not kept, and come back blank).
TEST_F(StoreTest, PrinterCodesKeepEveryByte) {
  FixedString<20>* fields[] = {&PRT.CPRESSON, &PRT.CPRESSOFF, &PRT.LINES8, &PRT.LINES6};
  for (int start = 0; start < 256; start += 80) {
    PRTCTL.Clear(Fill::Blank);
    PRT.PRINTERNAME = "Raw " + std::to_string(start);
    for (int f = 0; f < 4; ++f)
      for (int i = 0; i < 20; ++i)
        fields[f]->data[i] = static_cast<char>((start + f * 20 + i) % 256);
    const PrtctlRecord stored = PRT;
    PRTCTL.Add();
    ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
    const std::uint32_t r = PRTCTL.Pointer();
    PRTCTL.Close();
    PRTCTL.Open();
    PRTCTL.Clear(Fill::Blank);
    PRTCTL.Get(r);
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_EQ(std::memcmp(&PRT, &stored, sizeof PRT), 0) << start;
  }
}

// No statement of the service reads a whole table to find a record or sorts
// in a temporary tree.
TEST_F(StoreTest, QueryPlansSeekInKeyOrder) {
  for (KeyedFile* f : kRecordFiles) {
    auto plans = f->QueryPlans();
    ASSERT_GT(plans.size(), 10u);
    for (const auto& p : plans) {
      SCOPED_TRACE(std::string(f->def().label) + ": " + p.sql + "\n" + p.plan);
      EXPECT_EQ(p.plan.find("ERROR"), std::string::npos);
      EXPECT_EQ(p.plan.find("TEMP B-TREE"), std::string::npos);
      // Reading every entry of a key (no bound value) walks its index.
      bool fullRead = p.sql.find('?') == std::string::npos;
      for (std::size_t at = p.plan.find("SCAN"); at != std::string::npos;
           at = p.plan.find("SCAN", at + 1)) {
        std::string line = p.plan.substr(at, p.plan.find('\n', at) - at);
        bool inOrder = line.find("USING INDEX") != std::string::npos ||
                       line.find("USING COVERING INDEX") != std::string::npos ||
                       (fullRead && p.sql.find("ORDER BY r.recno") != std::string::npos);
        EXPECT_TRUE(inOrder) << line;
        EXPECT_TRUE(fullRead || p.sql.find("OFFSET") != std::string::npos) << line;
      }
    }
  }
}

}  // namespace
}  // namespace skelmar
