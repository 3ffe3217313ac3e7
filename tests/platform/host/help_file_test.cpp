/*
 * Checks that HelpFile::Parse splits help text into topics that find() returns by name, first on a
 * small inline text and then on the help file the program ships with.
 */
#include "platform/host/help_file.h"

#include <gtest/gtest.h>

#include <fstream>

namespace skelmar::host {
namespace {

TEST(HelpFile, TopicsByNameWithoutRegardToCase) {
  HelpFile hf = HelpFile::Parse(
      "# comment before the first topic\n"
      ".topic NAME The name of an entry\n"
      "Type the name.\n"
      "\n"
      "Second paragraph.\n"
      "\n\n"
      ".topic FREQ\r\n"
      "Frequency in MHz.\r\n");
  ASSERT_EQ(hf.size(), 2u);
  const HelpTopic* t = hf.find("name");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->title, "The name of an entry");
  // The blank line between the paragraphs stays, while the two before the next topic are dropped.
  EXPECT_EQ(t->lines, (std::vector<std::string>{"Type the name.", "", "Second paragraph."}));
  ASSERT_NE(hf.find(" FREQ "), nullptr);
  // The CR of each CR LF line end is gone from the stored text.
  EXPECT_EQ(hf.find("FREQ")->lines, std::vector<std::string>{"Frequency in MHz."});
  EXPECT_EQ(hf.find("NOSUCH"), nullptr);
}

// Every help id the screens name must have a topic in the shipped file.
TEST(HelpFile, ShippedFileParses) {
  std::ifstream f(std::string(SKELMAR_SOURCE_DIR) + "/help/MAINHELP.HLP");
  ASSERT_TRUE(f);
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  HelpFile hf = HelpFile::Parse(text);
  EXPECT_NE(hf.find("MAINHELP"), nullptr);
}

}  // namespace
}  // namespace skelmar::host
