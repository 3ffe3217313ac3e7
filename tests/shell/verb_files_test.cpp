// The opening of the record files for the verbs, where the files are not as
// the program left them: links that lead nowhere, empty files, files cut short.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_binary.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;

const char* const kHeader =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n";

class VerbFilesTest : public ::testing::Test {
 protected:
  RunResult Run(const std::vector<std::string>& args) { return RunSkelmar(dir.path(), args); }
  std::string At(const char* name) const { return dir.path() + "/" + name; }
  // A list of n entries made by an import.
  void MakeList(int n) {
    std::ofstream csv(At("list.csv"));
    csv << kHeader;
    for (int i = 0; i < n; ++i)
      csv << "Entry " << 10000 + i << ",,146." << i % 1000 << ",,,,,,,,,,\n";
    csv.close();
    ASSERT_EQ(Run({"import", "list.csv"}).status, 0);
  }
  TempDir dir;
};

// A link in place of the list that leads to no file is named with what is
// wrong with it, never taken for a missing list; nothing is created.
TEST_F(VerbFilesTest, BrokenLinksAreNamed) {
  struct Case {
    const char* what;
    const char* target;
    const char* err;
  };
  const Case cases[] = {
      {"dangling", "gone/SCANDATA.DAT",
       "skelmar: SCANDATA.DAT: PATH NOT FOUND (the link SCANDATA.DAT points to gone/SCANDATA.DAT, "
       "which does not exist)\n"},
      {"a loop", "SCANDATA.DAT",
       "skelmar: SCANDATA.DAT: PATH NOT FOUND (the link SCANDATA.DAT leads round a loop of links: "
       "too many levels of links)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(At("SCANDATA.DAT"));
    ASSERT_EQ(::symlink(c.target, At("SCANDATA.DAT").c_str()), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"report", "name"}, {"export", "-"}}) {
      RunResult r = Run(args);
      EXPECT_EQ(r.status, 1) << args[0];
      EXPECT_EQ(r.err, c.err) << args[0];
      EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_FALSE(fs::exists(At("SERLIST.DAT")));
  }
}

// An empty file in place of a record file is made anew and said so on
// standard error, but on a first start in a directory without a list.
TEST_F(VerbFilesTest, AnEmptyFileIsMadeAnewAndSaidSo) {
  MakeList(3);
  std::ofstream(At("SCANDATA.DAT")).close();
  RunResult r = Run({"export", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "skelmar: SCANDATA.DAT: is empty, made anew (the file holds 0 bytes: there is nothing "
            "in it to keep)\n");
  EXPECT_EQ(Run({"export", "-"}).err, "");  // once

  for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
  std::ofstream(At("SCANDATA.DAT")).close();
  std::ofstream(At("one.csv")) << kHeader << "One,,146.52,,,,,,,,,,\n";
  r = Run({"import", "one.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("empty"), std::string::npos) << r.err;
}

// A list cut short fails with its file named and SQLite's words; the verb
// rebuilds nothing (the interactive program asks first) and changes nothing.
TEST_F(VerbFilesTest, AListCutShortIsRefusedAndLeftAsItIs) {
  MakeList(2000);
  const std::string whole = Slurp(At("SCANDATA.DAT"));
  std::ofstream(At("SCANDATA.DAT"), std::ios::binary) << whole.substr(0, whole.size() / 2);
  RunResult r = Run({"report", "name"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "skelmar: SCANDATA.DAT: INVALID DATA FILE (database disk image is malformed; start "
            "skelmar here to rebuild it from what can still be read)\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(At("SCANDATA.DAT")), whole.substr(0, whole.size() / 2));
}

}  // namespace
}  // namespace skelmar::testing
