// Page breaks of the reports: a group header never splits across pages, a
// service page holds at most 17 entries, the pocket list closes its box only
// at the end.
#include <gtest/gtest.h>

#include <string>

#include "report_fixture.h"

namespace skelmar::testing {
namespace {

class ReportPages : public ReportFixture {
 protected:
  static std::string Name(int i) { return "Entry " + std::to_string(1000 + i); }
  static void AddMany(int count, const std::string& state, const std::string& service,
                      int bank = 0) {
    SCANDATA.BeginBatch();
    for (int i = 1; i <= count; ++i)
      Add({state + " " + Name(i), service, 1460000 + i, "City", "County", state, " ", "", bank,
           bank ? i : 0, "", ""});
    SCANDATA.EndBatch();
  }
};

TEST_F(ReportPages, AGroupHeaderThatWouldSplitMovesToTheNextPage) {
  // Page 1: header 3, "AA" box and headings 5, 45 entries (50 body lines),
  // its group footer (51). The "BB" header (5 lines) would end at 56 > 53.
  AddService("Police", "POL");
  AddMany(45, "AA", "POL");
  AddMany(1, "BB", "POL");
  const std::vector<std::string> pages = Pages(Report(ReportId::State));
  ASSERT_EQ(pages.size(), 2u);
  const std::string boxTop = C(218) + C(196, 4) + C(191) + LF + CR;
  EXPECT_EQ(Count(pages[0], boxTop), 1);
  EXPECT_EQ(Count(pages[1], boxTop), 1);
  EXPECT_NE(pages[1].find(C(179) + " BB " + C(179)), std::string::npos);
  // The first page's footer after the 51 lines: 2 lines of blank fill.
  const std::string end1 = C(223, 83) + CR + LF + CR + CR + LFs(2) + LF + CR + "Page" + B(1) +
                           "  1" + CR + LF + LF + CR + FF + CR;
  EXPECT_EQ(pages[0].substr(pages[0].size() - end1.size()), end1);
  // Every page is 59 lines: 3 header, 53 body, 3 footer.
  for (const std::string& p : pages) EXPECT_EQ(Count(p, LF), 59);
}

TEST_F(ReportPages, APageHoldingExactlyTheBodyEndsWithoutFill) {
  // Name report: 51 entries fill the body exactly; the 52nd starts page 2.
  AddService("Police", "POL");
  AddMany(52, "AA", "POL");
  const std::vector<std::string> pages = Pages(Report(ReportId::Name));
  ASSERT_EQ(pages.size(), 2u);
  const std::string lastDetail = "AA " + Name(51);
  const std::size_t at = pages[0].find(lastDetail);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(pages[0].substr(at + 30 + 4 + 9 + 4 + 20 + 4 + 2),
            CR + LF + CR + CR + LF + CR + "Page" + B(1) + "  1" + CR + LF + LF + CR + FF + CR);
  EXPECT_NE(pages[1].find("AA " + Name(52)), std::string::npos);
}

TEST_F(ReportPages, ServicePagesHoldSixteenEntriesUnderTheHeaderThenSeventeen) {
  AddService("Police", "POL");
  AddMany(40, "AA", "POL");
  const std::vector<std::string> pages = Pages(Report(ReportId::Service));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(Count(pages[0], "City -"), 16);  // 3 + 16 x 3 = 51 of 52 lines
  EXPECT_EQ(Count(pages[1], "City -"), 17);  // 51 of 52
  EXPECT_EQ(Count(pages[2], "City -"), 7);
  for (const std::string& p : pages) EXPECT_EQ(Count(p, LF), 59);
}

TEST_F(ReportPages, APocketListOf150EntriesTakesPagesOf73And73And4) {
  Settings("", "");
  AddMany(150, "AA", "POL", 1);
  const std::vector<std::string> pages = Pages(Report(ReportId::BankPocket));
  ASSERT_EQ(pages.size(), 3u);
  const std::string top = C(201) + C(205, 45) + C(187);
  const std::string bottom = C(200) + C(205, 45) + C(188);
  const std::string detailEnd = C(186) + CR + LF;
  const int details[] = {73, 73, 4};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(p + 1);
    EXPECT_EQ(Count(pages[static_cast<std::size_t>(p)], top), 1);
    EXPECT_EQ(Count(pages[static_cast<std::size_t>(p)], bottom), p == 2 ? 1 : 0);
    // The heading line ends like a detail: one more than the details.
    EXPECT_EQ(Count(pages[static_cast<std::size_t>(p)], detailEnd), details[p] + 1);
    EXPECT_EQ(Count(pages[static_cast<std::size_t>(p)], LF), 77);
  }
  // The last page: 4 entries and the bottom border, then 68 lines of fill (73 less 5)
  // before the footer's blank control strings.
  const std::string tail = bottom + CR + LF + CR + CR + LFs(68) + B(41) + CR + LF + CR + FF + CR;
  EXPECT_EQ(pages[2].substr(pages[2].size() - tail.size()), tail);
}

}  // namespace
}  // namespace skelmar::testing
