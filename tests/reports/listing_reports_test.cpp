// The ten reports on a small list, byte for byte as their layout tables give
// them; the service reports and the selected service take "pol" and "POL" as
// one service.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pictures.h"
#include "report_fixture.h"
#include "store/name_order_cases.h"

namespace skelmar::testing {
namespace {

// Three entries that give the groupings something to join and to split: two share a frequency, two
// share a state, and two have the same service in different case. One of them has no bank.
class Listings : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    // Added in reverse alphabetical order, so that a sorted service list cannot come from the
    // order of entry.
    AddService("Police", "POL");
    AddService("Fire", "FIR");
    AddService("Ambulance", "AMB");
    // clang-format off
    Add({"Ashby Police",   "POL", 1554750, "Ashby",   "Middlesex", "MA", "X", "06/15/98", 1, 2, "Car 1", "Base"});
    // Bank and channel 0 mean none, so this entry must be missing from the bank reports. The
    // frequency is in ten-thousandths: 4831625 prints as 483.1625.
    Add({"Boston Fire",    "FIR", 4831625, "Boston",  "Suffolk",   "MA", " ", "",         0, 0, "",      ""});
    // The lower case code is deliberate: the service reports must put this entry with "POL".
    Add({"Concord Police", "pol", 1554750, "Concord", "Merrimack", "NH", " ", "",         5, 7, "",      ""});
    // clang-format on
  }

  static std::string Freq(const std::string& nine) { return nine; }  // as @n9.4 shows it
  // The date the reports are expected to print. It is written out again in the state and service
  // headers and in the empty list test, so a change here has to be made there too.
  static const std::string& Today() {
    static const std::string t = "12/24/26";
    return t;
  }
  // The footer of most listings after a page holding `lines` body lines.
  static std::string ListingFooter(int body, int lines, const std::string& page = "  1") {
    // Fills the page so that the page line falls at a fixed place. `body` is the room between
    // header and footer and `lines` the line feeds already printed there, group boxes, headings
    // and rules included; it must not exceed `body`. The name report has 51 - 3 = 48 to fill.
    return CR + LFs(body - lines) + LF + CR + "Page" + B(1) + page + CR + LF + LF + CR + FF + CR;
  }
  static std::string ShortFooter(int body, int lines) {
    // Unlike the listing footer, there is no line feed of its own between the fill and the page
    // line. A body one larger makes up for it: 54 - 7 here advances as far as 53 - 7 plus one
    // there.
    return CR + LFs(body - lines) + "Page" + B(1) + "  1" + CR + LF + LF + CR + FF + CR;
  }
};

// The pages below are in the page form (pictures.h): a line a LF, CR "␍",
// FF "␌", ESC "␛".
TEST_F(Listings, NameReport) {
  EXPECT_TRUE(PageIs(Report(ReportId::Name), R"(
      |                                  Data By Name|
      |␍                                    12/24/26|
      ||
      |␍Name                              Frequency    Service               State|
      |␍════════════════════════════════════════════════════════════════════════════════␍|
      |␍Ashby Police                       155.4750    Police                  MA␍|
      |␍Boston Fire                        483.1625    Fire                    MA␍|
      |␍Concord Police                     155.4750    Police                  NH␍|
      |␍␍␍|
      || x48   // 51 body lines, 3 used
      |␍Page   1␍|
      ||
      |␍␌␍|
  )"));
}

// Takes three lines. The frequency must be nine characters wide, leading blank included, for 2 + 9
// + 3 to fill the 14 of the frame.
std::string FreqBox(const std::string& freq) {
  return C(218) + C(196, 14) + C(191) + LF + CR + C(179) + B(2) + freq + B(3) + C(179) + LF + CR +
         C(192) + C(196, 14) + C(217) + LF + CR;
}
std::string FreqDetail(const std::string& name, const std::string& service, const std::string& city,
                       const std::string& state) {
  return Pad(name, 30) + B(2) + Pad(service, 20) + B(2) + Pad(city, 20) + B(2) + state + CR + LF +
         CR;
}

TEST_F(Listings, FrequencyReportGroupsByFrequency) {
  const std::string header =
      B(32) + "Data By Frequency" + LF + CR + B(35) + Today() + CR + LF + LF + CR;
  const std::string heading = "Name" + B(28) + "Service" + B(16) + "City" + B(15) + "State";
  // Five lines before the first detail: three for the box, one for the heading and one for the
  // rule.
  auto group = [&](const std::string& freq) {
    return FreqBox(freq) + heading + LF + CR + C(205, 80) + CR + LF + CR;
  };
  const std::string footer = C(223, 80) + CR + LF + CR;
  // The 15 body lines are 5 + 2 + 1 for the first group and 5 + 1 + 1 for the second, the last 1
  // being the closing bar. The page header is not counted.
  const std::string expected =
      header + group(" 155.4750") + FreqDetail("Ashby Police", "Police", "Ashby", "MA") +
      FreqDetail("Concord Police", "Police", "Concord", "NH") + footer + group(" 483.1625") +
      FreqDetail("Boston Fire", "Fire", "Boston", "MA") + footer + CR + ListingFooter(53, 15);
  EXPECT_EQ(Report(ReportId::Frequency), expected);
}

TEST_F(Listings, SelectedFrequencyListsThatFrequencyOnly) {
  const std::string header =
      B(32) + "Data By Frequency" + LF + CR + B(35) + Today() + CR + LF + LF + CR;
  // The gaps are 15 and 17 here but 16 and 15 in the grouped report, so the two headings cannot
  // share one string.
  const std::string heading = "Name" + B(28) + "Service" + B(15) + "City" + B(17) + "State";
  // Eight lines: five of box and heading, two details and the blank line that stands where the
  // grouped report has its bar.
  const std::string expected = header + FreqBox(" 155.4750") + heading + LF + CR + C(205, 80) + CR +
                               LF + CR + FreqDetail("Ashby Police", "Police", "Ashby", "MA") +
                               FreqDetail("Concord Police", "Police", "Concord", "NH") + CR + LF +
                               CR + CR + ListingFooter(53, 8);
  reports::Filter f;
  f.frequencyUnits = 1554750;
  EXPECT_EQ(Report(ReportId::SelectedFrequency, f), expected);
}

TEST_F(Listings, SelectedFrequencyNobodyHasPrintsTheBoxWithTheChosenFrequency) {
  // 146.5200 < 155.4750: the read meets the Ashby entry first and stops there.
  const std::string header =
      B(32) + "Data By Frequency" + LF + CR + B(35) + Today() + CR + LF + LF + CR;
  const std::string heading = "Name" + B(28) + "Service" + B(15) + "City" + B(17) + "State";
  // The box must show the frequency asked for, not that of the entry the read stopped at. With no
  // details the body is 5 + 1 = 6 lines.
  const std::string expected = header + FreqBox(" 146.5200") + heading + LF + CR + C(205, 80) + CR +
                               LF + CR + CR + LF + CR + CR + ListingFooter(53, 6);
  reports::Filter f;
  f.frequencyUnits = 1465200;
  EXPECT_EQ(Report(ReportId::SelectedFrequency, f), expected);
}

// Five lines, as for a frequency group. The state must be two characters to fill the box, so a
// blank state is passed as two blanks.
std::string StateGroup(const std::string& state) {
  return C(218) + C(196, 4) + C(191) + LF + CR + C(179) + B(1) + state + B(1) + C(179) + LF + CR +
         C(192) + C(196, 4) + C(217) + LF + CR + "Name" + B(27) + "Frequency" + B(2) + "City" +
         B(17) + "Service" + LF + CR + C(205, 83) + CR + LF + CR;
}
// The columns add up to the 83 of the rule and the closing bar: 30 + 1 + 9 + 2 + 20 + 1 + 20.
std::string StateDetail(const std::string& name, const std::string& freq, const std::string& city,
                        const std::string& service) {
  return Pad(name, 30) + B(1) + freq + B(2) + Pad(city, 20) + B(1) + Pad(service, 20) + CR + LF +
         CR;
}
// Lies outside the fixture class because the empty list test uses it too, so the date is a literal
// rather than Today(), which is a protected member.
const std::string kStateHeader =
    B(34) + "Data By State" + LF + CR + B(36) + "12/24/26" + CR + LF + LF + CR;
const std::string kStateFooter = C(223, 83) + CR + LF + CR;

TEST_F(Listings, StateReportGroupsByStateThenCountyCityName) {
  // Within MA the county decides: Middlesex comes before Suffolk. The lines are 5 + 2 + 1 and 5 +
  // 1 + 1, 15 in all.
  const std::string expected = kStateHeader + StateGroup("MA") +
                               StateDetail("Ashby Police", " 155.4750", "Ashby", "Police") +
                               StateDetail("Boston Fire", " 483.1625", "Boston", "Fire") +
                               kStateFooter + StateGroup("NH") +
                               StateDetail("Concord Police", " 155.4750", "Concord", "Police") +
                               kStateFooter + CR + ListingFooter(53, 15);
  EXPECT_EQ(Report(ReportId::State), expected);
}

TEST_F(Listings, SelectedStateHasItsOwnShortFooter) {
  // One group with one detail: 5 + 1 + 1 = 7 lines.
  const std::string expected = kStateHeader + StateGroup("NH") +
                               StateDetail("Concord Police", " 155.4750", "Concord", "Police") +
                               kStateFooter + CR + ShortFooter(54, 7);
  reports::Filter f;
  f.state = "NH";
  EXPECT_EQ(Report(ReportId::SelectedState, f), expected);
}

TEST_F(Listings, SelectedStateNobodyHasPrintsTheBoxWithTheChosenState) {
  // "MA" < "ME" < "NH": the buffer would hold the NH entry after the read.
  const std::string expected =
      kStateHeader + StateGroup("ME") + kStateFooter + CR + ShortFooter(54, 6);
  reports::Filter f;
  f.state = "ME";
  EXPECT_EQ(Report(ReportId::SelectedState, f), expected);
}

// The rule belongs to the page header here, so it does not count as a body line in the service
// reports.
const std::string kServiceHeader = B(26) + "Tarsivellmorquin Data By Service" + LF + CR + B(36) +
                                   "12/24/26" + LF + LF + CR + C(205, 79) + CR + LF + CR;
// Three lines, with no column heading. The description is padded to 20, which with a blank on
// either side fills the 22 of the frame.
std::string ServiceGroup(const std::string& desc) {
  return C(218) + C(196, 22) + C(191) + LF + CR + C(179) + B(1) + Pad(desc, 20) + B(1) + C(179) +
         LF + CR + C(192) + C(196, 22) + C(217) + CR + LF + CR;
}
// Three lines for an entry, the rule included. Frequency and date come in as printed text, not
// from the entry; an empty date still takes its eight columns, so it is passed as B(8).
std::string ServiceDetail(const Entry& e, const std::string& freq, const std::string& date) {
  return Pad(e.name, 30) + B(6) + freq + B(4) + "City -" + B(1) + Pad(e.city, 20) + LF + CR + B(3) +
         "Monitored -" + B(1) + e.monitor + B(1) + date + B(5) + "County -" + B(1) +
         Pad(e.county, 20) + B(2) + "State -" + B(1) + e.state + LF + CR + C(196, 79) + CR + LF +
         CR;
}
// These copies serve ServiceDetail alone, which reads name, city, county, state and monitor mark.
// The frequency and date in them are placeholders; the names and places must match what SetUp
// adds.
const Entry kAshby{"Ashby Police", "POL", 0, "Ashby", "Middlesex", "MA", "X", "", 0, 0, "", ""};
const Entry kBoston{"Boston Fire", "FIR", 0, "Boston", "Suffolk", "MA", " ", "", 0, 0, "", ""};
const Entry kConcord{
    "Concord Police", "pol", 0, "Concord", "Merrimack", "NH", " ", "", 0, 0, "", ""};

TEST_F(Listings, ServiceReportTakesLowerAndUpperCaseCodesAsOneService) {
  EXPECT_TRUE(PageIs(Report(ReportId::Service), R"(
      |                          Tarsivellmorquin Data By Service|
      |␍                                    12/24/26|
      ||
      |␍═══════════════════════════════════════════════════════════════════════════════␍|
      |␍┌──────────────────────┐|
      |␍│ Fire                 │|
      |␍└──────────────────────┘␍|
      |␍Boston Fire                          483.1625    City - Boston              |
      |␍   Monitored -                County - Suffolk               State - MA|
      |␍───────────────────────────────────────────────────────────────────────────────␍|
      |␍␍┌──────────────────────┐|
      |␍│ Police               │|
      |␍└──────────────────────┘␍|
      |␍Ashby Police                         155.4750    City - Ashby               |
      |␍   Monitored - X 06/15/98     County - Middlesex             State - MA|
      |␍───────────────────────────────────────────────────────────────────────────────␍|
      |␍Concord Police                       155.4750    City - Concord             |
      |␍   Monitored -                County - Merrimack             State - NH|
      |␍───────────────────────────────────────────────────────────────────────────────␍|
      |␍␍␍␍|
      || x37
      |␍Page   1␍|
      ||
      |␍␌␍|
  )"));
}

TEST_F(Listings, SelectedServiceListsEveryCaseOfTheCode) {
  const std::string expected =
      kServiceHeader + ServiceGroup("Police") + ServiceDetail(kAshby, " 155.4750", "06/15/98") +
      ServiceDetail(kConcord, " 155.4750", B(8)) + CR + CR + ListingFooter(52, 9);
  reports::Filter f;
  // The filter is in capitals, yet the entry stored as "pol" must be listed too: 3 + 3 + 3 = 9
  // lines.
  f.service = "POL";
  EXPECT_EQ(Report(ReportId::SelectedService, f), expected);
}

TEST_F(Listings, SelectedServiceNobodyHasPrintsItsDescription) {
  // No entry carries AMB, so the description in the box can come only from the service record. The
  // box alone makes 3 lines.
  const std::string expected =
      kServiceHeader + ServiceGroup("Ambulance") + CR + CR + ListingFooter(52, 3);
  reports::Filter f;
  f.service = "AMB";
  EXPECT_EQ(Report(ReportId::SelectedService, f), expected);
}

TEST_F(Listings, ServiceCodeListRepeatsTheHeadingsForEachService) {
  const std::string header = B(33) + "Service Listing" + LF + CR + B(36) + Today() + CR + LF + CR;
  const std::string headings =
      "Serivce" + B(16) + "Service Code" + LF + CR + C(196, 20) + B(3) + C(196, 12) + CR + LF + CR;
  // Three lines for a service, two of them headings, hence 9 for the three services. The CR at the
  // end adds none.
  auto entry = [&](const std::string& desc, const std::string& code) {
    return headings + Pad(desc, 20) + B(6) + Pad(code, 5) + CR + LF + CR + CR;
  };
  const std::string expected = header + entry("Ambulance", "AMB") + entry("Fire", "FIR") +
                               entry("Police", "POL") + CR + ShortFooter(55, 9);
  EXPECT_EQ(Report(ReportId::ServiceCodes), expected);
}

TEST_F(Listings, StandardBankReportSkipsEntriesWithoutABank) {
  // A channel without a bank: neither this entry nor Boston Fire, which has neither, may appear
  // below.
  Add({"Dover Harbor", "FIR", 1567000, "Dover", "Strafford", "NH", " ", "", 0, 3, "", ""});
  // The first label tests trimming and cutting: its leading blanks go and ten characters are left,
  // "Unit Numbe". The second is shorter and is padded to ten.
  Settings("  Unit Number", "Tone");
  const std::string header = B(31) + "Bank/Channel Report" + LF + LF + CR + "Bank" + B(2) +
                             "Channel" + B(2) + "Name" + B(28) + "Frequency" + B(2) + "Unit Numbe" +
                             B(2) + Pad("Tone", 10) + LF + CR + C(196, 4) + B(2) + C(196, 7) +
                             B(2) + C(196, 30) + B(2) + C(196, 9) + B(2) + C(196, 10) + B(2) +
                             C(196, 10) + CR + LF + CR;
  // Banks are set right in two columns and channels in three. The fill is 52 because two details
  // are taken from the 54 that a page without entries leaves.
  const std::string expected =
      header + " 1" + B(6) + "  2" + B(4) + Pad("Ashby Police", 30) + B(2) + " 155.4750" + B(2) +
      Pad("Car 1", 10) + B(2) + Pad("Base", 10) + CR + LF + CR + " 5" + B(6) + "  7" + B(4) +
      Pad("Concord Police", 30) + B(2) + " 155.4750" + B(2) + B(10) + B(2) + B(10) + CR + LF + CR +
      CR + CR + LFs(52) + CR + LF + CR + FF + CR;
  EXPECT_EQ(Report(ReportId::BankStandard), expected);
}

TEST_F(Listings, PocketBankReportFramesItsPageInThePrinterCodes) {
  Settings("", "", "\x0F", "\x1B" "0", "\x12", "\x1B" "2");
  // The condensed and 8-lines codes open the page, each padded to 20; the
  // normal and 6-lines codes end it.
  EXPECT_TRUE(PageIs(Report(ReportId::BankPocket), R"(
      |␏                    ␛0                  |
      |␍╔═════════════════════════════════════════════╗|
      |␍║Bank  Channel  Name                          ║␍|
      |␍║ 1.....  2.....Ashby Police                  ║␍|
      |␍║ 5.....  7.....Concord Police                ║␍|
      |␍╚═════════════════════════════════════════════╝␍|
      |␍␍|
      || x69
      |␒                    ␛2                  ␍|
      |␍␌␍|
  )"));
}

}  // namespace
}  // namespace skelmar::testing

namespace skelmar::testing {
namespace {

// Adds no entries of its own, so the reports run on an empty list.
class EmptyList : public ReportFixture {};

TEST_F(EmptyList, GivesThePageAloneOrOneGroupOfABlankValue) {
  const std::string nameHeader = B(34) + "Data By Name" + LF + CR + B(36) + "12/24/26" + LF + LF +
                                 CR + "Name" + B(30) + "Frequency" + B(4) + "Service" + B(15) +
                                 "State" + LF + CR + C(205, 80) + CR + LF + CR;
  // The tail of ListingFooter without its leading CR and fill, which the expectations below write
  // out themselves.
  const std::string pageFooter = LF + CR + "Page" + B(1) + "  1" + CR + LF + LF + CR + FF + CR;
  EXPECT_EQ(Report(ReportId::Name), nameHeader + CR + CR + LFs(51) + pageFooter);
  // The state report still prints one group, with a blank state: five lines of box and heading and
  // the closing bar, hence 53 - 6.
  EXPECT_EQ(Report(ReportId::State),
            kStateHeader + StateGroup("  ") + kStateFooter + CR + CR + LFs(53 - 6) + pageFooter);
  // A frequency of 0 under @n9.4: three blanks, "0.0000".
  const std::string freq = Report(ReportId::Frequency);
  // Looks for the box line alone, so the rest of this page is not compared here.
  EXPECT_NE(freq.find(C(179) + B(2) + "   0.0000" + B(3) + C(179)), std::string::npos);
}

}  // namespace
}  // namespace skelmar::testing

namespace skelmar::testing {
namespace {

// Entries in no bank: one with a channel (it is in the bank order, and
// skipped), one with neither.
class NoBank : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    // Blank labels, so the two label columns of the heading are ten blanks each.
    Settings("", "");
    Add({"Boston Fire", "FIR", 4831625, "Boston", "Suffolk", "MA", " ", "", 0, 3, "", ""});
    Add({"Dover Harbor", "FIR", 1567000, "Dover", "Strafford", "NH", " ", "", 0, 0, "", ""});
  }
};

TEST_F(NoBank, TheBankReportsGiveTheirPageAndThePocketBoxAlone) {
  // No detail is printed, so the whole body of 54 is fill.
  const std::string standard =
      B(31) + "Bank/Channel Report" + LF + LF + CR + "Bank" + B(2) + "Channel" + B(2) + "Name" +
      B(28) + "Frequency" + B(2) + B(10) + B(2) + B(10) + LF + CR + C(196, 4) + B(2) + C(196, 7) +
      B(2) + C(196, 30) + B(2) + C(196, 9) + B(2) + C(196, 10) + B(2) + C(196, 10) + CR + LF + CR +
      CR + CR + LFs(54) + CR + LF + CR + FF + CR;
  EXPECT_EQ(Report(ReportId::BankStandard), standard);

  // B(41) is the line of printer codes with both empty: 20 + 1 + 20. The bottom edge of the frame
  // follows the heading directly, and the fill is the full 72.
  const std::string pocket = B(41) + LF + CR + C(201) + C(205, 45) + C(187) + LF + CR + C(186) +
                             "Bank" + B(2) + "Channel" + B(2) + "Name" + B(26) + C(186) + CR + LF +
                             CR + C(200) + C(205, 45) + C(188) + CR + LF + CR + CR + LFs(72) +
                             B(41) + CR + LF + CR + FF + CR;
  EXPECT_EQ(Report(ReportId::BankPocket), pocket);
}

}  // namespace
}  // namespace skelmar::testing

namespace skelmar::testing {
namespace {

// Entries whose names run in another order than each report's key.
class KeyOrders : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    Settings("", "");
    // clang-format off
    Add({"Alpha",   "FIR", 4600000, "Boston", "Suffolk", "MA", " ", "", 9, 1, "", ""});
    // Shares frequency, service, state and county with Charlie. The name then puts Bravo first,
    // except in the state report, where the city does the opposite: Lynn before Salem.
    Add({"Bravo",   "POL", 1550000, "Salem",  "Essex",   "MA", " ", "", 2, 8, "", ""});
    // Has no bank, so the bank reports must leave it out.
    Add({"Charlie", "POL", 1550000, "Lynn",   "Essex",   "MA", " ", "", 0, 0, "", ""});
    // Last by name and county, first by state, so a wrong order of the state key's parts shows. In
    // bank 2 its channel 3 puts it before Bravo's 8.
    Add({"Delta",   "AMB",  330000, "Hamden", "Zed",     "CT", " ", "", 2, 3, "", ""});
    // clang-format on
  }
  // The names as the report prints them, in the order they appear.
  static std::vector<std::string> Names(const std::string& bytes) {
    // Notes where a name first occurs and leaves out a name that is missing, which is how the bank
    // reports come to three. The names must not occur in headings or other fields, or the position
    // would be wrong.
    std::vector<std::pair<std::size_t, std::string>> found;
    for (const char* n : {"Alpha", "Bravo", "Charlie", "Delta"})
      if (std::size_t at = bytes.find(n); at != std::string::npos) found.emplace_back(at, n);
    // Pairs compare by position first, so the names fall into the order of the printed page.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.second);
    return names;
  }
};

// The names of the order table in every listing whose key ends with the
// name, their other key fields equal: in the order of their padded code page
// bytes. (A detail line begins with its name in 30 columns.)
TEST_F(ReportFixture, ListingsOrderNamesByTheirCodePageBytes) {
  Settings("", "");
  const std::vector<std::string>& names = testutil::NamesInKeyOrder();
  for (std::size_t i = names.size(); i-- > 0;)
    Add({names[i], "FIR", 4600000, "Boston", "Suffolk", "MA", " ", "", 1, 1, "", ""});
  for (ReportId id : {ReportId::Name, ReportId::Frequency, ReportId::State, ReportId::Service}) {
    SCOPED_TRACE(static_cast<int>(id));
    std::vector<std::string> listed;
    const std::string bytes = Report(id);
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find('\n', at);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(at, end - at);
      line.erase(0, line.find_first_not_of('\r'));
      for (const std::string& n : names)
        if (line.compare(0, 30, Pad(n, 30)) == 0) listed.push_back(n);
      at = end + 1;
    }
    EXPECT_EQ(listed, names);
  }
}

TEST_F(KeyOrders, EachReportListsInTheOrderOfItsKey) {
  using V = std::vector<std::string>;
  struct Case {
    ReportId id;
    V names;
  };
  // clang-format off
  const Case cases[] = {
      {ReportId::Name,         {"Alpha", "Bravo", "Charlie", "Delta"}},
      {ReportId::Frequency,    {"Delta", "Bravo", "Charlie", "Alpha"}},  // frequency, then name
      {ReportId::State,        {"Delta", "Charlie", "Bravo", "Alpha"}},  // state, county, city, name
      {ReportId::Service,      {"Delta", "Alpha", "Bravo", "Charlie"}},  // service code, then name
      {ReportId::BankStandard, {"Delta", "Bravo", "Alpha"}},             // bank, channel; no bank left out
      {ReportId::BankPocket,   {"Delta", "Bravo", "Alpha"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The cases share one expectation, so the report's number is added to a failure message to
    // tell them apart.
    SCOPED_TRACE(static_cast<int>(c.id));
    EXPECT_EQ(Names(Report(c.id)), c.names);
  }
}

}  // namespace
}  // namespace skelmar::testing
