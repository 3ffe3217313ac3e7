// The check of the list: clashes of bank and channel, duplicates, one
// frequency under several names, unknown service codes and a scanner's limits.
#include "reports/list_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_fixture.h"

namespace skelmar::testing {
namespace {

using reports::FindingKind;

class ListCheck : public ReportFixture {
 protected:
  static void Put(const char* name, const char* service, std::int64_t freq, int bank,
                  int channel) {
    Entry e{name, service, freq, "", "", "MO", "", "", bank, channel, "", ""};
    Add(e);
  }
  // What was found, a line a finding: its word and the names of its entries.
  static std::vector<std::string> Found(const reports::ScannerLimits& limits = {}) {
    reports::CheckResult result;
    EXPECT_TRUE(reports::CheckList(limits, &result));
    std::vector<std::string> out;
    for (const reports::Finding& f : result.findings) {
      std::string line = reports::FindingWord(f.kind) + std::string(":");
      for (std::uint32_t recno : f.records) {
        SCANDATA.Get(recno);
        line += " " + SCA.NAME.str();
      }
      out.push_back(line);
    }
    return out;
  }
};

TEST_F(ListCheck, EachKindIsFoundAndGroupedInItsOrder) {
  AddService("Police", "POL");
  AddService("Ham", "ham");
  // clang-format off
  Put("Sheriff", "POL", 1554750, 1, 5);
  Put("Fire", "pol", 1541000, 1, 5);   // 1/5 again
  Put("Unbanked", "POL", 1541100, 0, 5);   // no bank: no clash
  Put("Calling", "HAM", 1465200, 2, 1);
  Put("CALLING ", "Ham", 1465200, 2, 2);   // same name ignoring case
  Put("Simplex", "HAM", 1465200, 2, 3);
  Put("No freq A", "POL", 0, 0, 0);   // frequency 0: nobody's
  Put("No freq A", "POL", 0, 0, 0);   // duplicate
  Put("Weather", "WX", 1625500, 3, 1);
  Put("Weather 2", "wx", 1624000, 3, 2);
  Put("No code", "", 1624250, 3, 3);
  // clang-format on
  EXPECT_EQ(Found(), (std::vector<std::string>{
                         "clash: Sheriff Fire",
                         "duplicate: Calling CALLING",
                         "same frequency: Calling CALLING Simplex",
                         "unknown service: Weather Weather 2",
                     }));
}

TEST_F(ListCheck, ACleanListHasNoFindingAndTheLimitsCountOnlyWhenAsked) {
  AddService("Marine", "MAR");
  Put("Marine 16", "MAR", 1568000, 12, 60);
  Put("Marine 9", "MAR", 1564500, 10, 50);
  Put("Marine 22", "MAR", 1571000, 3, 51);
  Put("Unplaced", "MAR", 1572000, 0, 0);
  EXPECT_TRUE(Found().empty());
  reports::ScannerLimits bc125;
  ASSERT_TRUE(reports::LimitsOfScanner("BC125", &bc125));
  EXPECT_FALSE(reports::LimitsOfScanner("bc126", &bc125));
  EXPECT_EQ(Found(bc125), (std::vector<std::string>{
                              "bank limit: Marine 16",
                              "channel limit: Marine 22 Marine 16",
                          }));
  reports::CheckResult result;
  ASSERT_TRUE(reports::CheckList(bc125, &result));
  EXPECT_FALSE(result.Troubled());  // only a clash or a duplicate troubles the list
}

}  // namespace
}  // namespace skelmar::testing
