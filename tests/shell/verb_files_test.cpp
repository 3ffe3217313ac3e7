// The opening of the record files for the verbs, where the files are not as
// the program left them: links that lead nowhere, empty files, files cut short.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_binary.h"
#include "store/records.h"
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

// Every file of the directory: its bytes and its time of last change.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const std::string& dir) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (const auto& entry : fs::directory_iterator(dir))
    out[entry.path().filename()] = {Slurp(entry.path()), fs::last_write_time(entry.path())};
  return out;
}

// A verb that only reads leaves the directory as it found it: not a byte or
// a time of change of any file, nothing made beside them. So with the list
// and its side files, after a run that was killed (the files marked in use,
// the log holding what it wrote), with the list alone (the side files read
// as empty), and with no list at all, where a dry run reads an empty one.
TEST_F(VerbFilesTest, AVerbThatReadsLeavesTheDirectoryAsItFoundIt) {
  MakeList(50);
  std::ofstream(At("one.csv")) << kHeader << "One,,146.52,,,,,,,,,,\n";
  const std::string exported = Run({"export", "-"}).out;
  const std::vector<std::vector<std::string>> reading = {
      {"export", "-"},
      {"export", "-", "--format", "chirp", "--services", "-"},
      {"report", "name"},
      {"report", "codes"},
      {"report", "bank", "--utf8"},
      {"import", "one.csv", "--dry-run"},
  };
  const std::vector<const char*> sideFiles = {"SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT",
                                              "PRTCTL.DAT"};
  auto age = [&] {  // a write in the same second still shows
    for (const auto& entry : fs::directory_iterator(dir.path()))
      fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(24));
  };
  for (const char* state : {"whole", "killed", "list alone", "no list"}) {
    SCOPED_TRACE(state);
    if (std::string(state) == "killed") {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (files::KeyedFile* f : kRecordFiles) f->Open();
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(fs::exists(At("SCANDATA.DAT-wal")));
    }
    if (std::string(state) == "list alone")
      for (const char* name : sideFiles) fs::remove(At(name));
    if (std::string(state) == "no list") fs::remove(At("SCANDATA.DAT"));
    age();
    const auto before = Snapshot(dir.path());
    for (const auto& args : reading) {
      SCOPED_TRACE(args[0] + " " + args[1]);
      RunResult r = Run(args);
      const bool works = std::string(state) != "no list" || args.back() == "--dry-run";
      EXPECT_EQ(r.status, works ? 0 : 1) << r.err;
      if (args == reading[0]) {
        EXPECT_EQ(r.out, works ? exported : "");
      }
      EXPECT_EQ(Snapshot(dir.path()), before);
    }
  }
  // An import after the killed run still finds its list whole.
  RunResult r = Run({"import", "one.csv"});
  EXPECT_EQ(r.out, "one.csv: 1 entry, 0 service codes added\n") << r.err;
}

// An empty file in place of a record file is said on standard error, but on a
// first start in a directory without a list. A verb that reads takes it as
// an empty file and leaves it; an import makes it anew.
TEST_F(VerbFilesTest, AnEmptyFileIsSaidAndOnlyAnImportMakesItAnew) {
  MakeList(3);
  std::ofstream(At("SCANDATA.DAT")).close();
  const std::string empty = " (the file holds 0 bytes: there is nothing in it to keep)\n";
  RunResult r = Run({"export", "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "skelmar: SCANDATA.DAT: is empty, read as an empty file" + empty);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // the header alone
  EXPECT_EQ(fs::file_size(At("SCANDATA.DAT")), 0u);
  std::ofstream(At("one.csv")) << kHeader << "One,,146.52,,,,,,,,,,\n";
  r = Run({"import", "one.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "skelmar: SCANDATA.DAT: is empty, made anew" + empty);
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
