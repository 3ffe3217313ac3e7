// The Check list report run from its procedure on the screen: the findings
// grouped by kind on the report writer's pages, and a clean list saying so.
#include <gtest/gtest.h>

#include <string>

#include "pictures.h"
#include "platform/host/clock.h"
#include "report_fixture.h"
#include "reports/report_procs.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class CheckReport : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    TodayDate = host::DayNumber(2026, 12, 24);
  }
  static void Put(const char* name, const char* service, std::int64_t freq, int bank,
                  int channel) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.SERVABVR = service;
    SCA.FREQ.setUnits(freq);
    SCA.STATE = "MO";
    SCA.BANK = static_cast<std::uint8_t>(bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(channel);
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  // The report sent to a file through the destination dialog.
  std::string ToFile() {
    backend.keys("f").keys("check.txt").key(k::Enter);
    EXPECT_TRUE(Run(CHECKLIST));
    return ReadFile("check.txt");
  }
};

TEST_F(CheckReport, FindingsAreGroupedByKindOnTheReportsPages) {
  AddService("Police", "POL");
  AddService("Ham", "HAM");
  Put("Greene Sheriff", "POL", 1554750, 1, 5);
  Put("Greene Fire", "FIRE", 1541000, 1, 5);
  Put("Calling", "HAM", 1465200, 2, 1);
  Put("calling", "HAM", 1465200, 2, 2);
  Put("Simplex", "HAM", 1465200, 2, 3);
  EXPECT_TRUE(PageIs(ToFile(), R"(
      |                               Check of the List|
      |␍                                    12/24/26|
      ||
      |␍Name                            Frequency   Bank  Channel   Service|
      |␍════════════════════════════════════════════════════════════════════════════════␍|
      |␍Same bank and channel                             |
      |␍──────────────────────────────────────────────────␍|
      |␍Greene Sheriff                   155.4750      1      5     POL  ␍|
      |␍Greene Fire                      154.1000      1      5     FIRE ␍|
      |␍␍|
      |␍Duplicates: same frequency, same name             |
      |␍──────────────────────────────────────────────────␍|
      |␍Calling                          146.5200      2      1     HAM  ␍|
      |␍calling                          146.5200      2      2     HAM  ␍|
      |␍␍|
      |␍Same frequency                                    |
      |␍──────────────────────────────────────────────────␍|
      |␍Calling                          146.5200      2      1     HAM  ␍|
      |␍calling                          146.5200      2      2     HAM  ␍|
      |␍Simplex                          146.5200      2      3     HAM  ␍|
      |␍␍|
      |␍Service code not in the service list              |
      |␍──────────────────────────────────────────────────␍|
      |␍Greene Fire                      154.1000      1      5     FIRE ␍|
      |␍␍␍|
      || x32   // 51 body lines
      |␍Page   1␍|
      ||
      |␍␌␍|
  )"));
}

TEST_F(CheckReport, ACleanListSaysSo) {
  Put("Greene Sheriff", "", 1554750, 1, 5);
  EXPECT_TRUE(PageIs(ToFile(), R"(
      |                               Check of the List|
      |␍                                    12/24/26|
      ||
      |␍Name                            Frequency   Bank  Channel   Service|
      |␍════════════════════════════════════════════════════════════════════════════════␍|
      |␍Nothing found: the list is clean.␍|
      |␍␍|
      || x50
      |␍Page   1␍|
      ||
      |␍␌␍|
  )"));
}

}  // namespace
}  // namespace skelmar::testing
