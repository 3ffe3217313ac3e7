// OPEN of damaged, foreign, locked and protected files; BUILD; durability.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/keyed_file.h"
#include "platform/files/test_damage.h"
#include "platform/files/test_record.h"
#include "test_dir.h"

namespace skelmar::testutil {
namespace {

using files::ErrorCode;
using Recnos = std::vector<std::uint32_t>;

// Runs fn in a child process (with no SQLite state of this one in use) and
// returns its exit code; fn's return value is the exit code.
int InChild(const std::function<int()>& fn) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
}

// A raw connection to a data file, for doing damage.
class Raw {
 public:
  Raw() { sqlite3_open("TESTFILE.DAT", &db_); }
  ~Raw() { sqlite3_close(db_); }
  void Exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << err << sql;
  }
  std::string Text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class KeyedFileOpenTest : public ::testing::Test {
 protected:
  ~KeyedFileOpenTest() override { t.file.Close(); }

  void RemoveFiles() {
    for (const char* f : {"TESTFILE.DAT", "TESTFILE.DAT-wal", "TESTFILE.DAT-shm",
                          "TESTFILE.DAT-new", "TESTFILE.DAT-new-journal"})
      std::remove(f);
  }

  // A closed file with records A..E (1..5), C and E with codes.
  void MakeFile() {
    t.file.Create();
    ASSERT_EQ(ErrorCode(), 0);
    for (const char* n : {"E", "D", "C", "B", "A"})
      t.Add(n, 0, 0, n[0] == 'C' || n[0] == 'E' ? n : "");
    t.file.Close();
  }
  Recnos ByName() {
    t.file.Set(t.byName);
    return t.ReadForward();
  }

  TempDir dir;
  TestFile t;
};

TEST_F(KeyedFileOpenTest, MissingForeignAndEmptyFiles) {
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 2);
  EXPECT_FALSE(t.file.IsOpen());
  EXPECT_FALSE(t.file.FoundEmpty());  // nothing was there

  struct Case {
    const char* what;
    std::function<void()> make;
    int code;
  };
  const Case cases[] = {
      {"text file", [] { std::ofstream("TESTFILE.DAT") << "NAME,FREQ\nPolice,460.875\n"; }, 36},
      {"another program's database",
       [] {
         sqlite3* db = nullptr;
         sqlite3_open("TESTFILE.DAT", &db);
         sqlite3_exec(db, "CREATE TABLE records(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       36},
      {"a directory", [] { ::mkdir("TESTFILE.DAT", 0755); }, 5},
  };
  for (const Case& c : cases) {
    std::remove("TESTFILE.DAT");
    c.make();
    t.file.Open();
    EXPECT_EQ(ErrorCode(), c.code) << c.what;
    EXPECT_FALSE(t.file.IsOpen()) << c.what;
    ::rmdir("TESTFILE.DAT");
  }
  // CREATE replaces what is there.
  std::remove("TESTFILE.DAT");
  std::ofstream("TESTFILE.DAT") << "junk";
  t.file.Create();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.Add("A"), 1u);
}

TEST_F(KeyedFileOpenTest, DifferentLayoutRefused) {
  MakeFile();
  // The same file name declared with other keys or fields.
  files::FileDef otherKeys = TestFileDef();
  otherKeys.keys[0].unique = true;
  files::FileDef otherWidth = TestFileDef();
  otherWidth.fields[0].width = 7;
  otherWidth.recordSize = 16;
  files::FileDef fewerKeys = TestFileDef();
  fewerKeys.keys.pop_back();
  files::FileDef moreFields = TestFileDef();
  moreFields.fields.push_back({"EXTRA", files::FieldType::Byte, 17, 1});
  moreFields.recordSize = 18;
  for (const files::FileDef* d : {&otherKeys, &otherWidth, &fewerKeys, &moreFields}) {
    char buf[32] = {};
    char memo[16] = {};
    files::KeyedFile other(*d, buf, memo);
    other.Open();
    EXPECT_EQ(ErrorCode(), 27);
    EXPECT_FALSE(other.IsOpen());
  }
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 0);
  t.file.Close();
  // A file of the earlier format (code page 437 text) is refused as well.
  Raw().Exec("PRAGMA user_version=1; DELETE FROM meta WHERE k IN ('mark', 'format')");
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 27);
  EXPECT_NE(files::ErrorDetail().find("format"), std::string::npos);
  EXPECT_FALSE(t.file.IsOpen());
}

// Missing, changed or extra key indexes give 46; BUILD repairs them.
TEST_F(KeyedFileOpenTest, DamagedKeysRebuilt) {
  const std::vector<std::string> damage = {
      "DROP INDEX BY_NAME",
      "DROP INDEX BY_CODE",
      "DROP INDEX BY_NAME; CREATE INDEX BY_NAME ON records(\"NAME\")",
      "DROP INDEX BY_NUM; CREATE INDEX BY_NUM ON records(\"NUM\") WHERE (\"NUM\" <> 0 OR \"NAME\" "
      "<> '')",
      "CREATE INDEX extra ON records(\"BANK\")",
      // A name that would end the DROP and run SQL of its own if not quoted.
      "CREATE INDEX \"x\"\"; DROP TABLE meta; --\" ON records(\"BANK\")",
  };
  MakeFile();
  for (const std::string& d : damage) {
    {
      Raw raw;
      raw.Exec(d);
    }
    t.file.Open();
    EXPECT_EQ(ErrorCode(), 46) << d;
    EXPECT_TRUE(t.file.IsOpen());
    t.file.Next();  // nothing works before the rebuild
    EXPECT_EQ(ErrorCode(), 46);
    t.file.Build();
    EXPECT_EQ(ErrorCode(), 0) << d << files::ErrorDetail();
    EXPECT_EQ(ByName(), (Recnos{5, 4, 3, 2, 1})) << d;
    t.rec.CODE = "c";
    t.file.Get(t.byCode);
    EXPECT_EQ(t.file.Pointer(), 3u) << d;
    t.file.Close();
    t.file.Open();
    EXPECT_EQ(ErrorCode(), 0) << d;
    t.file.Close();
  }
  // BUILD of a file that is not open opens it.
  {
    Raw raw;
    raw.Exec("DROP INDEX BY_NUM");
  }
  t.file.Build();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(t.file.IsOpen());
  EXPECT_EQ(ByName(), (Recnos{5, 4, 3, 2, 1}));
}

// Deleted numbers are taken again lowest first, after a clean CLOSE (stored
// by it) and after an end without one (found from the records).
TEST_F(KeyedFileOpenTest, FreeNumbersOutliveTheRun) {
  for (bool clean : {true, false}) {
    MakeFile();
    int code = InChild([this, clean] {
      t.file.Open();
      for (std::uint32_t r : {4u, 2u, 5u}) {
        t.file.Get(r);
        t.file.Delete();
      }
      if (clean) t.file.Close();
      return ErrorCode();
    });
    ASSERT_EQ(code, 0) << clean;
    t.file.Open();
    ASSERT_EQ(ErrorCode(), 0) << clean;
    EXPECT_EQ(t.file.Records(), 2u) << clean;
    EXPECT_EQ(t.Add("x"), 2u) << clean;
    EXPECT_EQ(t.Add("y"), 4u) << clean;
    EXPECT_EQ(t.Add("z"), 5u) << clean;
    EXPECT_EQ(t.Add("w"), 6u) << clean;
    t.file.Close();
  }
  // A run killed after it deleted or added records, when the last clean end
  // stored the free numbers {2, 4}: what it took is taken, what it freed is
  // free again.
  struct Case {
    const char* what;
    std::vector<std::uint32_t> deleted;  // by the killed run, after it added one record
    Recnos adds;                         // the numbers the next ADDs take
  };
  const Case cases[] = {
      {"an ADD", {}, {4, 6}},
      {"an ADD and a DELETE", {3}, {3, 4, 6}},
  };
  for (const Case& c : cases) {
    MakeFile();
    t.file.Open();
    for (std::uint32_t r : {2u, 4u}) {
      t.file.Get(r);
      t.file.Delete();
    }
    t.file.Close();
    ASSERT_EQ(InChild([&] {
                t.file.Open();
                if (t.Add("new") != 2) return 1;
                for (std::uint32_t r : c.deleted) {
                  t.file.Get(r);
                  t.file.Delete();
                }
                return ErrorCode();
              }),
              0)
        << c.what;
    t.file.Open();
    ASSERT_EQ(ErrorCode(), 0) << c.what;
    EXPECT_EQ(t.file.Records(), 4u - c.deleted.size()) << c.what;
    Recnos added;
    for (std::size_t i = 0; i < c.adds.size(); ++i) added.push_back(t.Add("more"));
    EXPECT_EQ(added, c.adds) << c.what;
    t.file.Close();
  }
}

// A file whose creation never finished holds nothing to lose: OPEN takes it
// as missing (2), so the start creates it anew; one with records is not.
TEST_F(KeyedFileOpenTest, UnfinishedFileTakenAsMissing) {
  const std::string mark = "PRAGMA application_id=" + std::to_string(0x534b4d52) + ";";
  struct Case {
    const char* what;
    std::string sql;  // run on a new file; empty: a zero-length file
    int code;
  };
  const Case cases[] = {
      {"zero-length file", "", 2},
      {"the mark and no tables", mark, 2},
      {"the mark and an empty records table", mark + "CREATE TABLE records(recno);", 2},
      {"the mark and records without the other tables",
       mark + "CREATE TABLE records(recno); INSERT INTO records VALUES(1);", 36},
  };
  for (const Case& c : cases) {
    RemoveFiles();
    std::ofstream("TESTFILE.DAT").close();
    if (!c.sql.empty()) Raw().Exec(c.sql);
    t.file.Open();
    EXPECT_EQ(ErrorCode(), c.code) << c.what;
    EXPECT_FALSE(t.file.IsOpen()) << c.what;
    EXPECT_EQ(t.file.FoundEmpty(), c.code == 2) << c.what;
    if (c.code != 2) continue;
    t.file.Create();
    ASSERT_EQ(ErrorCode(), 0) << c.what << files::ErrorDetail();
    EXPECT_EQ(t.Add("A"), 1u) << c.what;
    t.file.Close();
    t.file.Open();
    EXPECT_EQ(ErrorCode(), 0) << c.what;
    t.file.Close();
  }
}

// CREATE builds the file under another name and renames it into place: a
// process killed at any instant of it leaves the file absent or whole.
TEST_F(KeyedFileOpenTest, CreateKilledLeavesTheFileAbsentOrWhole) {
  int absent = 0, whole = 0;
  for (int i = 0; i < 40; ++i) {
    RemoveFiles();
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      TestFile c;
      c.file.Create();
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(i * 150));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    t.file.Open();
    if (ErrorCode() == 2) {
      ++absent;
      t.file.Create();  // a leftover of the killed build is no obstacle
    } else {
      ++whole;
    }
    ASSERT_EQ(ErrorCode(), 0) << "after " << i * 150 << " us: " << files::ErrorDetail();
    t.file.Close();
  }
  EXPECT_GT(absent + whole, 0);
}

// A file built and renamed into place leaves nothing of its building beside it.
TEST_F(KeyedFileOpenTest, CreateLeavesNoBuildingFilesBehind) {
  RemoveFiles();
  t.file.Create();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  t.Add("A");
  t.file.Close();
  for (const char* f : {"TESTFILE.DAT-new", "TESTFILE.DAT-new-journal"})
    EXPECT_FALSE(std::filesystem::exists(f)) << f;
}

// A symbolic link in place of the file that leads to no file is refused, by
// OPEN and by CREATE, with a detail naming the link and what is wrong with
// it; nothing is made at its target, the link stays. An existing target is
// used as it is, the link kept.
TEST_F(KeyedFileOpenTest, SymbolicLinks) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name, target
    const char* detail;
  };
  const Case cases[] = {
      {"dangling",
       {{"TESTFILE.DAT", "elsewhere.db"}},
       "the link TESTFILE.DAT points to elsewhere.db, which does not exist"},
      {"a chain to nothing",
       {{"TESTFILE.DAT", "hop"}, {"hop", "elsewhere.db"}},
       "the link TESTFILE.DAT points to hop, then to elsewhere.db, which does not exist"},
      {"a loop",
       {{"TESTFILE.DAT", "hop"}, {"hop", "TESTFILE.DAT"}},
       "the link TESTFILE.DAT leads round a loop of links: too many levels of links"},
  };
  struct stat st;
  for (const Case& c : cases) {
    for (const auto& [name, target] : c.links) ASSERT_EQ(::symlink(target, name), 0);
    for (bool create : {false, true}) {
      if (create)
        t.file.Create();
      else
        t.file.Open();
      EXPECT_EQ(ErrorCode(), 3) << c.what << create;
      EXPECT_EQ(files::ErrorDetail(), c.detail) << create;
      EXPECT_FALSE(t.file.IsOpen());
    }
    EXPECT_NE(::stat("elsewhere.db", &st), 0) << c.what;
    EXPECT_TRUE(::lstat("TESTFILE.DAT", &st) == 0 && S_ISLNK(st.st_mode)) << c.what;
    for (const auto& [name, target] : c.links) std::remove(name);
  }
  ASSERT_EQ(::symlink("elsewhere.db", "TESTFILE.DAT"), 0);

  std::ofstream("elsewhere.db").close();  // an empty target: created anew, there
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 2);
  t.file.Create();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.Add("A"), 1u);
  t.file.Close();
  ASSERT_EQ(::lstat("TESTFILE.DAT", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::rename("TESTFILE.DAT", "link"), 0);
  ASSERT_EQ(::rename("elsewhere.db", "TESTFILE.DAT"), 0);
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.file.Records(), 1u);
  t.file.Close();
}

// Where nothing can be created (/proc), CREATE fails with a code; no crash.
TEST_F(KeyedFileOpenTest, CreateWhereNothingCanBeCreated) {
  ASSERT_EQ(::chdir("/proc"), 0);
  t.file.Open();
  int openCode = ErrorCode();
  t.file.Create();
  int createCode = ErrorCode();
  bool open = t.file.IsOpen();
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  EXPECT_EQ(openCode, 2);
  EXPECT_NE(createCode, 0);
  EXPECT_FALSE(open);
}

// After an unclean end the index entries are counted against the records.
TEST_F(KeyedFileOpenTest, IndexNotMatchingRecordsFoundAfterUncleanEnd) {
  MakeFile();
  {
    Raw raw;
    std::string sql = raw.Text("SELECT sql FROM sqlite_schema WHERE name = 'BY_NAME'");
    ASSERT_FALSE(sql.empty());
    // An index with the right definition in the schema but fewer entries.
    raw.Exec("DROP INDEX BY_NAME");
    raw.Exec(sql + " AND recno < 3");
    raw.Exec("PRAGMA writable_schema=ON");
    std::string quoted;
    for (char c : sql) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    raw.Exec("UPDATE sqlite_schema SET sql = '" + quoted + "' WHERE name = 'BY_NAME'");
    raw.Exec("PRAGMA writable_schema=OFF");
    raw.Exec("UPDATE meta SET v = 0 WHERE k = 'clean'");
  }
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 46);
  t.file.Build();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(ByName(), (Recnos{5, 4, 3, 2, 1}));
  t.file.Close();
  // After an unclean end the record count is counted anew, not taken from
  // the last CLOSE.
  {
    Raw raw;
    raw.Exec("UPDATE meta SET v = 9 WHERE k = 'count'; UPDATE meta SET v = 0 WHERE k = 'clean'");
  }
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.file.Records(), 5u);
}

// A cleanly closed file with n records named N0000.. in name order, the
// record number one more than the index, and a note.
void MakeNamedFile(TestFile& t, int n) {
  t.file.Create();
  t.file.BeginBatch();
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "N%04d", i);
    t.Add(name, i, 1, "", "memo");
  }
  t.file.EndBatch();
  t.file.SetNote("service codes due", "FIRE\tFire");
  t.file.Close();
}

// The test file as the previous format stored it (version 2: the keys over
// the text columns with NOCASE, no sort columns), cleanly closed, in WAL
// mode, with the records given (name, number, code, memo; UTF-8), record 2
// deleted and free, and a note.
struct OldRecord {
  const char* name;
  std::int64_t num;
  const char* code;
  const char* memo;
};
void MakeVersion2File(const std::vector<OldRecord>& records) {
  std::remove("TESTFILE.DAT");
  Raw raw;
  raw.Exec(
      "PRAGMA journal_mode=WAL; PRAGMA application_id=1397443922; PRAGMA user_version=2; BEGIN; "
      "CREATE TABLE records(recno INTEGER PRIMARY KEY, \"NAME\" TEXT COLLATE NOCASE NOT NULL, "
      "\"NUM\" INTEGER NOT NULL, \"BANK\" INTEGER NOT NULL, \"CODE\" TEXT COLLATE NOCASE NOT "
      "NULL, _memo TEXT NOT NULL); "
      "CREATE TABLE free(recno INTEGER PRIMARY KEY); CREATE TABLE meta(k TEXT PRIMARY KEY, v); "
      "CREATE INDEX \"BY_NAME\" ON records(\"NAME\") WHERE (\"NAME\" <> ''); "
      "CREATE INDEX \"BY_NUM\" ON records(\"NUM\", \"NAME\") WHERE (\"NUM\" <> 0 OR \"NAME\" "
      "<> ''); "
      "CREATE UNIQUE INDEX \"BY_CODE\" ON records(\"CODE\") WHERE (\"CODE\" <> ''); "
      "INSERT INTO meta VALUES('clean', 1), ('count', " +
      std::to_string(records.size()) +
      "), ('layout', 'TESTFILE;17;NAME:0:0:8,NUM:2:8:5,BANK:1:13:1,CODE:0:14:3,;BY_NAME:D:0.,"
      "BY_NUM:D:1.0.,BY_CODE:U:3.,;memo:16'), ('mark', 'SKELMAR'), ('format', 2), "
      "('note service codes due', 'FIRE'); "
      "INSERT INTO free VALUES(2)");
  std::int64_t recno = 1;
  for (const OldRecord& r : records) {
    char num[32];
    std::snprintf(num, sizeof num, "%lld", static_cast<long long>(r.num));
    raw.Exec("INSERT INTO records VALUES(" + std::to_string(recno) + ", '" + r.name + "', " + num +
             ", 0, '" + r.code + "', '" + r.memo + "')");
    recno += recno == 1 ? 2 : 1;  // 2 is free
  }
  raw.Exec("COMMIT");
}

// Names of the previous format that NOCASE put in another order than the
// padded code page 437 bytes: "£" before "é", "[" before the letters, a
// control byte after the shorter text. Record numbers 1, 3, 4, 5, 6.
const std::vector<OldRecord> kOldRecords = {
    {"Z\u00a3", 5, "C1", "pound"},  // 1: 9Ch
    {"Z\u00e9", 4, "", ""},         // 3: 82h
    {"[x", 0, "c2", "bracket"},      // 4
    {"AB\x01", -3, "", ""},         // 5
    {"ab", 7, "", "lower"},          // 6
};
const Recnos kNewNameOrder = {5, 6, 3, 1, 4};

// A file of the previous format is upgraded at OPEN: every record, memo,
// free number and note kept, the keys in the order of the padded bytes, the
// unique key still unique; the next OPEN finds this format. A run that only
// reads upgrades a copy in memory and leaves the file as it was.
TEST_F(KeyedFileOpenTest, PreviousFormatUpgradedAtOpen) {
  MakeVersion2File(kOldRecords);
  auto fileBytes = [] {
    std::ifstream in("TESTFILE.DAT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = fileBytes();
  t.file.OpenToRead();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(ByName(), kNewNameOrder);
  t.file.Close();
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(Raw().Text("SELECT v FROM meta WHERE k = 'format'"), "2");

  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(ByName(), kNewNameOrder);
  t.file.Set(t.byNum);
  EXPECT_EQ(t.ReadForward(), (Recnos{5, 4, 3, 1, 6}));
  t.file.Get(1);
  EXPECT_EQ(t.rec.NAME.str(), "Z\x9c");
  EXPECT_EQ(t.rec.NUM.units(), 5);
  EXPECT_EQ(t.rec.CODE.str(), "C1");
  EXPECT_EQ(t.memo.str(), "pound");
  EXPECT_EQ(t.file.Records(), 5u);
  EXPECT_EQ(t.file.Note("service codes due"), "FIRE");
  EXPECT_EQ(t.Add("new", 0, 0, "c1"), 0u);  // the unique key, a-z as A-Z
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(t.Add("new"), 2u);  // the free number
  t.file.Close();
  EXPECT_EQ(Raw().Text("SELECT v FROM meta WHERE k = 'format'"), "3");
  EXPECT_EQ(Raw().Text("PRAGMA integrity_check"), "ok");
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.file.Records(), 6u);
}

// A run killed at any instant of the upgrade leaves the file of the previous
// format whole or the upgraded one: the next OPEN opens it with every
// record.
TEST_F(KeyedFileOpenTest, UpgradeKilledLeavesTheOldFileOrTheNew) {
  std::vector<OldRecord> many;
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("N" + std::to_string(100000 + i));
  for (const std::string& n : names) many.push_back({n.c_str(), 1, "", "memo"});
  int old = 0, upgraded = 0;
  for (int i = 0; i < 30; ++i) {
    MakeVersion2File(many);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      TestFile c;
      c.file.Open();
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(i * 300));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ++(Raw().Text("SELECT v FROM meta WHERE k = 'format'") == "2" ? old : upgraded);
    t.file.Open();
    ASSERT_EQ(ErrorCode(), 0) << "after " << i * 300 << " us: " << files::ErrorDetail();
    EXPECT_EQ(t.file.Records(), 3000u);
    t.file.Set(t.byName);
    EXPECT_EQ(t.ReadForward(5000).size(), 3000u);
    t.file.Close();
    EXPECT_EQ(Raw().Text("SELECT v FROM meta WHERE k = 'format'"), "3");
  }
  EXPECT_GT(old, 0);
}

int g_damageCalls = 0;
bool RebuildOnDamage(files::KeyedFile& file) {
  ++g_damageCalls;
  file.Build();
  return true;
}

class DamagedFileTest : public KeyedFileOpenTest {
 protected:
  void SetUp() override {
    g_damageCalls = 0;
    MakeNamedFile(t, kRecords);
  }
  void TearDown() override { files::SetDamageHandler(nullptr); }
  static constexpr int kRecords = 2000;
};

// A damaged index page of a cleanly closed file: a read reaching it fails
// with 36 and never passes for the end of the key; with a handler that
// rebuilds, the read goes on and gives every record in order.
TEST_F(DamagedFileTest, DamagedIndexPageNeverEndsTheListEarly) {
  ASSERT_NE(DamageMiddleLeaf("TESTFILE.DAT", "BY_NAME"), 0);
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  t.file.Set(t.byName);
  Recnos read = t.ReadForward(10000);
  EXPECT_LT(read.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(ErrorCode(), 36);
  EXPECT_NE(files::ErrorDetail().find("malformed"), std::string::npos) << files::ErrorDetail();

  files::SetDamageHandler(RebuildOnDamage);
  t.file.Set(t.byName);
  Recnos part = t.ReadForward(kRecords / 4);  // up to a point, then the rest
  t.file.Set(t.byNum);
  t.file.Set(t.byName);
  read = t.ReadForward(10000);
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(g_damageCalls, 1);
  ASSERT_EQ(read.size(), static_cast<std::size_t>(kRecords));
  for (int i = 0; i < kRecords; ++i) ASSERT_EQ(read[i], static_cast<std::uint32_t>(i + 1));
  EXPECT_EQ(t.file.Records(), static_cast<std::uint32_t>(kRecords));
  t.file.Close();
  EXPECT_EQ(Raw().Text("PRAGMA integrity_check"), "ok");
}

// SKIP over the damaged page lands where it would have on a whole file,
// forward and back.
TEST_F(DamagedFileTest, SkipOverADamagedPageLandsRight) {
  for (int back : {0, 1}) {
    MakeNamedFile(t, kRecords);
    ASSERT_NE(DamageMiddleLeaf("TESTFILE.DAT", "BY_NAME"), 0);
    files::SetDamageHandler(RebuildOnDamage);
    g_damageCalls = 0;
    t.file.Open();
    t.file.Set(t.byName);
    if (back) {
      t.file.Clear(files::Fill::Highest);
      t.file.Set(t.byName, t.byName);  // after the last
      t.file.Skip(-1500);
    } else {
      t.file.Skip(1500);
    }
    t.file.Next();
    EXPECT_EQ(ErrorCode(), 0) << back;
    EXPECT_EQ(t.file.Pointer(), back ? 501u : 1501u) << back;
    EXPECT_EQ(g_damageCalls, 1) << back;
    t.file.Close();
  }
}

// A damaged page of the records themselves: the rebuild keeps every record
// it can still read, with its number, and says how many it lost.
TEST_F(DamagedFileTest, DamagedRecordPageKeepsWhatCanBeRead) {
  ASSERT_NE(DamageMiddleLeaf("TESTFILE.DAT", "records"), 0);
  files::SetDamageHandler(RebuildOnDamage);
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0);
  t.file.Set(t.byName);
  Recnos read = t.ReadForward(10000);
  EXPECT_EQ(g_damageCalls, 1);
  EXPECT_GT(read.size(), static_cast<std::size_t>(kRecords / 2));
  EXPECT_LT(read.size(), static_cast<std::size_t>(kRecords));
  EXPECT_EQ(t.file.Records(), read.size());
  for (std::uint32_t r : read) {
    t.file.Get(r);
    char name[9];
    std::snprintf(name, sizeof name, "N%04u", r - 1);
    ASSERT_EQ(t.rec.NAME.str(), name);
    EXPECT_EQ(t.memo.str(), "memo");
  }
  // The lost numbers are free again: the next ADD takes the lowest.
  std::uint32_t lowestLost = 1;
  while (std::find(read.begin(), read.end(), lowestLost) != read.end()) ++lowestLost;
  EXPECT_EQ(t.Add("new"), lowestLost);
  EXPECT_EQ(t.file.Note("service codes due"), "FIRE\tFire");  // kept by the rebuild
  t.file.Close();
  EXPECT_EQ(Raw().Text("PRAGMA integrity_check"), "ok");
}

// GET by number meets the damage as well: handed on once, then every
// record is either read or (lost with its page) not found.
TEST_F(DamagedFileTest, GetOfADamagedRecordPageIsHandedOn) {
  ASSERT_NE(DamageMiddleLeaf("TESTFILE.DAT", "records"), 0);
  files::SetDamageHandler(RebuildOnDamage);
  t.file.Open();
  int found = 0;
  for (std::uint32_t r = 1; r <= kRecords; ++r) {
    t.file.Get(r);
    ASSERT_TRUE(ErrorCode() == 0 || ErrorCode() == 35) << r << " " << files::ErrorDetail();
    found += ErrorCode() == 0;
  }
  EXPECT_EQ(g_damageCalls, 1);
  EXPECT_EQ(static_cast<std::uint32_t>(found), t.file.Records());
  EXPECT_LT(found, kRecords);
}

// A file cut short after a clean end is refused at OPEN, not read short; it
// is known for one of ours, damaged, and BUILD keeps every record that can
// still be read, with its number, as many as were counted before. Cut to its
// first page, nothing can be read and BUILD makes it anew, empty.
TEST_F(DamagedFileTest, FileCutShortRefusedAtOpenAndRebuiltFromWhatCanBeRead) {
  struct stat st;
  ASSERT_EQ(::stat("TESTFILE.DAT", &st), 0);
  for (off_t size : {st.st_size / 2, off_t{4096}}) {
    SCOPED_TRACE(size);
    MakeNamedFile(t, kRecords);
    ASSERT_EQ(::truncate("TESTFILE.DAT", size), 0);
    t.file.Open();
    EXPECT_EQ(ErrorCode(), 36);
    EXPECT_FALSE(t.file.IsOpen());
    ASSERT_TRUE(t.file.Damaged());
    const files::KeyedFile::Readable readable = t.file.CountReadable();
    if (size == 4096) {
      EXPECT_EQ(readable.records, 0u);
    } else {
      EXPECT_GT(readable.records, static_cast<std::uint32_t>(kRecords / 4));
      EXPECT_EQ(readable.records + readable.lost, static_cast<std::uint32_t>(kRecords));
    }
    t.file.Build();
    ASSERT_TRUE(t.file.IsOpen()) << files::ErrorDetail();
    EXPECT_EQ(t.file.Records(), readable.records);
    if (size != 4096) {
      EXPECT_EQ(t.file.Note("service codes due"), "FIRE\tFire");
    }
    t.file.Set();
    for (std::uint32_t r : t.ReadForward(10000)) {
      t.file.Get(r);
      char name[9];
      std::snprintf(name, sizeof name, "N%04u", r - 1);
      ASSERT_EQ(t.rec.NAME.str(), name);
    }
    t.file.Close();
    EXPECT_EQ(Raw().Text("PRAGMA integrity_check"), "ok");
  }
  // A file of another kind is never taken for a damaged one of ours, and
  // BUILD leaves it as it is.
  RemoveFiles();
  const std::string letter(8192, 'x');
  std::ofstream("TESTFILE.DAT") << letter;
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 36);
  EXPECT_FALSE(t.file.Damaged());
  t.file.Build();
  EXPECT_FALSE(t.file.IsOpen());
  std::ifstream in("TESTFILE.DAT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), letter);
}

// The open-time check of a cleanly closed file reads the first and last
// entry of every key: damage there is found at OPEN, and BUILD repairs it.
TEST_F(DamagedFileTest, DamageAtTheEdgeOfAKeyFoundAtOpen) {
  std::vector<std::int64_t> leaves = LeafPages("TESTFILE.DAT", "BY_NUM");
  ASSERT_GE(leaves.size(), 3u);
  {
    std::fstream f("TESTFILE.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((leaves.front() - 1) * 4096);
    f.write("\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f", 8);
  }
  t.file.Open();
  EXPECT_EQ(ErrorCode(), 46);
  EXPECT_NE(files::ErrorDetail().find("malformed"), std::string::npos) << files::ErrorDetail();
  t.file.Build();
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  t.file.Set(t.byNum);
  EXPECT_EQ(t.ReadForward(10000).size(), static_cast<std::size_t>(kRecords));
  t.file.Close();
  EXPECT_EQ(Raw().Text("PRAGMA integrity_check"), "ok");
}

// A file or directory this run may not write is refused at OPEN. Root may
// write anything, so the opening runs as nobody when the tests run as root.
TEST_F(KeyedFileOpenTest, NoPermissionRefused) {
  MakeFile();
  ::chmod(dir.path().c_str(), 0755);
  auto openAsOther = [this] {
    return InChild([this] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 99;
      t.file.Open();
      return ErrorCode();
    });
  };
  struct Case {
    const char* what;
    mode_t file, dir;
  };
  const Case cases[] = {
      {"file read-only", 0444, 0777},
      {"file unreadable", 0200, 0777},
      {"directory read-only", 0666, 0555},
  };
  for (const Case& c : cases) {
    ::chmod("TESTFILE.DAT", c.file);
    ::chmod(dir.path().c_str(), c.dir);
    int code = openAsOther();
    if (code == 99) GTEST_SKIP() << "cannot run as another user here";
    EXPECT_EQ(code, 5) << c.what;
  }
  ::chmod("TESTFILE.DAT", 0666);
  ::chmod(dir.path().c_str(), 0777);
  EXPECT_EQ(openAsOther(), 0);
  ::chmod(dir.path().c_str(), 0700);
}

// One run at a time: while one process has the file open, another is refused
// at OPEN, and also a second opener in the same process.
TEST_F(KeyedFileOpenTest, SecondRunRefused) {
  MakeFile();
  int toChild[2], fromChild[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(fromChild), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    char c;
    if (::read(toChild[0], &c, 1) != 1) ::_exit(98);
    TestFile second;
    second.file.Open();
    char code = static_cast<char>(ErrorCode());
    bool open = second.file.IsOpen();
    second.file.Close();
    if (::write(fromChild[1], &code, 1) != 1) ::_exit(97);
    ::_exit(open ? 1 : 0);
  }
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0);
  ASSERT_EQ(::write(toChild[1], "g", 1), 1);
  char code = 0;
  ASSERT_EQ(::read(fromChild[0], &code, 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(code, 5);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) ::close(fd);

  TestFile again;
  again.file.Open();
  EXPECT_EQ(ErrorCode(), 5);
  EXPECT_FALSE(files::ErrorDetail().empty());
  EXPECT_FALSE(again.file.IsOpen());
  again.file.Create();  // nor may CREATE replace it
  EXPECT_EQ(ErrorCode(), 5);

  // The first run goes on undisturbed; after it closes, the file is free.
  EXPECT_EQ(t.Add("F"), 6u);
  t.file.Close();
  again.file.Open();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(again.file.Records(), 6u);
  again.file.Close();
}

// Every write that returned is in the file after the writer was killed, and
// the file opens without error.
TEST_F(KeyedFileOpenTest, WritesSurviveKill) {
  MakeFile();
  int fromChild[2];
  ASSERT_EQ(::pipe(fromChild), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fromChild[0]);
    TestFile w;
    w.file.Open();
    if (ErrorCode() != 0) ::_exit(2);
    w.file.Get(1);
    w.rec.NAME = "changed";
    w.file.Put();
    w.file.Get(2);
    w.file.Delete();
    std::uint32_t done = 0;
    if (::write(fromChild[1], &done, sizeof done) != sizeof done) ::_exit(3);
    for (int i = 0;; ++i) {
      std::uint32_t r = w.Add("N" + std::to_string(i), i);
      if (r == 0) ::_exit(4);
      if (::write(fromChild[1], &r, sizeof r) != sizeof r) ::_exit(5);
    }
  }
  ::close(fromChild[1]);
  std::vector<std::uint32_t> added;
  std::uint32_t r = 0;
  ASSERT_EQ(::read(fromChild[0], &r, sizeof r), static_cast<ssize_t>(sizeof r));
  while (added.size() < 40 && ::read(fromChild[0], &r, sizeof r) == sizeof r) added.push_back(r);
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fromChild[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(added.size(), 40u);
  EXPECT_EQ(added[0], 2u);  // the deleted number reused

  t.file.Open();  // after an unclean end: the deeper check runs, and passes
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  t.file.Get(1);
  EXPECT_EQ(t.rec.NAME.str(), "changed");
  for (std::size_t i = 0; i < added.size(); ++i) {
    t.file.Get(added[i]);
    ASSERT_EQ(ErrorCode(), 0) << added[i];
    EXPECT_EQ(t.rec.NAME.str(), "N" + std::to_string(i));
  }
  EXPECT_GE(t.file.Records(), 4u + added.size());
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(100000).size(), t.file.Records());
}

// A write the system refuses (here: the file size limit, as a full disk would)
// fails with a code and a detail saying what happened; nothing of it is
// stored and every earlier write is.
TEST_F(KeyedFileOpenTest, RefusedWriteLeavesFileUsable) {
  MakeFile();
  int fromChild[2];
  ASSERT_EQ(::pipe(fromChild), 0);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fromChild[0]);
    TestFile w;
    w.file.Open();
    if (ErrorCode() != 0) ::_exit(2);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {
      512 * 1024, 512 * 1024
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    for (int i = 0; i < 100000; ++i) {
      std::uint32_t r = w.Add("N" + std::to_string(i), i);
      if (r == 0) break;
      if (::write(fromChild[1], &r, sizeof r) != sizeof r) ::_exit(5);
    }
    std::uint32_t end = 0;
    std::string detail = files::ErrorDetail();
    int code = ErrorCode();
    if (::write(fromChild[1], &end, sizeof end) != sizeof end) ::_exit(6);
    std::uint32_t len = static_cast<std::uint32_t>(detail.size());
    if (::write(fromChild[1], &len, sizeof len) != sizeof len ||
        ::write(fromChild[1], detail.data(), len) != static_cast<ssize_t>(len))
      ::_exit(7);
    ::_exit(code);
  }
  ::close(fromChild[1]);
  std::vector<std::uint32_t> added;
  std::uint32_t r = 0;
  while (::read(fromChild[0], &r, sizeof r) == sizeof r && r != 0) added.push_back(r);
  std::uint32_t len = 0;
  ASSERT_EQ(::read(fromChild[0], &len, sizeof len), static_cast<ssize_t>(sizeof len));
  std::string detail(len, ' ');
  ASSERT_EQ(::read(fromChild[0], detail.data(), len), static_cast<ssize_t>(len));
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(fromChild[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_FALSE(detail.empty());
  ASSERT_GT(added.size(), 0u);

  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.file.Records(), 5u + added.size());
  t.file.Get(added.back());
  EXPECT_EQ(t.rec.NAME.str(), "N" + std::to_string(added.size() - 1));
  t.file.Get(added.back() + 1);
  EXPECT_EQ(ErrorCode(), 35);
}

// Open to read, a file is left as it was found: not a byte of it nor its time
// of change. What a batch writes is read back until the batch is given up; a
// write outside a batch, or a batch ended, stores nothing (5). The file is
// held as OPEN holds it, against a second run opening either way.
TEST_F(KeyedFileOpenTest, OpenToReadStoresNothingAndHoldsTheFile) {
  MakeFile();
  auto bytes = [] {
    std::ifstream in("TESTFILE.DAT", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  const auto changed = std::filesystem::last_write_time("TESTFILE.DAT");
  auto secondRun = [](bool toRead) {
    return InChild([toRead] {
      TestFile second;
      toRead ? second.file.OpenToRead() : second.file.Open();
      return ErrorCode();
    });
  };
  t.file.OpenToRead();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(ByName(), (Recnos{5, 4, 3, 2, 1}));
  EXPECT_EQ(t.Add("F"), 0u);
  EXPECT_EQ(ErrorCode(), 5);
  t.file.BeginBatch();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.Add("F"), 6u);
  EXPECT_EQ(ByName(), (Recnos{5, 4, 3, 2, 1, 6}));
  t.file.EndBatch();
  EXPECT_EQ(ErrorCode(), 5);
  EXPECT_EQ(t.file.Records(), 5u);
  EXPECT_EQ(t.Add("G"), 0u);  // reading only, again
  EXPECT_EQ(secondRun(false), 5);
  EXPECT_EQ(secondRun(true), 5);
  t.file.Close();
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(std::filesystem::last_write_time("TESTFILE.DAT"), changed);
  EXPECT_FALSE(std::filesystem::exists("TESTFILE.DAT-wal"));

  t.file.Open();
  EXPECT_EQ(secondRun(true), 5);
  t.file.Close();
}

// A file that is not there is read as an empty one held in memory: nothing
// is made on disk, and nothing written to it is kept.
TEST_F(KeyedFileOpenTest, AnAbsentFileIsReadAsEmptyAndMadeNowhere) {
  t.file.OpenToRead();
  EXPECT_EQ(ErrorCode(), 2);
  t.file.OpenAbsent();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.file.Records(), 0u);
  EXPECT_EQ(ByName(), Recnos{});
  EXPECT_EQ(t.Add("A"), 0u);
  EXPECT_EQ(ErrorCode(), 5);
  t.file.BeginBatch();
  EXPECT_EQ(t.Add("A"), 1u);
  t.file.AbandonBatch();
  EXPECT_EQ(t.file.Records(), 0u);
  t.file.Close();
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

}  // namespace
}  // namespace skelmar::testutil

namespace skelmar::testutil {
namespace {

std::string Bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// SQLite's signature at the start of a file overwritten (a stray write):
// one of ours, known by the mark in its header, is said to have a damaged
// header, not to be a file of another kind; a database of another program
// damaged the same way is still another kind. Neither is taken for a file
// BUILD could salvage, and BUILD leaves both as they are.
TEST_F(KeyedFileOpenTest, ADamagedSignatureIsSaidAsADamagedHeader) {
  auto spoil = [] {
    std::fstream f("TESTFILE.DAT", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(0);
    f.write("XQLite", 6);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* detail;
  };
  const Case cases[] = {
      {"ours", [this] { MakeFile(); },
       "the file's header is damaged: its first bytes are not a data file's signature"},
      {"another program's",
       [] {
         sqlite3* db = nullptr;
         sqlite3_open("TESTFILE.DAT", &db);
         sqlite3_exec(db, "CREATE TABLE records(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "not a data file of this program"},
  };
  for (const Case& c : cases) {
    RemoveFiles();
    c.make();
    spoil();
    const std::string before = Bytes("TESTFILE.DAT");
    t.file.Open();
    EXPECT_EQ(ErrorCode(), 36) << c.what;
    EXPECT_EQ(files::ErrorDetail(), c.detail) << c.what;
    EXPECT_FALSE(t.file.IsOpen()) << c.what;
    EXPECT_FALSE(t.file.Damaged()) << c.what;
    t.file.Build();
    EXPECT_FALSE(t.file.IsOpen()) << c.what;
    EXPECT_EQ(Bytes("TESTFILE.DAT"), before) << c.what;
  }
}

}  // namespace
}  // namespace skelmar::testutil
