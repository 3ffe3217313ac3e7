#include "platform/host/new_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "file_text.h"
#include "test_dir.h"

namespace skelmar::host {
namespace {

std::size_t FilesHere() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++n;
  return n;
}

// A new file gets its bytes and the usual permissions; a file that is there
// is never replaced, and no temporary file is left either way.
TEST(WriteNewFile, WritesANewFileAndNeverReplacesOne) {
  testutil::TempDir dir;
  const mode_t mask = ::umask(022);
  EXPECT_EQ(WriteNewFile("kept.csv", "one\n"), 0);
  EXPECT_EQ(FileText("kept.csv"), "one\n");
  struct stat st {};
  ASSERT_EQ(::stat("kept.csv", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(WriteNewFile("kept.csv", "two\n"), EEXIST);
  EXPECT_EQ(FileText("kept.csv"), "one\n");
  EXPECT_EQ(WriteNewFile("no-such-dir/x.csv", "x"), ENOENT);
  EXPECT_EQ(FilesHere(), 1u);
  ::umask(mask);
}

}  // namespace
}  // namespace skelmar::host
