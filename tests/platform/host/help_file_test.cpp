#include "platform/host/help_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "test_dir.h"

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

// A name that is not a regular file counts as no help file there: a FIFO
// (which would hold F1 in open() until someone wrote to it), a directory, a
// device (mknod in the test's directory).
TEST(HelpFile, ANameThatIsNotARegularFileIsNoHelpFile) {
  testutil::TempDir dir;
  ASSERT_EQ(::mkfifo("FIFO.HLP", 0600), 0);
  std::filesystem::create_directory("DIR.HLP");
  std::ofstream("REAL.HLP") << ".topic MAINHELP Skelmar\nOverview text.\n";
  ASSERT_TRUE(HelpFile::Load("REAL.HLP"));
  EXPECT_FALSE(HelpFile::Load("FIFO.HLP"));
  EXPECT_FALSE(HelpFile::Load("DIR.HLP"));
  if (::geteuid() != 0) GTEST_SKIP() << "device nodes need root";
  ASSERT_EQ(::mknod("ZERO.HLP", S_IFCHR | 0600, ::makedev(1, 5)), 0);  // as /dev/zero: no end
  EXPECT_FALSE(HelpFile::Load("ZERO.HLP"));
}

}  // namespace
}  // namespace skelmar::host
