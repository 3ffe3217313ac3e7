// A frequency file of the previous format, as the program made it, opened by
// this one: upgraded in place, every entry kept, the lists in the order of
// the padded code page 437 bytes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_output.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar {
namespace {

using files::ErrorCode;
using Recnos = std::vector<std::uint32_t>;

Recnos Browse(const Key& key) {
  Recnos out;
  SCANDATA.Set(key);
  while (!SCANDATA.Eof()) {
    SCANDATA.Next();
    if (ErrorCode() != 0) break;
    out.push_back(SCANDATA.Pointer());
  }
  return out;
}

TEST(FormatUpgrade, AFileOfThePreviousFormatOpensUpgradedInTheNewOrder) {
  testutil::TempDir dir;
  {
    std::ifstream in(std::string(SKELMAR_SOURCE_DIR) + "/tests/store/data/scandata_v2.sql");
    const std::string sql(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(sql.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open("SCANDATA.DAT", &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
  SCANDATA.Open();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  // 1 "Z\u00a3 Pound", 2 "Z\u00e9 Acute", 3 "[Club]", 4 "Ab x", 5 "zulu", 6 "Ab" Ctrl-A "x";
  // the previous format had BY_NAME 3 6 4 5 1 2.
  EXPECT_EQ(Browse(SCA.BY_NAME), (Recnos{6, 4, 5, 2, 1, 3}));
  EXPECT_EQ(Browse(SCA.BY_FREQ), (Recnos{5, 3, 6, 4, 1, 2}));
  EXPECT_EQ(Browse(SCA.BY_STATE), (Recnos{5, 6, 4, 2, 1, 3}));
  EXPECT_EQ(Browse(SCA.BY_BANK), (Recnos{2, 1, 4, 6}));
  EXPECT_EQ(Browse(SCA.BY_SERVICE), (Recnos{5, 6, 4, 1, 3, 2}));
  SCANDATA.Get(4);
  EXPECT_EQ(SCA.NAME.str(), "Ab x");
  EXPECT_EQ(SCA.CITY.str(), "Espa\xa4ola");
  EXPECT_EQ(SCA.FREQ.units(), 1542800);
  EXPECT_EQ(ScandataRecord::REMARKS.str(), "blank");
  EXPECT_EQ(SCANDATA.Records(), 6u);
  EXPECT_EQ(SCANDATA.Note("service codes due"), "FIRE");
  SCANDATA.Close();
  // The view was made anew with the sort columns.
  EXPECT_EQ(testutil::CommandOutput("sqlite3 SCANDATA.DAT 'SELECT group_concat(recno) FROM "
                                    "(SELECT recno FROM frequencies WHERE name <> \"\" ORDER BY "
                                    "name_key, recno)'"),
            "6,4,5,2,1,3\n");
  EXPECT_EQ(testutil::CommandOutput("sqlite3 SCANDATA.DAT 'PRAGMA integrity_check'"), "ok\n");
  SCANDATA.Open();
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  SCANDATA.Close();
}

}  // namespace
}  // namespace skelmar
