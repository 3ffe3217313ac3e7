// The table of formats as the verbs and their documents read it: every name
// --format takes finds its row, each way lists the formats that can go it,
// and the manual page's and the README's synopses list the names of the
// table, so neither can go stale when a format is added.
#include <gtest/gtest.h>

#include <string>

#include "exchange/formats.h"
#include "source_text.h"

namespace skelmar::testing {
namespace {

using exchange::Format;
using exchange::FormatRow;
using exchange::Way;

TEST(FormatTable, EveryNameFindsItsRowAndEachWayListsItsFormats) {
  for (const FormatRow& row : exchange::Formats()) {
    EXPECT_EQ(exchange::FormatNamed(row.name), row.format) << row.name;
    EXPECT_EQ(&exchange::RowOf(row.format), &row) << row.name;
    EXPECT_TRUE(row.rows || row.write) << row.name << " goes neither way";
    EXPECT_TRUE(!row.recognise || row.rows) << row.name << " is recognised but not read";
  }
  EXPECT_EQ(exchange::FormatNamed("CHIRP"), Format::Chirp);
  EXPECT_EQ(exchange::FormatNamed("csv"), std::nullopt);
  EXPECT_EQ(exchange::FormatNames(Way::Export, &FormatRow::name, "|").find("radioreference"),
            std::string::npos);
  // A sentence's list: "a, b or c".
  const std::string choice = exchange::FormatChoice(Way::Import, &FormatRow::name);
  ASSERT_NE(choice.rfind(" or "), std::string::npos) << choice;
  EXPECT_EQ(choice.find(", ", choice.rfind(" or ")), std::string::npos) << choice;
}

TEST(FormatTable, TheManualPageAndTheReadmeListTheNamesOfTheTable) {
  const std::string man = Flattened("man/skelmar.1");
  const std::string readme = Flattened("README.md");
  for (Way way : {Way::Import, Way::Export}) {
    const char* verb = way == Way::Import ? "import" : "export";
    // The manual page writes a hyphen as "\-".
    std::string names;
    for (char c : exchange::FormatNames(way, &FormatRow::name, " | "))
      names += c == '-' ? std::string("\\-") : std::string(1, c);
    const std::string inMan =
        std::string(".B ") + verb + " .I FILE .RB [ \\-\\-format .BR " + names + " ]";
    EXPECT_NE(man.find(inMan), std::string::npos) << "man/skelmar.1 should read: " << inMan;
    const std::string inReadme = std::string("**") + verb + "** `FILE [--format " +
                                 exchange::FormatNames(way, &FormatRow::name, "|") + "]";
    EXPECT_NE(readme.find(inReadme), std::string::npos) << "README.md should read: " << inReadme;
  }
}

}  // namespace
}  // namespace skelmar::testing
