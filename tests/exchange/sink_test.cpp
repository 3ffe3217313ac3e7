// The file sink: the destination gets the output only when it is complete,
// and only through the file made for it.
#include "exchange/sink.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/run_binary.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;
using exchange::FileSink;

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The temporary file beside path, or "".
std::string PartialOf(const std::string& path) {
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    if (e.path().filename().string().rfind(fs::path(path).filename().string() + ".partial-", 0) ==
        0)
      return e.path().string();
  return "";
}

TEST(FileSink, TheOldFileStaysUntilCommitAndALinkStaysALink) {
  TempDir dir;
  const std::string out = dir.path() + "/out.csv";
  Write(out, "old");
  {
    FileSink sink(out);
    ASSERT_TRUE(sink.ok()) << sink.error();
    sink.buffer() = "new";
    sink.Flush();
    EXPECT_EQ(Slurp(out), "old");
  }  // no Commit: a failure on the way
  EXPECT_EQ(Slurp(out), "old");
  EXPECT_EQ(PartialOf(out), "");

  // Through a symbolic link: the file it names is replaced, the link stays.
  fs::create_symlink(out, dir.path() + "/link.csv");
  FileSink sink(dir.path() + "/link.csv");
  sink.buffer() = "new";
  ASSERT_TRUE(sink.Commit()) << sink.error();
  EXPECT_TRUE(fs::is_symlink(dir.path() + "/link.csv"));
  EXPECT_EQ(Slurp(out), "new");
}

// A link planted where the temporary file was is never renamed over the
// destination, and what it names is never written.
TEST(FileSink, ATemporaryFileSwappedForALinkIsNotPutInPlace) {
  TempDir dir;
  const std::string out = dir.path() + "/out.csv", victim = dir.path() + "/victim";
  Write(out, "old");
  Write(victim, "precious");
  FileSink sink(out);
  const std::string partial = PartialOf(out);
  ASSERT_NE(partial, "");
  fs::remove(partial);
  fs::create_symlink(victim, partial);
  sink.buffer() = "new";
  EXPECT_FALSE(sink.Commit());
  EXPECT_NE(sink.error().find("was replaced"), std::string::npos) << sink.error();
  EXPECT_EQ(Slurp(victim), "precious");
  EXPECT_EQ(Slurp(out), "old");
}

// A temporary file has no name for anyone to swap: the directory stays empty.
TEST(TempFile, LeavesNoNameInTheTemporaryDirectory) {
  TempDir dir;
  const char* old = std::getenv("TMPDIR");
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", dir.path().c_str(), 1);
  {
    exchange::TempFile temp;
    ASSERT_TRUE(temp.ok()) << temp.error();
    EXPECT_EQ(temp.directory(), dir.path());
    EXPECT_TRUE(fs::is_empty(dir.path()));
    ASSERT_EQ(::write(temp.fd(), "abc", 3), 3);
    char back[3] = {};
    EXPECT_EQ(::pread(temp.fd(), back, 3, 0), 3);
    EXPECT_EQ(std::string(back, 3), "abc");
  }
  if (old)
    ::setenv("TMPDIR", saved.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace skelmar::testing
