// skelmar import killed at every moment it writes: the list and its service
// codes are found both as they were or both changed, and every next opening
// is sound.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "shell/open_files.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/codes_due.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar::testing {
namespace {

namespace fs = std::filesystem;
using files::ErrorCode;

// A VFS over the default one that counts the calls that change a file
// (write, truncate, sync, delete) and, at the call numbered at (-1: none),
// kills the process with SIGKILL before it, or makes it fail as a full disk
// would.
struct KillingVfs {
  static inline long calls = 0;
  static inline long killAt = -1;
  static inline bool failInstead = false;
  static inline sqlite3_vfs* real = nullptr;
  static inline sqlite3_vfs vfs{};
  static inline sqlite3_io_methods methods{};

  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // follows this struct in the same allocation
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  // False: the call fails with code.
  static bool Step() {
    if (calls++ != killAt) return true;
    if (!failInstead) ::kill(::getpid(), SIGKILL);
    return false;
  }

  static void Install(long at, bool fail) {
    calls = 0;
    killAt = at;
    failInstead = fail;
    real = sqlite3_vfs_find(nullptr);
    vfs = *real;
    vfs.zName = "killing";
    vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    vfs.xOpen = [](sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
      File* w = reinterpret_cast<File*>(f);
      w->real = reinterpret_cast<sqlite3_file*>(w + 1);
      int rc = real->xOpen(real, name, w->real, flags, out);
      w->base.pMethods = rc == SQLITE_OK && w->real->pMethods ? &methods : nullptr;
      return rc;
    };
    vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
      return Step() ? real->xDelete(real, name, sync) : SQLITE_IOERR_DELETE;
    };
    methods.iVersion = 3;
    methods.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
    methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      return Real(f)->pMethods->xRead(Real(f), b, n, o);
    };
    methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      return Step() ? Real(f)->pMethods->xWrite(Real(f), b, n, o) : SQLITE_FULL;
    };
    methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) {
      return Step() ? Real(f)->pMethods->xTruncate(Real(f), n) : SQLITE_IOERR_TRUNCATE;
    };
    methods.xSync = [](sqlite3_file* f, int flags) {
      return Step() ? Real(f)->pMethods->xSync(Real(f), flags) : SQLITE_IOERR_FSYNC;
    };
    methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) {
      return Real(f)->pMethods->xFileSize(Real(f), n);
    };
    methods.xLock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); };
    methods.xUnlock = [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); };
    methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), r);
    };
    methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
      return Real(f)->pMethods->xFileControl(Real(f), op, a);
    };
    methods.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    methods.xShmMap = [](sqlite3_file* f, int pg, int sz, int ext, void volatile** p) {
      return Real(f)->pMethods->xShmMap(Real(f), pg, sz, ext, p);
    };
    methods.xShmLock = [](sqlite3_file* f, int o, int n, int fl) {
      return Real(f)->pMethods->xShmLock(Real(f), o, n, fl);
    };
    methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    methods.xShmUnmap = [](sqlite3_file* f, int d) {
      return Real(f)->pMethods->xShmUnmap(Real(f), d);
    };
    methods.xFetch = [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
      return Real(f)->pMethods->xFetch(Real(f), o, n, p);
    };
    methods.xUnfetch = [](sqlite3_file* f, sqlite3_int64 o, void* p) {
      return Real(f)->pMethods->xUnfetch(Real(f), o, p);
    };
    sqlite3_vfs_register(&vfs, 1);
  }
};

const char* const kRecordFileNames[] = {"SCANDATA.DAT", "SERLIST.DAT", "INFILE.DAT", "DEFAULTS.DAT",
                                        "PRTCTL.DAT"};

// The names in the list and the codes in the service list, as the program
// reads them after opening the files (which finishes what a killed import
// left).
struct State {
  std::multiset<std::string> names;
  std::set<std::string> codes;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& o, const State& s) {
  return o << s.names.size() << " entries, " << s.codes.size() << " codes";
}

State Opened() {
  State s;
  VerbFiles files;
  std::string message;
  EXPECT_EQ(files.Open(VerbFiles::Use::Read, &message), VerbFiles::Result::Open) << message;
  SCANDATA.Set();
  while (!SCANDATA.Eof()) {
    SCANDATA.Next();
    if (ErrorCode() != 0) break;
    s.names.insert(SCA.NAME.str());
  }
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  SERLIST.Set();
  while (!SERLIST.Eof()) {
    SERLIST.Next();
    if (ErrorCode() != 0) break;
    s.codes.insert(SER.ABVR.str() + "=" + SER.SERV.str());
  }
  EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_TRUE(CodesDue().empty());
  return s;
}

// Whether SCANDATA.DAT holds the note of codes due, read by SQLite alone.
bool NoteLeft() {
  sqlite3* db = nullptr;
  bool left = false;
  if (sqlite3_open_v2("SCANDATA.DAT", &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM meta WHERE k LIKE 'note %'", -1, &s, nullptr) ==
        SQLITE_OK)
      left = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return left;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// How a run of the import in a child ended.
struct Outcome {
  bool killed = false;
  int status = -1;
  long calls = 0;    // counted calls of a run that ended by itself
  std::string said;  // its standard error
};

// Runs the import of new.csv in a child with the killing VFS armed at call at.
Outcome ImportInChild(long at, bool fail = false, const char* file = "new.csv") {
  int pipeFds[2];
  Outcome o;
  if (::pipe(pipeFds) != 0) return o;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    int null = ::open("/dev/null", O_WRONLY);
    int err = ::open("said.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 1);
    ::dup2(err, 2);
    KillingVfs::Install(at, fail);
    int rc = verbs::Import({file, "--services", "codes.csv"});
    long n = KillingVfs::calls;
    if (::write(pipeFds[1], &n, sizeof n) != sizeof n) ::_exit(3);
    ::_exit(rc);
  }
  ::close(pipeFds[1]);
  if (::read(pipeFds[0], &o.calls, sizeof o.calls) != sizeof o.calls) o.calls = 0;
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  o.killed = WIFSIGNALED(status);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in("said.txt");
  o.said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return o;
}

// The list before the import: two entries and one code, or (true) empty,
// which the import fills building its keys at the end.
class ImportKilled : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Write("old.csv",
          "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n" +
              std::string(GetParam() ? ""
                                     : "Old one,POL,154.1000,,,,,,,,,,\n"
                                       "Old two,,155.2000,,,,,,,,,,\n"));
    Write("codes.csv", "SERV,ABVR\nPolice,POL\nFire dispatch,FD\nWeather,WX\n");
    std::string rows =
        "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS\n";
    for (int i = 0; i < 40; ++i)
      rows += "New " + std::to_string(i) + "," +
              (i % 3 == 0   ? "FD"
               : i % 3 == 1 ? "WX"
                            : "HAM") +
              "," + std::to_string(150 + i) + ".5,,,,,,,,,,\n";
    Write("new.csv", rows);
    ASSERT_EQ(ImportInChild(-1, false, "old.csv").status, 0);
    fs::create_directory("kept");
    for (const char* f : kRecordFileNames) fs::copy_file(f, fs::path("kept") / f);
    before = Opened();
    ASSERT_EQ(before.names.size(), GetParam() ? 0u : 2u);
    Restore();
    calls = ImportInChild(-1).calls;
    ASSERT_GT(calls, 0);
    after = Opened();
    ASSERT_EQ(after.names.size(), before.names.size() + 40);
    // FD, WX and HAM added, and POL of the services file into the empty list
    ASSERT_EQ(after.codes.size(), 4u);
  }

  static void Restore() {
    for (const char* f : kRecordFileNames) {
      for (const char* side : {"-wal", "-shm"}) fs::remove(std::string(f) + side);
      fs::copy_file(fs::path("kept") / f, f, fs::copy_options::overwrite_existing);
    }
  }

  TempDir dir;
  State before, after;
  long calls = 0;
};

// Killed before each write, truncation, sync or deletion of a run: the next
// opening finds both files as they were or both changed, never the list
// without its codes.
TEST_P(ImportKilled, TheListAndItsCodesChangeTogether) {
  int old = 0, changed = 0, finishedAtOpen = 0;
  for (long at = 0; at < calls; ++at) {
    Restore();
    ASSERT_TRUE(ImportInChild(at).killed) << "not killed at call " << at;
    if (NoteLeft()) ++finishedAtOpen;
    const State s = Opened();
    if (s == before) {
      ++old;
    } else {
      ASSERT_EQ(s, after) << "killed at call " << at << " of " << calls;
      ++changed;
    }
  }
  EXPECT_GT(old, 0);
  EXPECT_GT(changed, 0);
  EXPECT_GT(finishedAtOpen, 0);  // some kills fell between the two files
}

// Each of those calls failing instead (a full disk, a failed sync): the
// import says what it stored, and that is what the next opening finds.
TEST_P(ImportKilled, AFailedWriteIsToldAsWhatWasStored) {
  for (long at = 0; at < calls; ++at) {
    Restore();
    const Outcome o = ImportInChild(at, true);
    ASSERT_FALSE(o.killed);
    const bool stored = o.status == 0 || o.said.find("the entries are stored") != std::string::npos;
    EXPECT_EQ(Opened(), stored ? after : before)
        << "failed at call " << at << " of " << calls << ", status " << o.status << ": " << o.said;
  }
}

INSTANTIATE_TEST_SUITE_P(IntoAListAndIntoAnEmptyOne, ImportKilled, ::testing::Bool());

// The interactive program's opening finishes a note left behind as well,
// before the list is shown.
class ImportFinished : public ProgramFixture {};

TEST_F(ImportFinished, TheProgramsOpeningAddsTheCodesDue) {
  for (KeyedFile* f : kRecordFiles) f->Create();
  SCANDATA.BeginBatch();
  SCA.NAME = "New";
  SCA.SERVABVR = "FD";
  SCANDATA.Add();
  SerlistRecord fd;
  fd.ABVR = "FD";
  fd.SERV = "Fire dispatch";
  NoteCodesDue({fd});
  SCANDATA.EndBatch();
  G_CLOSEFILES();
  SkipFileOpening = 0;  // as the mouse layer leaves it at start-up
  G_OPENFILES();
  SER.ABVR = "FD";
  SERLIST.Get(SerlistRecord::SABVR);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(SER.SERV.str(), "Fire dispatch");
  EXPECT_TRUE(CodesDue().empty());
  G_CLOSEFILES();
}

}  // namespace
}  // namespace skelmar::testing
