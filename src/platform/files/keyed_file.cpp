// The keyed-file service on SQLite.
//
// Storage. Each record file is one SQLite database holding
//   records(recno INTEGER PRIMARY KEY, one column per field, _memo)
//   free(recno)     numbers no record holds, as the last CLOSE left them
//   meta(k, v)      layout signature, the program's mark and format version
//                   (also in the header, but a dump carries only tables),
//                   record count at the last CLOSE, clean-shutdown mark,
//                   and the notes of SetNote ("note NAME")
// and one partial index per key, named as the key, over the key's columns
// WHERE at least one component is not empty (key rule 4). Strings are stored
// as UTF-8 without their trailing blanks (stored_text.h) and compared with
// SQLite's built-in NOCASE collation; a value that is a prefix of another
// sorts first, so the order is the one of the padded fields (key rule 2) but
// for the three cases the header lists. Numbers are INTEGER (DECIMAL as value
// x 10 000). Equal key values follow in rowid order, which every index
// carries as its last column (key rule 1). The unique key is a UNIQUE partial
// index (rule 5: blanks never collide). So any SQLite tool can read, check,
// dump and reload the files; SCANDATA also holds the view "frequencies" for
// reading it by hand.
//
// Derived data stays in memory while the file is open: the record count and
// the free numbers (a min-heap; ADD takes the lowest), both stored by CLOSE
// and found anew from the records after an unclean end. So ADD, PUT and
// DELETE each write the record and nothing else.
//
// Creation. CREATE builds the whole file under the name + "-new" in the same
// directory, makes it durable and renames it into place: a file is absent or
// whole. OPEN takes a zero-length file, or one with the mark but without its
// tables or any record, as missing (2), so the start creates it anew (and
// FoundEmpty tells it from a file that is not there). A symbolic link in
// place of the file that leads to no file (dangling, or a loop) is refused
// (3); the target of a link that exists is used.
//
// Reads. A position in key order is a pair of bounds: where NEXT goes on and
// where PREVIOUS goes on, each a key value plus record number, open (from the
// start or end) or closed (nothing left). A read seeks with one statement per
// key component ("all equal and recno > r", then "first components equal and
// the next one greater", ...), each using the key's index in its order, and
// keeps stepping that statement while nothing is written, so reading a whole
// key streams. Any write, SET or change of direction seeks again from the
// bounds.
//
// Writes. Each ADD, PUT and DELETE is one transaction, committed when it
// returns: WAL journal with synchronous=FULL, so a process killed at any
// instant leaves the file readable with every returned write in it.
//
// One run at a time. The connection uses locking_mode=EXCLUSIVE, so the lock
// its first read takes (in WAL mode, the exclusive one) it holds for the
// whole run; OPEN then writes once (the clean-shutdown mark). A second opener
// gets SQLITE_BUSY at once (error 5). The lock goes with the process. A run
// that only reads (OpenToRead) takes the lock by its first read and writes
// nothing: no mark, no journal change, no checkpoint of a log it found.
//
// Damage. OPEN compares the stored table and index definitions with the
// program's (a few microseconds): a different layout gives 27, a missing or
// changed index 46. A cleanly closed file is further checked only where that
// is cheap: the first and last entry of the records and of every key are
// read. After an unclean end OPEN counts the records and every key's entries,
// reading every page but no row, and compares the counts (deepCheck). A
// damaged page met on the way gives 46. A
// read that fails later (a damaged page elsewhere) goes to the damage
// handler, never passing for the end of the key. A file of ours that SQLite
// refuses at OPEN (cut short: its header names more pages than the file
// holds) gives 36 and Damaged(). BUILD drops and recreates every index; when
// the file cannot be read for it, BUILD copies every record that can still be
// read (the schema read as far as the file goes) into a new file that
// replaces the damaged one.
#include "platform/files/keyed_file.h"

#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/files/error_map.h"
#include "platform/files/fixed.h"
#include "platform/files/stored_text.h"

namespace skelmar::files {
namespace {

int g_errorCode = 0;
bool g_lazyOpen = false;
FatalErrorHandler g_fatalError = nullptr;
DamageHandler g_damage = nullptr;

// Never destroyed: the global files close (and may set an error) while the
// program's statics go away.
std::string& ErrorDetailText() {
  static std::string* text = new std::string;
  return *text;
}

constexpr int kApplicationId = 0x534b4d52;  // "SKMR"
// 1: code page 437 text with a private collation; 2: UTF-8 text, NOCASE.
constexpr int kFormatVersion = 2;
constexpr const char* kMark = "SKELMAR";
constexpr std::int64_t kMaxRecno = std::numeric_limits<std::int64_t>::max();

// --- Owners of SQLite resources -------------------------------------------

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* s) : s_(s) {}
  ~Statement() { sqlite3_finalize(s_); }
  Statement(Statement&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept {
    if (this != &o) {
      sqlite3_finalize(s_);
      s_ = std::exchange(o.s_, nullptr);
    }
    return *this;
  }
  sqlite3_stmt* get() const { return s_; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Resets a statement when the scope that used it ends.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* s) : s_(s) {}
  ~ResetOnExit() {
    if (s_) {
      sqlite3_reset(s_);
      sqlite3_clear_bindings(s_);
    }
  }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* s_;
};

class Connection {
 public:
  Connection() = default;
  ~Connection() { reset(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  sqlite3* get() const { return db_; }
  sqlite3** out() {
    reset();
    return &db_;
  }
  void reset() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

 private:
  sqlite3* db_ = nullptr;
};

// An SQL identifier: names read from a file (its index names) may hold
// anything, so an embedded quote is doubled.
std::string Quote(const char* name) {
  std::string s = "\"";
  for (const char* p = name; *p; ++p) s += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  return s + "\"";
}

bool FileExists(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0;
}

// The files SQLite keeps beside a database while it is in use.
void RemoveSideFiles(const std::string& name) {
  ::unlink((name + "-wal").c_str());
  ::unlink((name + "-shm").c_str());
  ::unlink((name + "-journal").c_str());
}

void RemoveDatabaseFiles(const std::string& name) {
  ::unlink(name.c_str());
  RemoveSideFiles(name);
}

// A new file is built under this name in the same directory and renamed into
// place when it is whole, so a data file is either absent or complete. A
// leftover of a start that was killed meanwhile is simply built over.
std::string BuildingName(const std::string& name) { return name + "-new"; }

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes a file's data (or a directory's entries) durable; false with errno.
bool SyncPath(const std::string& path, bool directory) {
  int fd = ::open(path.c_str(), (directory ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

// Sets the error of the system call that just failed (errno); false.
bool SystemFailed() {
  MappedError m = MapErrno(errno);
  SetError(m.code, m.detail);
  return false;
}

// Renames a file built whole under another name into place and makes the
// rename durable. The old file's side files go first: its log must not be
// applied to the new one. False with the error set.
bool MoveIntoPlace(const std::string& building, const std::string& path) {
  RemoveSideFiles(path);
  if (::rename(building.c_str(), path.c_str()) != 0 || !SyncPath(DirectoryOf(path), true))
    return SystemFailed();
  return true;
}

// The target a symbolic link names, as it is written in the link.
std::string LinkText(const std::string& link) {
  char buf[4096];
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// Refuses a symbolic link in place of the file that leads to no file: one
// whose target does not exist (dangling) or a loop of links. True with error
// 3 set and a detail naming the link and what is wrong with it.
bool RefuseBrokenLink(const char* name) {
  struct stat st;
  if (::lstat(name, &st) != 0 || !S_ISLNK(st.st_mode) || ::stat(name, &st) == 0) return false;
  const int err = errno;
  const std::string link = std::string("the link ") + name;
  const std::string target = LinkText(name);
  if (err == ELOOP) {
    SetError(kPathNotFound, link + " leads round a loop of links: too many levels of links");
    return true;
  }
  if (err != ENOENT) {
    SetError(kPathNotFound,
             link + " points to " + target + ", which cannot be reached: " + std::strerror(err));
    return true;
  }
  // Along a chain of links, the name at its end is the one that is missing.
  std::string last = target, at = target;
  if (!at.empty() && at[0] != '/') at = DirectoryOf(name) + "/" + at;
  for (int hops = 0; hops < 40 && ::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode); ++hops) {
    last = LinkText(at);
    at = last.empty() || last[0] == '/' ? last : DirectoryOf(at) + "/" + last;
  }
  SetError(kPathNotFound, link + " points to " + target +
                              (last == target ? "" : ", then to " + last) +
                              ", which does not exist");
  return true;
}

// The path a data file is really stored at: the target of a link to an
// existing file, else the name itself.
std::string StoredPath(const char* name) {
  struct stat st;
  if (::lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
    char* real = ::realpath(name, nullptr);
    if (real) {
      std::string r = real;
      std::free(real);
      return r;
    }
  }
  return name;
}

}  // namespace

// --- Error code of the service -----------------------------------------------

int ErrorCode() { return g_errorCode; }

std::string Error() { return g_errorCode == 0 ? std::string() : ErrorText(g_errorCode); }

const char* ErrorText(int code) {
  // clang-format off
  switch (code) {
    case 0:  return "";
    case 2:  return "FILE NOT FOUND";
    case 3:  return "PATH NOT FOUND";
    case 4:  return "TOO MANY OPEN FILES";
    case 5:  return "ACCESS DENIED";
    case 8:  return "INSUFFICIENT MEMORY";
    case 27: return "DATA FILE DOES NOT MATCH PROGRAM";
    case 30: return "ENTRY NOT FOUND";
    case 31: return "ENTRY NOT AVAILABLE";
    case 33: return "RECORD NOT AVAILABLE";
    case 34: return "END OF FILE";
    case 35: return "RECORD NOT FOUND";
    case 36: return "INVALID DATA FILE";
    case 37: return "FILE NOT OPEN";
    case 38: return "INVALID KEY FILE";
    case 40: return "CREATES DUPLICATE KEY";
    case 42: return "INVALID KEY DECLARATION";
    case 45: return "INVALID FILENAME";
    case 46: return "KEY FILE MUST BE REBUILT";
    case 56: return "KEY AND FILE MISMATCH";
    case 60: return "INVALID MEMO FILE";
    case 67: return "FILE OPENED READ-ONLY";
    case 73: return "MEMO FILE NOT FOUND";
    default: return "UNKNOWN ERROR";
  }
  // clang-format on
}

std::string ErrorDetail() { return g_errorCode == 0 ? std::string() : ErrorDetailText(); }

void SetError(int code, std::string detail) {
  g_errorCode = code;
  ErrorDetailText() = std::move(detail);
}

void SetLazyOpen(bool on) { g_lazyOpen = on; }

void SetFatalErrorHandler(FatalErrorHandler handler) { g_fatalError = handler; }

void SetDamageHandler(DamageHandler handler) { g_damage = handler; }

// --- The file ----------------------------------------------------------------

namespace {
// clang-format off
constexpr const char* kMaxRecnoSql    = "SELECT max(recno) FROM records";
constexpr const char* kDeleteRowSql   = "DELETE FROM records WHERE recno = ?1";
constexpr const char* kInsertFreeSql  = "INSERT OR IGNORE INTO free VALUES(?1)";
constexpr const char* kFreeSql        = "SELECT recno FROM free";
constexpr const char* kSetMetaSql     = "UPDATE meta SET v = ?2 WHERE k = ?1";
constexpr const char* kGetMetaSql     = "SELECT v FROM meta WHERE k = ?1";
// clang-format on
}  // namespace

struct KeyedFile::Impl {
  // Where NEXT (or PREVIOUS) goes on: from the start (end), after or at a key
  // value and record number, or nowhere.
  struct Bound {
    enum Kind { Open, Value, Closed } kind = Open;
    std::int64_t recno = 0;
    bool inclusive = false;
  };

  // A stepping read in one direction. It owns a copy of the key value it
  // started from, because the stages after the first bind it again.
  struct Cursor {
    bool forward = true;
    bool valid = false;       // positioned from the current bounds
    bool pending = false;     // a row has been stepped to and not yet taken
    bool done = false;        // nothing left
    std::size_t stepped = 0;  // rows stepped to since it started
    int stage = 0;
    sqlite3_stmt* stmt = nullptr;  // owned by the statement cache
    Bound from;
    std::vector<char> key;
  };

  Impl(KeyedFile* o, const FileDef& d, void* r, void* m)
      : owner(o),
        def(d),
        rec(static_cast<char*>(r)),
        memo(static_cast<char*>(m)),
        snap(d.recordSize),
        scratch(d.recordSize) {
    fwd.forward = true;
    bwd.forward = false;
    keyStatements.resize(def.keys.size() + 1);
    for (int k = -1; k < static_cast<int>(def.keys.size()); ++k) {
      KeyStatements& ks = keyStatements[static_cast<std::size_t>(k + 1)];
      std::size_t n = parts(k).size();
      for (auto& v : ks.stages) v.assign(n + 3, nullptr);
      ks.counts.assign(n + 2, nullptr);
    }
  }

  KeyedFile* owner;
  const FileDef& def;
  char* rec;
  char* memo;
  Connection db;
  std::unordered_map<std::string, Statement> cache;  // owns every prepared statement

  // The statements by purpose, so that a seek or a write neither builds SQL
  // text nor looks it up: pointers into the cache, emptied with it.
  enum Fixed {
    kGetRow,
    kInsertRow,
    kUpdateRow,
    kMaxRecno,
    kDeleteRow,
    kInsertFree,
    kSetMeta,
    kGetMeta,
    kFixedCount
  };
  struct KeyStatements {
    // By direction (0 backward, 1 forward): stages 0 .. n+1, then stage n+1
    // with the record number bound inclusive.
    std::vector<sqlite3_stmt*> stages[2];
    std::vector<sqlite3_stmt*> counts;  // stages 0 .. n+1
    sqlite3_stmt* getKey = nullptr;
    sqlite3_stmt* duplicate = nullptr;
    sqlite3_stmt* nth = nullptr;
  };
  sqlite3_stmt* fixed[kFixedCount] = {};
  std::vector<KeyStatements> keyStatements;  // by key + 1 (0: record number order)
  bool needsBuild = false;
  std::int64_t count = 0;  // records in the file
  // The numbers no record holds below the highest ever given: ADD takes the
  // lowest. A min-heap in memory, stored in the table free by CLOSE, found
  // anew from the records after an unclean end or a rebuild, so a DELETE
  // writes nothing but the record.
  std::vector<std::uint32_t> freeNumbers;
  std::vector<std::uint32_t> freeAtBatch;  // the free numbers when the batch began
  std::uint32_t current = 0;
  int order = -1;             // key of the last SET; -1: record number order
  std::vector<char> snap;     // key values of the position's bounds
  std::vector<char> scratch;  // a record read for the service's own use
  Bound next, prev;
  Cursor fwd, bwd;

  bool isOpen() const { return db.get() != nullptr; }

  // --- Errors ---
  int lastRc = SQLITE_OK;  // of the last failure
  void fail(int rc) {
    sqlite3* h = db.get();
    int ext = h ? sqlite3_extended_errcode(h) : rc;
    if ((ext & 0xff) != (rc & 0xff)) ext = rc;
    lastRc = ext;
    MappedError m =
        MapSqliteError(ext, h ? sqlite3_system_errno(h) : 0, h ? sqlite3_errmsg(h) : "");
    SetError(m.code, m.detail);
  }

  bool exec(const char* sql) {
    int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      return false;
    }
    return true;
  }

  // --- SQL text ---
  std::string col(int field) const { return Quote(def.fields[field].name); }

  const std::vector<int> noParts;  // record number order
  const std::vector<int>& parts(int key) const { return key < 0 ? noParts : def.keys[key].parts; }

  std::string selectList() const {
    std::string s = "recno";
    for (std::size_t i = 0; i < def.fields.size(); ++i) s += ", " + col(static_cast<int>(i));
    if (def.memoSize) s += ", _memo";
    return s;
  }

  // The partial-index condition of a key: some component is not empty.
  std::string present(int key) const {
    std::string s = "(";
    const auto& p = parts(key);
    for (std::size_t i = 0; i < p.size(); ++i) {
      if (i) s += " OR ";
      s += col(p[i]) + (def.fields[p[i]].type == FieldType::String ? " <> ''" : " <> 0");
    }
    return s + ")";
  }

  std::string from(int key) const {
    std::string s = " FROM records";
    if (key >= 0) s += " INDEXED BY " + Quote(def.keys[key].name);
    return s;
  }

  // Equal values follow in record number order; a unique key has none.
  std::string orderBy(int key, bool desc) const {
    std::string s = " ORDER BY ";
    for (int f : parts(key)) s += col(f) + (desc ? " DESC, " : ", ");
    if (key >= 0 && def.keys[key].unique) return s.substr(0, s.size() - 2);
    return s + (desc ? "recno DESC" : "recno");
  }

  // WHERE of a stage of a seek. Stage 0: every entry of the key. Stage n+1
  // (n components): all components equal, recno beyond. Stage j <= n: the
  // first j-1 components equal, component j beyond.
  std::string stageWhere(int key, bool forward, int stage, bool inclusive) const {
    std::vector<std::string> terms;
    if (key >= 0) terms.push_back(present(key));
    const auto& p = parts(key);
    int n = static_cast<int>(p.size());
    const char* beyond = forward ? " > ?" : " < ?";
    if (stage == n + 1) {
      for (int i = 0; i < n; ++i) terms.push_back(col(p[i]) + " = ?" + std::to_string(i + 1));
      const char* op = forward ? (inclusive ? " >= ?" : " > ?") : (inclusive ? " <= ?" : " < ?");
      terms.push_back(std::string("recno") + op + std::to_string(n + 1));
    } else if (stage >= 1) {
      for (int i = 0; i < stage - 1; ++i)
        terms.push_back(col(p[i]) + " = ?" + std::to_string(i + 1));
      terms.push_back(col(p[stage - 1]) + beyond + std::to_string(stage));
    }
    std::string s;
    for (std::size_t i = 0; i < terms.size(); ++i) s += (i ? " AND " : " WHERE ") + terms[i];
    return s;
  }

  std::string stageSql(int key, bool forward, int stage, bool inclusive) const {
    return "SELECT " + selectList() + from(key) + stageWhere(key, forward, stage, inclusive) +
           orderBy(key, !forward);
  }

  std::string countSql(int key, int stage) const {
    return "SELECT count(*)" + from(key) + stageWhere(key, false, stage, false);
  }

  std::string equalWhere(int key) const {
    std::string s = " WHERE " + present(key);
    const auto& p = parts(key);
    for (std::size_t i = 0; i < p.size(); ++i)
      s += " AND " + col(p[i]) + " = ?" + std::to_string(i + 1);
    return s;
  }

  std::string getKeySql(int key) const {
    // Every component is equal: the first by record number (a unique key has one).
    return "SELECT " + selectList() + from(key) + equalWhere(key) +
           (def.keys[key].unique ? "" : " ORDER BY recno") + " LIMIT 1";
  }

  std::string duplicateSql(int key) const {
    return "SELECT recno" + from(key) + equalWhere(key) + " AND recno <> ?" +
           std::to_string(parts(key).size() + 1) + " LIMIT 1";
  }

  std::string nthSql(int key) const {
    return "SELECT recno" + from(key) + " WHERE " + present(key) + orderBy(key, false) +
           " LIMIT 1 OFFSET ?1";
  }

  std::string getSql() const { return "SELECT " + selectList() + " FROM records WHERE recno = ?1"; }

  std::string insertSql() const {
    std::string s = "INSERT INTO records(" + selectList() + ") VALUES(?1";
    int n = static_cast<int>(def.fields.size()) + (def.memoSize ? 1 : 0);
    for (int i = 0; i < n; ++i) s += ", ?" + std::to_string(i + 2);
    return s + ")";
  }

  std::string updateSql() const {
    std::string s = "UPDATE records SET ";
    int n = static_cast<int>(def.fields.size());
    for (int i = 0; i < n; ++i) s += (i ? ", " : "") + col(i) + " = ?" + std::to_string(i + 2);
    if (def.memoSize) s += ", _memo = ?" + std::to_string(n + 2);
    return s + " WHERE recno = ?1";
  }

  // --- Expected schema ---
  std::string tableSql() const {
    std::string s = "CREATE TABLE records(recno INTEGER PRIMARY KEY";
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      const FieldDef& f = def.fields[i];
      s += ", " + Quote(f.name) +
           (f.type == FieldType::String ? " TEXT COLLATE NOCASE NOT NULL" : " INTEGER NOT NULL");
    }
    if (def.memoSize) s += ", _memo TEXT NOT NULL";
    return s + ")";
  }

  std::string viewSql() const {
    std::string s = std::string("CREATE VIEW ") + Quote(def.viewName) + " AS SELECT recno";
    for (std::size_t i = 0; i < def.fields.size(); ++i) {
      const FieldDef& f = def.fields[i];
      std::string c = col(static_cast<int>(i)), lower = f.name;
      for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
      if (f.type == FieldType::Decimal)
        c = "printf('%s%d.%04d', CASE WHEN " + c + " < 0 THEN '-' ELSE '' END, abs(" + c +
            ") / 10000, abs(" + c + ") % 10000)";
      s += ", " + c + " AS " + Quote(lower.c_str());
    }
    if (def.memoSize) s += ", _memo AS remarks";
    return s + " FROM records";
  }

  std::string indexSql(int key) const {
    const KeyDef& k = def.keys[key];
    std::string s = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " +
                    Quote(k.name) + " ON records(";
    for (std::size_t i = 0; i < k.parts.size(); ++i) s += (i ? ", " : "") + col(k.parts[i]);
    return s + ") WHERE " + present(key);
  }

  // The layout as the program declares it; a stored file must carry the same.
  std::string layout() const {
    std::string s = std::string(def.label) + ";" + std::to_string(def.recordSize) + ";";
    for (const FieldDef& f : def.fields)
      s += std::string(f.name) + ":" + std::to_string(static_cast<int>(f.type)) + ":" +
           std::to_string(f.offset) + ":" + std::to_string(f.width) + ",";
    s += ";";
    for (const KeyDef& k : def.keys) {
      s += std::string(k.name) + (k.unique ? ":U:" : ":D:");
      for (int p : k.parts) s += std::to_string(p) + ".";
      s += ",";
    }
    return s + ";memo:" + std::to_string(def.memoSize);
  }

  // --- Statements ---
  sqlite3_stmt* prepare(const std::string& sql) {
    auto it = cache.find(sql);
    if (it != cache.end()) return it->second.get();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v3(db.get(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(s);
      fail(rc);
      return nullptr;
    }
    cache.emplace(sql, Statement(s));
    return s;
  }

  void dropStatements() {
    invalidate(fwd);
    invalidate(bwd);
    for (sqlite3_stmt*& f : fixed) f = nullptr;
    for (KeyStatements& ks : keyStatements) {
      for (auto& v : ks.stages) std::fill(v.begin(), v.end(), nullptr);
      std::fill(ks.counts.begin(), ks.counts.end(), nullptr);
      ks.getKey = ks.duplicate = ks.nth = nullptr;
    }
    cache.clear();
  }

  // The statement of a slot, prepared from sql() the first time.
  template <typename Sql>
  sqlite3_stmt* ready(sqlite3_stmt*& slot, const Sql& sql) {
    if (!slot) slot = prepare(sql());
    return slot;
  }

  sqlite3_stmt* fixedStatement(Fixed which) {
    return ready(fixed[which], [&]() -> std::string {
      // clang-format off
      switch (which) {
        case kGetRow:      return getSql();
        case kInsertRow:   return insertSql();
        case kUpdateRow:   return updateSql();
        case kMaxRecno:    return kMaxRecnoSql;
        case kDeleteRow:   return kDeleteRowSql;
        case kInsertFree:  return kInsertFreeSql;
        case kSetMeta:     return kSetMetaSql;
        case kGetMeta:     return kGetMetaSql;
        case kFixedCount:  break;
      }
      // clang-format on
      return {};
    });
  }

  KeyStatements& keyStatementsOf(int key) {
    return keyStatements[static_cast<std::size_t>(key + 1)];
  }

  sqlite3_stmt* stageStatement(int key, bool forward, int stage, bool inclusive) {
    const int n = static_cast<int>(parts(key).size());
    const int slot = stage == n + 1 && inclusive ? n + 2 : stage;
    return ready(keyStatementsOf(key).stages[forward ? 1 : 0][static_cast<std::size_t>(slot)],
                 [&] { return stageSql(key, forward, stage, inclusive); });
  }

  sqlite3_stmt* countStatement(int key, int stage) {
    return ready(keyStatementsOf(key).counts[static_cast<std::size_t>(stage)],
                 [&] { return countSql(key, stage); });
  }

  // --- Values between buffers and statements ---
  // stable: buf stays unchanged until the statement is reset and its
  // bindings cleared, so SQLite may use the text where it is.
  // A search value of a string field that is all FFh (CLEAR to the highest
  // values) is bound as a blob, which sorts after every text.
  void bindField(sqlite3_stmt* s, int param, int field, const char* buf, bool stable = false) {
    const FieldDef& f = def.fields[field];
    const char* p = buf + f.offset;
    switch (f.type) {
      case FieldType::String: {
        int n = f.width;
        while (n > 0 && p[n - 1] == ' ') --n;
        if (!NeedsConversion(p, n)) {
          sqlite3_bind_text(s, param, p, n, stable ? SQLITE_STATIC : SQLITE_TRANSIENT);
        } else if (stable && AllHighest(p, f.width)) {
          sqlite3_bind_blob(s, param, p, f.width, SQLITE_STATIC);
        } else {
          converted.clear();
          AppendStoredText(p, n, converted);
          sqlite3_bind_text(s, param, converted.data(), static_cast<int>(converted.size()),
                            SQLITE_TRANSIENT);
        }
        break;
      }
      case FieldType::Byte:
        sqlite3_bind_int(s, param, static_cast<unsigned char>(*p));
        break;
      case FieldType::Decimal: {
        Decimal d;
        std::memcpy(d.bytes, p, sizeof d.bytes);
        sqlite3_bind_int64(s, param, d.units());
        break;
      }
    }
  }

  static bool AllHighest(const char* p, int n) {
    for (int i = 0; i < n; ++i)
      if (p[i] != '\xff') return false;
    return true;
  }
  std::string converted;  // UTF-8 of a value being bound

  void bindRecord(sqlite3_stmt* s, const char* buf, const char* memoBuf) {
    int n = static_cast<int>(def.fields.size());
    for (int i = 0; i < n; ++i) bindField(s, i + 2, i, buf);
    if (def.memoSize) {
      int m = def.memoSize;
      while (m > 0 && memoBuf[m - 1] == ' ') --m;
      converted.clear();
      AppendStoredText(memoBuf, m, converted);
      sqlite3_bind_text(s, n + 2, converted.data(), static_cast<int>(converted.size()),
                        SQLITE_TRANSIENT);
    }
  }

  static void readText(sqlite3_stmt* s, int column, char* dest, int width) {
    const unsigned char* t = sqlite3_column_text(s, column);
    int n = t ? sqlite3_column_bytes(s, column) : 0;
    ReadStoredText(t, n, dest, width);
  }

  // Copies field i of the current row (selectList order) into a record buffer.
  void readField(sqlite3_stmt* s, int i, char* buf) { readFieldAt(s, i + 1, i, buf); }
  // Field i of the record from column `column` of the row.
  void readFieldAt(sqlite3_stmt* s, int column, int i, char* buf) {
    const FieldDef& f = def.fields[i];
    char* p = buf + f.offset;
    switch (f.type) {
      case FieldType::String:
        readText(s, column, p, f.width);
        break;
      case FieldType::Byte:
        *p = static_cast<char>(sqlite3_column_int(s, column));
        break;
      case FieldType::Decimal: {
        Decimal d;
        if (!d.setUnits(sqlite3_column_int64(s, column))) d.clear();
        std::memcpy(p, d.bytes, sizeof d.bytes);
        break;
      }
    }
  }

  // Copies the current row (selectList order) into a record and memo buffer.
  void readRow(sqlite3_stmt* s, char* buf, char* memoBuf) {
    int n = static_cast<int>(def.fields.size());
    for (int i = 0; i < n; ++i) readField(s, i, buf);
    if (def.memoSize && memoBuf) readText(s, n + 1, memoBuf, def.memoSize);
  }

  bool keyEmpty(int key, const char* buf) const {
    for (int f : parts(key)) {
      const FieldDef& fd = def.fields[f];
      const char* p = buf + fd.offset;
      if (fd.type == FieldType::String) {
        for (int i = 0; i < fd.width; ++i)
          if (p[i] != ' ') return false;
      } else {
        for (int i = 0; i < fd.width; ++i)
          if (p[i] != 0) return false;
      }
    }
    return true;
  }

  // --- Damage ---
  // A failed read that is not the end of the key: a damaged page, or the
  // disk failing to read it.
  bool isDamage() const {
    switch (lastRc & 0xff) {
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
      case SQLITE_FORMAT:
      case SQLITE_IOERR:
        return true;
      default:
        return false;
    }
  }

  // Hands a damaged read to the program's handler, which tells the user and
  // may rebuild the file. True when the file was repaired: the position is
  // as it was, so the read can be made again. Otherwise the error of the
  // read stays set.
  bool inDamage = false;
  bool damaged() {
    if (!g_damage || inDamage || !isDamage()) return false;
    const int code = g_errorCode;
    const std::string detail = ErrorDetailText();
    const int savedOrder = order;
    const Bound savedNext = next, savedPrev = prev;
    const std::vector<char> savedSnap = snap;
    const std::uint32_t savedCurrent = current;
    struct Within {
      bool& flag;
      explicit Within(bool& f) : flag(f) { flag = true; }
      ~Within() { flag = false; }  // also when the handler ends the program
    };
    bool repaired;
    {
      Within within(inDamage);
      repaired = g_damage(*owner) && isOpen() && !needsBuild;
    }
    if (!repaired) {
      SetError(code, detail);
      return false;
    }
    invalidate(fwd);
    invalidate(bwd);
    order = savedOrder;
    next = savedNext;
    prev = savedPrev;
    snap = savedSnap;
    current = savedCurrent;
    return true;
  }

  // --- Cursors ---
  static void invalidate(Cursor& c) {
    if (c.stmt) {
      sqlite3_reset(c.stmt);
      sqlite3_clear_bindings(c.stmt);
    }
    c.stmt = nullptr;
    c.valid = c.pending = c.done = false;
  }

  void start(Cursor& c, const Bound& b) {
    invalidate(c);
    c.valid = true;
    c.from = b;
    c.key = snap;
    c.stage = b.kind == Bound::Open ? 0 : static_cast<int>(parts(order).size()) + 1;
    c.done = b.kind == Bound::Closed;
    c.stepped = 0;
  }

  // A read of a whole key (TAG ALL, a report) leaves SQLite's page cache
  // grown to its limit, pages no read needs again soon: they are given back
  // to SQLite's allocator and the heap's free pages to the system, so the
  // program's memory returns to what it was before the read.
  static constexpr std::size_t kLongRead = 4096;  // rows: some hundred pages
  void releaseCache() {
    if (!isOpen()) return;
    sqlite3_db_release_memory(db.get());
    ::malloc_trim(0);
  }

  // Steps the cursor to its next row, which it leaves pending. False when
  // nothing is left (or on a failure, with the error set).
  bool fetch(Cursor& c) {
    if (c.pending) return true;
    int n = static_cast<int>(parts(order).size());
    bool repaired = false;
    while (!c.done) {
      if (!c.stmt) {
        c.stmt = stageStatement(order, c.forward, c.stage, c.from.inclusive);
        if (!c.stmt) {
          c.done = true;
          return false;
        }
        // c.key stays as it is until the cursor is invalidated (or started
        // again, which invalidates it first), and that clears the bindings.
        const auto& p = parts(order);
        int bound = c.stage == n + 1 ? n : c.stage;
        for (int i = 0; i < bound; ++i) bindField(c.stmt, i + 1, p[i], c.key.data(), true);
        if (c.stage == n + 1) sqlite3_bind_int64(c.stmt, n + 1, c.from.recno);
      }
      int rc = sqlite3_step(c.stmt);
      if (rc == SQLITE_ROW) {
        c.pending = true;
        ++c.stepped;
        return true;
      }
      sqlite3_reset(c.stmt);
      sqlite3_clear_bindings(c.stmt);
      c.stmt = nullptr;
      if (rc != SQLITE_DONE) {
        fail(rc);
        c.done = true;
        // Never taken for the end of the key: the user is told, and after
        // a repair the read goes on from where it stood.
        if (!repaired && damaged()) {
          repaired = true;
          start(c, c.forward ? next : prev);
          continue;
        }
        return false;
      }
      if (c.stage <= 1) {
        c.done = true;
        if (c.stepped >= kLongRead) releaseCache();
      } else {
        --c.stage;
      }
    }
    return false;
  }

  Cursor& ensure(bool forward) {
    Cursor& c = forward ? fwd : bwd;
    if (!c.valid) start(c, forward ? next : prev);
    return c;
  }

  // The position after the pending row of c was taken into buf (snap holds
  // its key values): both bounds just beyond it.
  void standOn(Cursor& c, std::int64_t recno) {
    c.pending = false;
    next = prev = Bound{Bound::Value, recno, false};
    invalidate(c.forward ? bwd : fwd);
  }

  void standAt(std::int64_t recno) {
    next = prev = Bound{Bound::Value, recno, true};
    invalidate(fwd);
    invalidate(bwd);
  }

  bool read(bool forward) {
    Cursor& c = ensure(forward);
    if (!fetch(c)) {
      if (g_errorCode == 0)
        SetError(kRecordNotAvailable, forward ? "end of file" : "start of file");
      return false;
    }
    std::int64_t r = sqlite3_column_int64(c.stmt, 0);
    readRow(c.stmt, rec, memo);
    std::memcpy(snap.data(), rec, def.recordSize);
    current = static_cast<std::uint32_t>(r);
    standOn(c, r);
    return true;
  }

  // Takes the pending row of c into snap only (SKIP): the components of the
  // key of the order, the only part of snap a seek uses.
  std::int64_t take(Cursor& c) {
    std::int64_t r = sqlite3_column_int64(c.stmt, 0);
    for (int f : parts(order)) readField(c.stmt, f, snap.data());
    c.pending = false;
    return r;
  }

  // Reads record r into scratch; false when there is none.
  bool readScratch(std::int64_t r) {
    sqlite3_stmt* s = fixedStatement(kGetRow);
    if (!s) return false;
    ResetOnExit guard(s);
    sqlite3_bind_int64(s, 1, r);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      readRow(s, scratch.data(), nullptr);
      return true;
    }
    if (rc != SQLITE_DONE) fail(rc);
    return false;
  }

  // --- Write transactions ---
  // Each write is a transaction of its own; inside a batch it is a savepoint
  // of the batch's transaction, so a refused write still stores nothing.
  bool batch = false;
  bool keysAtEnd = false;         // the batch dropped the keys; EndBatch builds them
  std::int64_t countAtBatch = 0;  // the record count when the batch began
  bool begin() {
    invalidate(fwd);
    invalidate(bwd);
    if (!batch) return exec("BEGIN IMMEDIATE");
    // A batch's writes come by the thousand: its two statements are kept
    // prepared rather than parsed for each write.
    int rc = stepOnce("SAVEPOINT op");
    if (rc != SQLITE_OK) fail(rc);
    return rc == SQLITE_OK;
  }
  int stepOnce(const char* sql) {
    sqlite3_stmt* s = prepare(sql);
    if (!s) return lastRc != SQLITE_OK ? lastRc : SQLITE_ERROR;
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
  bool commit() {
    int rc = batch ? stepOnce("RELEASE op")
                   : sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      rollback();
      return false;
    }
    return true;
  }
  void rollback() {
    if (!db.get() || sqlite3_get_autocommit(db.get())) return;
    if (batch)
      sqlite3_exec(db.get(), "ROLLBACK TO op; RELEASE op", nullptr, nullptr, nullptr);
    else
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // Runs a statement to its end; false with the error set on a failure.
  bool run(sqlite3_stmt* s) {
    if (!s) return false;
    int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    fail(rc);
    return false;
  }
  bool query64(const std::string& sql, std::int64_t* out, std::int64_t arg = 0,
               bool bindArg = false) {
    return query64(prepare(sql), out, arg, bindArg);
  }
  bool query64(sqlite3_stmt* s, std::int64_t* out, std::int64_t arg = 0, bool bindArg = false) {
    if (!s) return false;
    ResetOnExit guard(s);
    if (bindArg) sqlite3_bind_int64(s, 1, arg);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      *out = sqlite3_column_type(s, 0) == SQLITE_NULL ? -1 : sqlite3_column_int64(s, 0);
      return true;
    }
    if (rc == SQLITE_DONE) {
      *out = -1;
      return true;
    }
    fail(rc);
    return false;
  }
  bool setMeta(const char* k, std::int64_t v) {
    sqlite3_stmt* s = fixedStatement(kSetMeta);
    if (!s) return false;
    ResetOnExit guard(s);
    sqlite3_bind_text(s, 1, k, -1, SQLITE_STATIC);
    sqlite3_bind_int64(s, 2, v);
    return run(s);
  }
  bool getMeta(const char* k, std::int64_t* v) {
    sqlite3_stmt* s = fixedStatement(kGetMeta);
    if (!s) return false;
    ResetOnExit guard(s);
    sqlite3_bind_text(s, 1, k, -1, SQLITE_STATIC);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      *v = sqlite3_column_int64(s, 0);
      return true;
    }
    if (rc == SQLITE_DONE) {
      SetError(kLayoutMismatch, std::string("no ") + k + " in the data file");
      return false;
    }
    fail(rc);
    return false;
  }

  // Inserts buf as record r, or (r 0) as the record after the highest
  // (inside a transaction).
  bool insert(std::int64_t r, const char* buf, const char* memoBuf) {
    sqlite3_stmt* s = fixedStatement(kInsertRow);
    if (!s) return false;
    ResetOnExit guard(s);
    if (r > 0) sqlite3_bind_int64(s, 1, r);
    bindRecord(s, buf, memoBuf);
    return run(s);
  }

  // --- Free numbers ---
  void pushFree(std::uint32_t r) {
    freeNumbers.push_back(r);
    std::push_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
  }
  void popFree() {
    std::pop_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
    freeNumbers.pop_back();
  }
  void dropFree(std::uint32_t r) {
    auto it = std::find(freeNumbers.begin(), freeNumbers.end(), r);
    if (it == freeNumbers.end()) return;
    freeNumbers.erase(it);
    std::make_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
  }
  // Runs a query of record numbers, handing each to take.
  template <typename Take>
  bool eachNumber(const char* sql, Take take) {
    sqlite3_stmt* s = prepare(sql);
    if (!s) return false;
    ResetOnExit guard(s);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      take(static_cast<std::uint32_t>(sqlite3_column_int64(s, 0)));
    if (rc != SQLITE_DONE) {
      fail(rc);
      return false;
    }
    return true;
  }
  // As CLOSE stored them.
  bool loadFree() {
    freeNumbers.clear();
    if (!eachNumber(kFreeSql, [&](std::uint32_t r) { freeNumbers.push_back(r); })) return false;
    std::make_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
    return true;
  }
  // From the records: the gaps below the highest number (in ascending order,
  // which is a heap already).
  bool findFree() {
    freeNumbers.clear();
    std::uint32_t expect = 1;
    return eachNumber("SELECT recno FROM records ORDER BY recno", [&](std::uint32_t r) {
      while (expect < r) freeNumbers.push_back(expect++);
      expect = r + 1;
    });
  }
  // Inside CLOSE's transaction.
  bool storeFree() {
    if (!exec("DELETE FROM free")) return false;
    sqlite3_stmt* s = fixedStatement(kInsertFree);
    if (!s) return false;
    for (std::uint32_t r : freeNumbers) {
      ResetOnExit guard(s);
      sqlite3_bind_int64(s, 1, r);
      if (!run(s)) return false;
    }
    return true;
  }

  // The settings file: a blank record 1 when the file holds none.
  bool ensureRecordOne() {
    if (!def.keepsRecordOne || count != 0) return true;
    std::vector<char> blank(def.recordSize);
    std::vector<char> blankMemo(def.memoSize ? def.memoSize : 1, ' ');
    clearBuffer(blank.data(), nullptr, Fill::Blank);
    if (!begin()) return false;
    if (!exec("DELETE FROM free WHERE recno = 1") || !insert(1, blank.data(), blankMemo.data()) ||
        !setMeta("count", 1) || !commit()) {
      rollback();
      return false;
    }
    count = 1;
    dropFree(1);
    return true;
  }

  void clearBuffer(char* buf, char* memoBuf, Fill fill) {
    for (const FieldDef& f : def.fields) {
      char* p = buf + f.offset;
      switch (f.type) {
        case FieldType::String:
          std::memset(p, fill == Fill::Blank ? ' ' : fill == Fill::Lowest ? 0x00 : 0xff, f.width);
          break;
        case FieldType::Byte:
          *p = static_cast<char>(fill == Fill::Highest ? 0xff : 0);
          break;
        case FieldType::Decimal: {
          Decimal d;
          d.setUnits(fill == Fill::Blank    ? 0
                     : fill == Fill::Lowest ? -Decimal::kMaxUnits
                                            : Decimal::kMaxUnits);
          std::memcpy(p, d.bytes, sizeof d.bytes);
          break;
        }
      }
    }
    if (memoBuf && def.memoSize)
      std::memset(memoBuf,
                  fill == Fill::Blank    ? ' '
                  : fill == Fill::Lowest ? 0x00
                                         : 0xff,
                  def.memoSize);
  }

  // --- Opening ---
  bool connect(int flags, const char* path = nullptr) {
    int rc =
        sqlite3_open_v2(path ? path : def.diskName, db.out(), flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      fail(rc);
      db.reset();
      return false;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return exec("PRAGMA locking_mode=EXCLUSIVE");  // touches nothing in the file yet
  }

  void disconnect() {
    dropStatements();
    db.reset();
  }

  bool checkWritable() {
    if (::access(def.diskName, R_OK | W_OK) != 0) return SystemFailed();
    if (::access(".", W_OK | X_OK) != 0) {
      SetError(kAccessDenied, "the directory of the data files cannot be written");
      return false;
    }
    return true;
  }

  // Compares the stored schema with the program's: false with 27 or 36 set
  // when the file cannot be used, needsBuild when a key index differs.
  bool marked = false;          // the file carries the program's mark
  bool headerUnmarked = false;  // ... in meta only (a reloaded dump)
  bool checkSchema() {
    marked = false;
    std::int64_t appId = 0;
    if (!query64("PRAGMA application_id", &appId)) return false;
    std::unordered_map<std::string, std::string> indexes;
    std::string table;
    bool haveFree = false, haveMeta = false;
    {
      sqlite3_stmt* s = prepare("SELECT type, name, tbl_name, sql FROM sqlite_schema");
      if (!s) return false;
      ResetOnExit guard(s);
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        auto text = [&](int c) {
          const unsigned char* t = sqlite3_column_text(s, c);
          return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        std::string type = text(0), name = text(1), tbl = text(2);
        if (type == "table" && name == "records") table = text(3);
        if (type == "table" && name == "free") haveFree = true;
        if (type == "table" && name == "meta") haveMeta = true;
        if (type == "index" && tbl == "records") indexes[name] = text(3);
      }
      if (rc != SQLITE_DONE) {
        fail(rc);
        return false;
      }
    }
    // The mark and the format version stand in the header, where SQLite
    // tools show them, and in meta, which a dump and reload carries over.
    std::string metaMark;
    std::int64_t metaFormat = -1;
    if (haveMeta) {
      sqlite3_stmt* s = prepare("SELECT k, v FROM meta WHERE k IN ('mark', 'format')");
      if (!s) return false;
      ResetOnExit guard(s);
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(s, 0);
        if (!k) continue;
        if (std::strcmp(reinterpret_cast<const char*>(k), "format") == 0) {
          metaFormat = sqlite3_column_int64(s, 1);
        } else if (const unsigned char* v = sqlite3_column_text(s, 1)) {
          metaMark = reinterpret_cast<const char*>(v);
        }
      }
      if (rc != SQLITE_DONE) {
        fail(rc);
        return false;
      }
    }
    if (appId != kApplicationId && metaMark != kMark) {
      SetError(kInvalidDataFile, "not a data file of this program");
      return false;
    }
    marked = true;
    headerUnmarked = appId != kApplicationId;
    if (table.empty() || !haveFree || !haveMeta) {
      // The mark without the tables, or without any record: a file whose
      // creation never finished, with nothing in it to lose.
      std::int64_t records = 0;
      if (table.empty() || (query64("SELECT count(*) FROM records", &records) && records == 0)) {
        foundEmpty = true;
        SetError(kFileNotFound, "the file was never completed: there is nothing in it to keep");
        return false;
      }
      SetError(kInvalidDataFile, "the data file lacks its tables");
      return false;
    }
    std::int64_t version = metaFormat;
    if (version < 0 && !query64("PRAGMA user_version", &version)) return false;
    if (version != kFormatVersion) {
      SetError(kLayoutMismatch, "stored in another format version");
      return false;
    }
    if (table != tableSql()) {
      SetError(kLayoutMismatch, "the stored fields differ from the program's");
      return false;
    }
    sqlite3_stmt* s = prepare("SELECT v FROM meta WHERE k = 'layout'");
    if (!s) return false;
    {
      ResetOnExit guard(s);
      int rc = sqlite3_step(s);
      const unsigned char* t = rc == SQLITE_ROW ? sqlite3_column_text(s, 0) : nullptr;
      if (!t || layout() != reinterpret_cast<const char*>(t)) {
        SetError(kLayoutMismatch, "the stored record layout or keys differ from the program's");
        return false;
      }
    }
    std::size_t expected = 0;
    for (std::size_t k = 0; k < def.keys.size(); ++k) {
      auto it = indexes.find(def.keys[k].name);
      if (it == indexes.end() || it->second != indexSql(static_cast<int>(k)))
        needsBuild = true;
      else
        ++expected;
    }
    if (indexes.size() != expected) needsBuild = true;  // an index the program does not know
    return true;
  }

  // A cleanly closed file: the cheap signs of damage, reading a few pages
  // and not the whole file: the first and last entry of the records and of
  // every key can be read. (A file cut short SQLite refuses by itself.) A
  // damaged page elsewhere is found when a read reaches it, and handed to
  // the damage handler.
  bool surfaceCheck() {
    for (int k = -1; k < static_cast<int>(def.keys.size()); ++k)
      for (bool forward : {true, false}) {
        sqlite3_stmt* s = stageStatement(k, forward, 0, false);
        if (!s) return false;
        ResetOnExit guard(s);
        int rc = sqlite3_step(s);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
          fail(rc);
          return false;
        }
      }
    return true;
  }

  // After an unclean end the record count is taken anew and checked against
  // every key with counts alone: each count reads every page of its b-tree
  // (a damaged page shows) but no row. (SQLite's transactions leave a key
  // and its records agreeing through any kill; what a kill can spoil is a
  // page.) No key holds more entries than there are records; a key whose
  // components another key holds (BY_NAME inside BY_FREQ) holds no more
  // entries than that one, and when it holds every record so does the
  // other; when it holds fewer, its entries are counted once more in the
  // smallest such key, where they must be as many.
  bool deepCheck() {
    std::int64_t total = 0;
    if (!query64("SELECT count(*) FROM records", &total)) return false;
    count = total;  // the count stored at the last CLOSE is stale
    const int keys = static_cast<int>(def.keys.size());
    std::vector<std::int64_t> entries(static_cast<std::size_t>(keys));
    for (int k = 0; k < keys; ++k) {
      if (!query64(countSql(k, 0), &entries[static_cast<std::size_t>(k)])) return false;
      if (entries[static_cast<std::size_t>(k)] > total) needsBuild = true;
    }
    auto holds = [&](int j, int k) {  // key j has every component of key k
      if (j == k) return false;
      for (int f : parts(k))
        if (std::find(parts(j).begin(), parts(j).end(), f) == parts(j).end()) return false;
      return true;
    };
    for (int k = 0; k < keys && !needsBuild; ++k) {
      const std::int64_t mine = entries[static_cast<std::size_t>(k)];
      int smallest = -1;
      for (int j = 0; j < keys; ++j) {
        if (!holds(j, k)) continue;
        const std::int64_t theirs = entries[static_cast<std::size_t>(j)];
        if (mine > theirs || (mine == total && theirs != total)) needsBuild = true;
        if (smallest < 0 || parts(j).size() < parts(smallest).size()) smallest = j;
      }
      if (needsBuild || mine == total || smallest < 0) continue;
      std::int64_t inside = 0;
      if (!query64("SELECT count(*)" + from(smallest) + " WHERE " + present(smallest) + " AND " +
                       present(k),
                   &inside))
        return false;
      if (inside != mine) needsBuild = true;
    }
    return true;
  }

  // After an unclean end: the free numbers CLOSE stored that still hold no
  // record, when they are all the gaps below the highest number (no DELETE
  // since); otherwise they are found anew from the records.
  bool recoverFree() {
    constexpr std::size_t kMostChecked = 4096;  // beyond, one walk of the numbers is cheaper
    std::int64_t highest = 0;
    if (!query64(kMaxRecnoSql, &highest)) return false;
    const std::int64_t gaps = std::max<std::int64_t>(highest, 0) - count;
    freeNumbers.clear();
    if (gaps == 0) return true;
    if (gaps > 0 && static_cast<std::size_t>(gaps) <= kMostChecked) {
      std::vector<std::uint32_t> stored;
      bool few = true;
      if (!eachNumber(kFreeSql, [&](std::uint32_t r) {
            if (stored.size() < kMostChecked)
              stored.push_back(r);
            else
              few = false;
          }))
        return false;
      for (std::size_t i = 0; few && i < stored.size(); ++i) {
        std::int64_t found = 0;
        if (!query64("SELECT recno FROM records WHERE recno = ?1", &found, stored[i], true))
          return false;
        if (found < 0 && stored[i] < highest) freeNumbers.push_back(stored[i]);
      }
      if (few && static_cast<std::int64_t>(freeNumbers.size()) == gaps) {
        std::make_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
        return true;
      }
    }
    return findFree();
  }

  // OPEN without the close before it. check: look for damage (BUILD opens
  // without it). toRead: write nothing (OpenToRead).
  bool foundEmpty = false;     // the last OPEN found a file with nothing in it
  bool damagedAtOpen = false;  // the last OPEN found one of ours it could not read
  bool reading = false;        // open to read: nothing written at OPEN or CLOSE, none committed
  bool openExisting(bool check, bool toRead = false) {
    needsBuild = false;
    foundEmpty = false;
    marked = false;
    reading = toRead;
    lastRc = SQLITE_OK;
    if (RefuseBrokenLink(def.diskName)) return false;
    struct stat st;
    if (::stat(def.diskName, &st) != 0) return SystemFailed();
    if (!S_ISREG(st.st_mode)) {
      SetError(S_ISDIR(st.st_mode) ? kAccessDenied : kInvalidDataFile, "not a regular file");
      return false;
    }
    if (st.st_size == 0) {
      // Nothing in it to lose (`touch`, or a start killed before its first
      // write): the file is missing as far as the program is concerned,
      // unless its write-ahead log holds what belongs in it.
      struct stat wal;
      std::string walName = StoredPath(def.diskName) + "-wal";
      if (::stat(walName.c_str(), &wal) != 0 || wal.st_size == 0) {
        foundEmpty = true;
        SetError(kFileNotFound, "the file holds 0 bytes: there is nothing in it to keep");
        return false;
      }
    }
    if (!checkWritable()) return false;
    lastRc = SQLITE_OK;
    // A damaged page found on the way makes the keys and records to be
    // rebuilt (46), with what SQLite said as the detail.
    std::string damage;
    auto damagedPage = [&] {
      if (!check || !marked || !isDamage()) return false;
      needsBuild = true;
      damage = ErrorDetailText();
      return true;
    };
    // A write-ahead log found in place (what a killed run wrote) stays as it
    // is for the next run that writes: a reading one neither moves it into
    // the file nor removes it when it closes. One it made itself, empty, it
    // removes.
    struct stat log;
    const bool logHeld = toRead && ::lstat((StoredPath(def.diskName) + "-wal").c_str(), &log) == 0;
    if (!connect(SQLITE_OPEN_READWRITE)) return disconnectFalse();
    if (logHeld) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The first read takes the file for this run (locking_mode=EXCLUSIVE).
    if (!checkSchema() && !damagedPage()) return disconnectFalse();
    if (sqlite3_db_readonly(db.get(), "main") == 1) {
      SetError(kAccessDenied, "the file cannot be written");
      return disconnectFalse();
    }
    if (!exec(toRead
                  ? "PRAGMA query_only=1; PRAGMA cache_size=-8192"
                  : "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-8192") &&
        !damagedPage())
      return disconnectFalse();
    std::int64_t clean = 0;
    if (!needsBuild && !getMeta("clean", &clean) && !damagedPage()) return disconnectFalse();
    if (check && clean != 0 && !needsBuild && !surfaceCheck() && !damagedPage())
      return disconnectFalse();
    // The file is marked in use until CLOSE; a reading run leaves it as it is.
    const std::string remark = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                               "; PRAGMA user_version=" + std::to_string(kFormatVersion);
    if (toRead) {
      if (!needsBuild && !getMeta("count", &count) && !damagedPage()) return disconnectFalse();
    } else if (!begin() || !getMeta("count", &count) || !setMeta("clean", 0) ||
               (headerUnmarked && !exec(remark.c_str())) || !commit()) {
      rollback();
      if (!damagedPage()) return disconnectFalse();
    }
    if (check && clean == 0 && !needsBuild && !deepCheck() && !damagedPage())
      return disconnectFalse();
    if (!needsBuild &&
        !(clean != 0 ? loadFree()
          : check    ? recoverFree()
                     : findFree()) &&
        !damagedPage())
      return disconnectFalse();
    if (needsBuild) {
      if (check)
        SetError(kKeysMustBeRebuilt,
                 damage.empty() ? "keys missing, changed or not matching the records" : damage);
      return true;
    }
    if (!toRead && !ensureRecordOne()) return disconnectFalse();
    return true;
  }

  // OpenAbsent: the empty file CREATE makes, in memory.
  bool openAbsent() {
    needsBuild = false;
    foundEmpty = false;
    reading = true;
    count = 0;
    freeNumbers.clear();
    if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY, ":memory:") ||
        !buildTables() || !ensureRecordOne() || !exec("PRAGMA query_only=1"))
      return disconnectFalse();
    return true;
  }

  bool disconnectFalse() {
    disconnect();
    return false;
  }

  // CREATE: the file is built whole under another name in the same
  // directory, then renamed into place and opened.
  bool createNew() {
    if (RefuseBrokenLink(def.diskName)) return false;
    const std::string path = StoredPath(def.diskName);
    if (::access(DirectoryOf(path).c_str(), W_OK | X_OK) != 0) {
      SetError(kAccessDenied, "the directory of the data files cannot be written");
      return false;
    }
    if (FileExists(path.c_str())) {
      // CREATE replaces the file, unless another run holds it.
      if (!connect(SQLITE_OPEN_READWRITE, path.c_str())) return disconnectFalse();
      int rc = sqlite3_exec(db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        fail(rc);
        return disconnectFalse();
      }
      disconnect();
    }
    const std::string building = BuildingName(path);
    RemoveDatabaseFiles(building);
    if (!buildEmpty(building)) {
      disconnect();
      RemoveDatabaseFiles(building);
      return false;
    }
    if (!MoveIntoPlace(building, path)) {
      RemoveDatabaseFiles(building);
      return false;
    }
    return openExisting(false);
  }

  // An empty data file with its tables, keys and marks at path, on disk when
  // it returns; the connection is closed again.
  bool buildEmpty(const std::string& path) {
    if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path.c_str())) {
      // The file is missing because it cannot be made: the directory refuses
      // it (/proc says "no such file").
      if (g_errorCode == kFileNotFound)
        SetError(kAccessDenied, "no file can be created here: " + ErrorDetailText());
      return false;
    }
    if (!buildTables()) return false;
    disconnect();
    RemoveSideFiles(path);
    if (!SyncPath(path, false)) return SystemFailed();
    return true;
  }

  // The tables, keys and marks of an empty file, on the connection open.
  bool buildTables() {
    // No journal while it is built (a file half built is never renamed into
    // place), so nothing is left beside it.
    std::string sql =
        "PRAGMA journal_mode=OFF; PRAGMA application_id=" + std::to_string(kApplicationId) +
        "; PRAGMA user_version=" + std::to_string(kFormatVersion) +
        "; PRAGMA synchronous=FULL; BEGIN IMMEDIATE; " + tableSql() +
        "; CREATE TABLE free(recno INTEGER PRIMARY KEY)"
        "; CREATE TABLE meta(k TEXT PRIMARY KEY, v)";
    for (std::size_t k = 0; k < def.keys.size(); ++k) sql += "; " + indexSql(static_cast<int>(k));
    if (def.viewName) sql += "; " + viewSql();
    if (!exec(sql.c_str())) return false;
    {
      sqlite3_stmt* s = prepare(
          "INSERT INTO meta VALUES('clean', 0), ('count', 0), ('layout', ?1), ('mark', ?2), "
          "('format', ?3)");
      if (!s) return false;
      ResetOnExit guard(s);
      std::string l = layout();
      sqlite3_bind_text(s, 1, l.c_str(), static_cast<int>(l.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, kMark, -1, SQLITE_STATIC);
      sqlite3_bind_int(s, 3, kFormatVersion);
      if (!run(s)) return false;
    }
    return commit();
  }

  // Every record of the file at path that can still be read, each handed to
  // take as a row of getSql()'s columns (take returns false to stop). A
  // damaged page spoils the rest of a transaction, so the file is read on a
  // connection of its own, one statement at a time: the record numbers the
  // table and every key still give, then each record by its number. The
  // schema is read as far as the file goes (a file cut short is read up to
  // its end). known: how many record numbers were found; stored: the count
  // the file itself holds (0 when it cannot be read). False when the file
  // cannot be opened at all.
  bool eachReadable(const std::string& path, const std::function<bool(sqlite3_stmt*)>& take,
                    std::int64_t* known, std::int64_t* stored) {
    *known = *stored = 0;
    Connection old;
    if (sqlite3_open_v2(path.c_str(), old.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
      return false;
    sqlite3_exec(old.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    std::vector<std::int64_t> recnos;
    auto collect = [&](const std::string& sql) {
      Statement st;
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(old.get(), sql.c_str(), -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW) recnos.push_back(sqlite3_column_int64(s, 0));
      st = Statement(s);
    };
    collect("SELECT recno FROM records");
    for (std::size_t k = 0; k < def.keys.size(); ++k)
      collect("SELECT recno FROM records INDEXED BY " + Quote(def.keys[k].name) + " WHERE " +
              present(static_cast<int>(k)));
    std::sort(recnos.begin(), recnos.end());
    recnos.erase(std::unique(recnos.begin(), recnos.end()), recnos.end());
    *known = static_cast<std::int64_t>(recnos.size());
    {
      Statement st;
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(old.get(), kGetMetaSql, -1, &s, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(s, 1, "count", -1, SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW)
          *stored = std::max<std::int64_t>(0, sqlite3_column_int64(s, 0));
      }
      st = Statement(s);
    }
    Statement get;
    {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(old.get(), getSql().c_str(), -1, &s, nullptr);
      get = Statement(s);
    }
    if (!get.get()) return true;  // not even the records' columns can be read
    const int columns = sqlite3_column_count(get.get());
    for (std::int64_t r : recnos) {
      sqlite3_bind_int64(get.get(), 1, r);
      // One on a damaged page is passed over, and so is one that lacks some
      // of its values (every column holds one: a record cut off where its
      // page was cut).
      bool whole = sqlite3_step(get.get()) == SQLITE_ROW;
      for (int c = 0; whole && c < columns; ++c)
        whole = sqlite3_column_type(get.get(), c) != SQLITE_NULL;
      bool more = !whole || take(get.get());
      sqlite3_reset(get.get());
      if (!more) break;
    }
    return true;
  }

  // For a file OPEN found damaged: the records that can still be read, and
  // how many it is known to have held beyond them.
  void countReadable(std::int64_t* readable, std::int64_t* lost) {
    std::int64_t known = 0, stored = 0, n = 0;
    auto tally = [&](sqlite3_stmt*) {
      ++n;
      return true;
    };
    eachReadable(StoredPath(def.diskName), tally, &known, &stored);
    *readable = n;
    *lost = std::max(stored, known) - n;
  }

  // Whether the header of the file on disk carries the program's mark, read
  // without SQLite (which refuses a file cut short before it reads anything).
  bool headerMarked() const {
    int fd = ::open(def.diskName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char h[72];
    bool whole = ::pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
    ::close(fd);
    const std::uint32_t id = static_cast<std::uint32_t>(h[68]) << 24 |
                             static_cast<std::uint32_t>(h[69]) << 16 |
                             static_cast<std::uint32_t>(h[70]) << 8 | h[71];
    return whole && std::memcmp(h, "SQLite format 3", 16) == 0 &&
           id == static_cast<std::uint32_t>(kApplicationId);
  }

  // The file is one of the program's own: its schema was read with the mark,
  // or its header carries it.
  bool ours() const { return marked || headerMarked(); }

  // BUILD of a file whose pages cannot all be read: every record that can
  // still be read is copied, with its number, into a new file built under
  // another name, which then replaces the damaged one. True when the new
  // file is open; with error 36 when some records could not be read (the
  // detail says how many are kept).
  bool salvage() {
    const std::string path = StoredPath(def.diskName);
    const std::string building = BuildingName(path);
    std::int64_t expected = count;
    rollback();
    disconnect();
    RemoveDatabaseFiles(building);
    auto failed = [&] {
      disconnect();
      RemoveDatabaseFiles(building);
      return false;
    };
    if (!buildEmpty(building) || !connect(SQLITE_OPEN_READWRITE, building.c_str())) return failed();
    // Whole, when the damage is in the keys only. (The WHERE keeps SQLite
    // from copying the old key pages as they are.) A file cut short cannot
    // even be attached.
    bool attached = false;
    {
      sqlite3_stmt* s = prepare("ATTACH DATABASE ?1 AS old");
      if (!s) return failed();
      ResetOnExit guard(s);
      sqlite3_bind_text(s, 1, path.c_str(), -1, SQLITE_TRANSIENT);
      attached = run(s);
    }
    if (!exec("BEGIN IMMEDIATE")) return failed();
    std::int64_t known = 0;
    if (!attached ||
        sqlite3_exec(db.get(), "INSERT INTO main.records SELECT * FROM old.records WHERE recno > 0",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      // The records cannot be read whole: each that can, by its number.
      sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
      dropStatements();
      if (attached && !exec("DETACH DATABASE old")) return failed();
      sqlite3_stmt* put = fixedStatement(kInsertRow);
      if (!put || !exec("BEGIN IMMEDIATE")) return failed();
      bool stored = true;
      std::int64_t inFile = 0;
      eachReadable(
          path,
          [&](sqlite3_stmt* row) {
            const int columns = sqlite3_column_count(row);
            for (int c = 0; c < columns; ++c)
              sqlite3_bind_value(put, c + 1, sqlite3_column_value(row, c));
            int rc = sqlite3_step(put);
            sqlite3_reset(put);
            sqlite3_clear_bindings(put);
            if (rc != SQLITE_DONE) {
              fail(rc);
              stored = false;
            }
            return stored;
          },
          &known, &inFile);
      if (!stored) {
        rollback();
        return failed();
      }
      expected = std::max(expected, inFile);
    }
    std::int64_t kept = 0;
    // Every number below the highest that no record holds is free again.
    if (!exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < "
              "(SELECT max(recno) FROM main.records)) "
              "INSERT INTO main.free SELECT x FROM n WHERE x NOT IN (SELECT recno FROM "
              "main.records)") ||
        !query64("SELECT count(*) FROM main.records", &kept) || !setMeta("count", kept) ||
        !commit()) {
      rollback();
      return failed();
    }
    disconnect();
    if (!SyncPath(building, false)) {
      SystemFailed();
      return failed();
    }
    if (!MoveIntoPlace(building, path)) return failed();
    if (!openExisting(false)) return false;
    const std::int64_t lost = std::max(expected, known) - kept;
    if (lost > 0)
      SetError(kInvalidDataFile, std::to_string(kept) + " records kept, " + std::to_string(lost) +
                                     " could not be read");
    else
      SetError(0);
    return true;
  }

  bool rebuild() {
    dropStatements();
    if (!begin()) return false;
    std::vector<std::string> names;
    {
      Statement list;
      sqlite3_stmt* s = nullptr;
      int rc = sqlite3_prepare_v2(
          db.get(),
          "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'records' "
          "AND name NOT LIKE 'sqlite_autoindex%'",
          -1, &s, nullptr);
      list = Statement(s);
      if (rc != SQLITE_OK) {
        fail(rc);
        rollback();
        return false;
      }
      while ((rc = sqlite3_step(s)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    for (const std::string& n : names)
      if (!exec(("DROP INDEX " + Quote(n.c_str())).c_str())) {
        rollback();
        return false;
      }
    for (std::size_t k = 0; k < def.keys.size(); ++k)
      if (!exec(indexSql(static_cast<int>(k)).c_str())) {
        rollback();
        return false;
      }
    std::int64_t total = 0;
    if (!query64("SELECT count(*) FROM records", &total) || !setMeta("count", total) || !commit()) {
      rollback();
      return false;
    }
    dropStatements();
    count = total;
    needsBuild = false;
    if (!findFree()) return false;
    return ensureRecordOne();
  }

  void resetPosition() {
    invalidate(fwd);
    invalidate(bwd);
    order = -1;
    next = prev = Bound{};
    current = 0;
  }

  // A key of this file; otherwise 56.
  bool ours(const Key& key, const KeyedFile* self) {
    if (&key.file() == self && key.index() >= 0 && key.index() < static_cast<int>(def.keys.size()))
      return true;
    SetError(56, std::string("not a key of ") + def.label);
    return false;
  }

  // A file that is not open is opened at its first use with lazy opening;
  // otherwise the operation fails with 37, which is the service's fatal
  // error when the program has a handler for it.
  bool usable() {
    if (isOpen() && !needsBuild) return true;
    if (isOpen()) {
      SetError(kKeysMustBeRebuilt, "keys must be rebuilt first");
      return false;
    }
    if (g_lazyOpen) {
      resetPosition();
      if (openExisting(true) && !needsBuild) {
        SetError(0);
        return true;
      }
      if (needsBuild)
        SetError(kKeysMustBeRebuilt, "keys missing, changed or not matching the records");
      return false;
    }
    SetError(kFileNotOpen, std::string(def.label) + " is not open");
    if (g_fatalError) g_fatalError(def);
    return false;
  }

  // The start of a write to the current record (PUT, DELETE): the file is
  // usable, there is a current record, and a write transaction is open.
  bool beginOnCurrent() {
    if (!usable()) return false;
    SetError(0);
    if (current == 0) {
      SetError(kRecordNotAvailable, "no current record");
      return false;
    }
    return begin();
  }

  // Runs a fixed statement on the current record (bound first, then the
  // record and memo when given); false, with the transaction rolled back,
  // when it fails or the record no longer exists.
  bool runOnCurrent(Fixed which, const char* rec = nullptr, const char* mem = nullptr) {
    sqlite3_stmt* s = fixedStatement(which);
    if (!s) {
      rollback();
      return false;
    }
    ResetOnExit guard(s);
    sqlite3_bind_int64(s, 1, current);
    if (rec) bindRecord(s, rec, mem);
    if (!run(s)) {
      rollback();
      return false;
    }
    if (sqlite3_changes(db.get()) == 0) {
      rollback();
      SetError(kRecordNotAvailable, "the record no longer exists");
      return false;
    }
    return true;
  }
};

KeyedFile::KeyedFile(const FileDef& def, void* record, void* memo)
    : def_(def),
      record_(record),
      memo_(memo),
      impl_(std::make_unique<Impl>(this, def, record, memo)) {
  Clear(Fill::Blank);  // the buffers start blank
}

KeyedFile::~KeyedFile() { Close(); }

bool KeyedFile::IsOpen() const { return impl_->isOpen(); }

void KeyedFile::Open() {
  Close();
  SetError(0);
  Impl& m = *impl_;
  m.resetPosition();
  m.damagedAtOpen = false;
  if (m.openExisting(true)) {
    if (!m.needsBuild) SetError(0);
    return;
  }
  m.damagedAtOpen = g_errorCode == kInvalidDataFile && m.isDamage() && m.ours();
}

void KeyedFile::OpenToRead() {
  Close();
  SetError(0);
  Impl& m = *impl_;
  m.resetPosition();
  m.damagedAtOpen = false;
  if (m.openExisting(true, true)) {
    if (!m.needsBuild) SetError(0);
    return;
  }
  m.damagedAtOpen = g_errorCode == kInvalidDataFile && m.isDamage() && m.ours();
}

void KeyedFile::OpenAbsent() {
  Close();
  SetError(0);
  impl_->resetPosition();
  impl_->damagedAtOpen = false;
  if (impl_->openAbsent()) SetError(0);
}

bool KeyedFile::Damaged() const { return !impl_->isOpen() && impl_->damagedAtOpen; }

KeyedFile::Readable KeyedFile::CountReadable() {
  Readable r;
  if (!Damaged()) return r;
  std::int64_t readable = 0, lost = 0;
  impl_->countReadable(&readable, &lost);
  r.records = static_cast<std::uint32_t>(readable);
  r.lost = static_cast<std::uint32_t>(std::max<std::int64_t>(0, lost));
  return r;
}

bool KeyedFile::FoundEmpty() const { return !impl_->isOpen() && impl_->foundEmpty; }

void KeyedFile::Create() {
  Close();
  SetError(0);
  impl_->resetPosition();
  impl_->createNew();
}

void KeyedFile::Build() {
  SetError(0);
  impl_->lastRc = SQLITE_OK;
  if (impl_->reading) Close();  // a rebuild writes
  if (!impl_->isOpen()) {
    impl_->resetPosition();
    impl_->count = 0;
    if (!impl_->openExisting(false)) {
      // Only a file of the program's own is replaced by what can be read of it.
      if (impl_->isDamage() && impl_->ours()) impl_->salvage();
      return;
    }
  }
  impl_->resetPosition();
  if (impl_->rebuild()) {
    SetError(0);
    return;
  }
  if (impl_->isDamage()) impl_->salvage();
}

void KeyedFile::Close() {
  Impl& m = *impl_;
  if (!m.isOpen()) return;
  if (m.batch) m.reading ? AbandonBatch() : EndBatch();
  m.dropStatements();
  if (!m.needsBuild && !m.reading) {
    int saved = g_errorCode;
    std::string detail = ErrorDetailText();
    if (m.begin() && m.storeFree() && m.setMeta("count", m.count) && m.setMeta("clean", 1) &&
        m.commit())
      SetError(saved, detail);
    else
      m.rollback();
    m.dropStatements();
  }
  m.disconnect();
  m.reading = false;
  m.resetPosition();
}

void KeyedFile::Set(const Key& key) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  m.order = key.index();
  m.next = m.prev = Impl::Bound{};
}

void KeyedFile::Set(const Key& key, const Key&) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  m.order = key.index();
  std::memcpy(m.snap.data(), record_, def_.recordSize);
  m.next = Impl::Bound{Impl::Bound::Value, 0, true};
  m.prev = Impl::Bound{Impl::Bound::Value, kMaxRecno, true};
}

void KeyedFile::Set(const Key& key, const Key&, std::uint32_t recno) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  m.order = key.index();
  std::memcpy(m.snap.data(), record_, def_.recordSize);
  m.standAt(recno);
}

void KeyedFile::Set() {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  m.order = -1;
  m.next = m.prev = Impl::Bound{};
}

void KeyedFile::Set(const Key& key, std::uint32_t position) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  m.order = key.index();
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  std::int64_t r = -1;
  sqlite3_stmt* nth = m.ready(m.keyStatementsOf(m.order).nth, [&] { return m.nthSql(m.order); });
  if (!m.query64(nth, &r, position > 0 ? position - 1 : 0, true)) return;
  if (r < 0 || !m.readScratch(r)) {
    m.next = Impl::Bound{Impl::Bound::Closed};
    m.prev = Impl::Bound{};
    return;
  }
  m.snap = m.scratch;
  m.standAt(r);
}

void KeyedFile::Next() {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  m.read(true);
}

void KeyedFile::Previous() {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  m.read(false);
}

bool KeyedFile::Eof() {
  Impl& m = *impl_;
  if (!m.isOpen() && g_lazyOpen) m.usable();
  if (!m.isOpen() || m.needsBuild) return true;
  return !m.fetch(m.ensure(true));
}

bool KeyedFile::Bof() {
  Impl& m = *impl_;
  if (!m.isOpen() && g_lazyOpen) m.usable();
  if (!m.isOpen() || m.needsBuild) return true;
  return !m.fetch(m.ensure(false));
}

void KeyedFile::Skip(int n) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  if (n > 0) {
    // The position follows each record passed, so that a repair on the way
    // goes on from there.
    Impl::Cursor& c = m.ensure(true);
    for (int i = 0; i < n && m.fetch(c); ++i) m.standOn(c, m.take(c));
  } else if (n < 0) {
    // Back from the record NEXT would read: NEXT then reads the record |n|
    // places before it, or the first record when fewer are there.
    Impl::Bound back;
    switch (m.next.kind) {
      case Impl::Bound::Open:
        return;  // already before the first record
      case Impl::Bound::Closed:
        back = Impl::Bound{};  // from the end
        break;
      case Impl::Bound::Value:
        back = Impl::Bound{Impl::Bound::Value, m.next.recno, !m.next.inclusive};
        break;
    }
    Impl::Cursor& c = m.bwd;
    const Impl::Bound savedPrev = m.prev;
    m.prev = back;  // where a repair before the first record passed goes on
    m.start(c, back);
    std::int64_t last = -1;
    for (int i = 0; i < -n && m.fetch(c); ++i) {
      last = m.take(c);
      m.standOn(c, last);
    }
    if (last >= 0) {
      m.standAt(last);
    } else {
      m.prev = savedPrev;
      m.invalidate(c);
    }
  }
}

void KeyedFile::Get(std::uint32_t recno) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  if (recno == 0) {
    m.current = 0;
    SetError(kRecordNotFound, "record number 0");
    return;
  }
  // A damaged page is handed to the damage handler and, after a repair,
  // read once more.
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      sqlite3_stmt* s = m.fixedStatement(Impl::kGetRow);
      if (!s) return;
      ResetOnExit guard(s);
      sqlite3_bind_int64(s, 1, recno);
      int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        m.readRow(s, static_cast<char*>(record_), static_cast<char*>(memo_));
        m.current = recno;
        return;
      }
      m.current = 0;
      if (rc == SQLITE_DONE) {
        SetError(kRecordNotFound, "no record " + std::to_string(recno));
        return;
      }
      m.fail(rc);
    }  // the statement is reset before a repair drops it
    if (attempt > 0 || !m.damaged()) return;
  }
}

void KeyedFile::Get(const Key& key) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  const char* buf = static_cast<const char*>(record_);
  if (m.keyEmpty(key.index(), buf)) {
    m.current = 0;
    SetError(kRecordNotFound, "empty key value");
    return;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      sqlite3_stmt* s =
          m.ready(m.keyStatementsOf(key.index()).getKey, [&] { return m.getKeySql(key.index()); });
      if (!s) return;
      ResetOnExit guard(s);
      const auto& p = m.parts(key.index());
      for (std::size_t i = 0; i < p.size(); ++i) m.bindField(s, static_cast<int>(i) + 1, p[i], buf);
      int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        m.current = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
        m.readRow(s, static_cast<char*>(record_), static_cast<char*>(memo_));
        return;
      }
      m.current = 0;
      if (rc == SQLITE_DONE) {
        SetError(kRecordNotFound, "no record with that key value");
        return;
      }
      m.fail(rc);
    }  // as in GET by number
    if (attempt > 0 || !m.damaged()) return;
  }
}

std::uint32_t KeyedFile::Pointer() const { return impl_->current; }

std::uint32_t KeyedFile::Pointer(const Key& key) {
  Impl& m = *impl_;
  if (!m.usable()) return 0;
  if (!m.ours(key, this)) return 0;
  SetError(0);
  if (m.current == 0 || !m.readScratch(m.current)) return 0;
  int k = key.index();
  if (m.keyEmpty(k, m.scratch.data())) return 0;
  const auto& p = m.parts(k);
  int n = static_cast<int>(p.size());
  std::int64_t before = 0;
  for (int stage = n + 1; stage >= 1; --stage) {
    sqlite3_stmt* s = m.countStatement(k, stage);
    if (!s) return 0;
    ResetOnExit guard(s);
    int bound = stage == n + 1 ? n : stage;
    for (int i = 0; i < bound; ++i) m.bindField(s, i + 1, p[i], m.scratch.data());
    if (stage == n + 1) sqlite3_bind_int64(s, n + 1, m.current);
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
      m.fail(rc);
      return 0;
    }
    before += sqlite3_column_int64(s, 0);
  }
  return static_cast<std::uint32_t>(before + 1);
}

std::uint32_t KeyedFile::Records() {
  Impl& m = *impl_;
  if (!m.usable()) return 0;
  SetError(0);
  return static_cast<std::uint32_t>(m.count);
}

void KeyedFile::Add() {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  if (!m.begin()) return;
  // The lowest free number, or (none free) one past the highest, which
  // SQLite gives a row inserted without a number.
  const bool reused = !m.freeNumbers.empty();
  std::int64_t r = reused ? m.freeNumbers.front() : 0;
  if (!m.insert(r, static_cast<const char*>(record_), static_cast<const char*>(memo_)))
    return m.rollback();
  if (!reused) r = sqlite3_last_insert_rowid(m.db.get());
  if (!m.commit()) return m.rollback();
  ++m.count;
  if (reused) m.popFree();
  m.current = static_cast<std::uint32_t>(r);
}

void KeyedFile::Put() {
  Impl& m = *impl_;
  if (!m.beginOnCurrent()) return;
  if (!m.runOnCurrent(Impl::kUpdateRow, static_cast<const char*>(record_),
                      static_cast<const char*>(memo_)))
    return;
  m.commit();
}

void KeyedFile::Delete() {
  Impl& m = *impl_;
  if (!m.beginOnCurrent()) return;
  if (!m.runOnCurrent(Impl::kDeleteRow)) return;
  if (!m.commit()) return m.rollback();
  --m.count;
  m.pushFree(m.current);
  m.current = 0;
}

bool KeyedFile::Duplicate(const Key& key) {
  Impl& m = *impl_;
  if (!m.usable()) return false;
  if (!m.ours(key, this)) return false;
  SetError(0);
  const char* buf = static_cast<const char*>(record_);
  int k = key.index();
  if (m.keyEmpty(k, buf)) return false;
  sqlite3_stmt* s = m.ready(m.keyStatementsOf(k).duplicate, [&] { return m.duplicateSql(k); });
  if (!s) return false;
  ResetOnExit guard(s);
  const auto& p = m.parts(k);
  for (std::size_t i = 0; i < p.size(); ++i) m.bindField(s, static_cast<int>(i) + 1, p[i], buf);
  sqlite3_bind_int64(s, static_cast<int>(p.size()) + 1, m.current);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) m.fail(rc);
  return false;
}

void KeyedFile::BeginBatch(bool keysAtEnd) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  if (m.batch) return;
  if (keysAtEnd) {
    // The records alone are written, in the order they come; EndBatch sorts
    // them into each key, spilling to temporary files rather than memory.
    m.exec("PRAGMA temp_store=DEFAULT");
  } else {
    // A bulk load touches index pages all over the file: give it room. Each
    // write of the batch is a savepoint, whose journal of changed pages is
    // kept in memory rather than in a temporary file.
    m.exec("PRAGMA cache_size=-262144");
    m.exec("PRAGMA temp_store=MEMORY");
  }
  // What the batch's writes change in memory, for a batch that is given up.
  m.countAtBatch = m.count;
  m.freeAtBatch = m.freeNumbers;
  // Open to read, the file takes a batch's writes only to give them up.
  if (m.reading && !m.exec("PRAGMA query_only=0")) return;
  if (!m.begin()) {
    if (m.reading) sqlite3_exec(m.db.get(), "PRAGMA query_only=1", nullptr, nullptr, nullptr);
    return;
  }
  m.batch = true;
  if (!keysAtEnd) return;
  for (const KeyDef& k : def_.keys)
    if (!m.exec(("DROP INDEX " + Quote(k.name)).c_str())) {
      const int code = g_errorCode;
      const std::string detail = ErrorDetailText();
      AbandonBatch();
      SetError(code, detail);
      return;
    }
  m.keysAtEnd = true;
}

void KeyedFile::EndBatch() {
  Impl& m = *impl_;
  if (!m.isOpen() || !m.batch) return;
  if (m.reading) {
    AbandonBatch();
    SetError(kAccessDenied, "the file is open for reading only: nothing was stored");
    return;
  }
  m.batch = false;
  SetError(0);
  bool built = true;
  if (m.keysAtEnd) {
    m.keysAtEnd = false;
    m.invalidate(m.fwd);
    m.invalidate(m.bwd);
    for (std::size_t k = 0; k < def_.keys.size() && built; ++k)
      built = m.exec(m.indexSql(static_cast<int>(k)).c_str());
    if (!built) sqlite3_exec(m.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (built && m.commit()) {
    m.exec("PRAGMA cache_size=-8192");
    return;
  }
  // Rolled back: none of the batch's writes is stored.
  const int code = g_errorCode;
  const std::string detail = ErrorDetailText();
  m.current = 0;
  m.exec("PRAGMA cache_size=-8192");
  m.count = m.countAtBatch;
  m.freeNumbers = m.freeAtBatch;
  SetError(code, detail);
}

void KeyedFile::AbandonBatch() {
  Impl& m = *impl_;
  if (!m.isOpen() || !m.batch) return;
  m.batch = false;
  m.keysAtEnd = false;  // the rollback brings the keys back
  SetError(0);
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  m.current = 0;
  const bool rolledBack = m.exec("ROLLBACK");
  if (m.reading) sqlite3_exec(m.db.get(), "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  if (!rolledBack) return;
  m.exec("PRAGMA cache_size=-8192");
  m.count = m.countAtBatch;
  m.freeNumbers = m.freeAtBatch;
}

void KeyedFile::SetNote(const std::string& name, const std::string& text) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  SetError(0);
  if (!m.begin()) return;
  const std::string k = "note " + name;
  {
    sqlite3_stmt* s = m.prepare(text.empty() ? "DELETE FROM meta WHERE k = ?1"
                                             : "INSERT OR REPLACE INTO meta VALUES(?1, ?2)");
    if (!s) return m.rollback();
    ResetOnExit guard(s);
    sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
    if (!text.empty())
      sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (!m.run(s)) return m.rollback();
  }
  m.commit();
}

std::string KeyedFile::Note(const std::string& name) {
  Impl& m = *impl_;
  if (!m.usable()) return {};
  SetError(0);
  sqlite3_stmt* s = m.fixedStatement(Impl::kGetMeta);
  if (!s) return {};
  ResetOnExit guard(s);
  const std::string k = "note " + name;
  sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s, 0);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(s, 0)))
             : std::string();
  }
  if (rc != SQLITE_DONE) m.fail(rc);
  return {};
}

// A read of a whole key (a report, share 1.0) maps the file into memory while
// it runs, so the table's pages, visited in key order, come from the system's
// page cache instead of being copied through the page cache of the
// connection one by one. A browse's smaller share keeps the usual reads.
// Writes are unchanged: they still go through the journal.
void KeyedFile::Cache(const Key&, double share) {
  if (share >= 1.0 && impl_ && impl_->db.get()) impl_->exec("PRAGMA mmap_size=1073741824");
  SetError(0);
}
void KeyedFile::ReleaseCache(const Key&) {
  if (impl_ && impl_->db.get()) impl_->exec("PRAGMA mmap_size=0");
  SetError(0);
}

void KeyedFile::Clear(Fill fill) {
  impl_->clearBuffer(static_cast<char*>(record_), static_cast<char*>(memo_), fill);
}

void KeyedFile::RecordNumbers(
    const Key& key, bool askFirstEmpty,
    const std::function<bool(std::uint32_t recno, bool firstEmpty)>& each) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  const int k = key.index();
  const int first = m.parts(k).front();
  // Text is stored without trailing blanks: a blank one has length 0.
  const std::string firstEmpty = !askFirstEmpty ? std::string("0")
                                 : def_.fields[first].type == FieldType::String
                                     ? "length(" + m.col(first) + ") = 0"
                                     : m.col(first) + " = 0";
  const std::string sql =
      "SELECT recno, " + firstEmpty + m.from(k) + " WHERE " + m.present(k) + m.orderBy(k, false);
  sqlite3_stmt* s = m.prepare(sql);
  if (!s) return;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    if (!each(static_cast<std::uint32_t>(sqlite3_column_int64(s, 0)),
              sqlite3_column_int(s, 1) != 0)) {
      rc = SQLITE_DONE;
      break;
    }
  }
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) m.fail(rc);
  m.releaseCache();
}

void KeyedFile::KeyValues(
    const Key& key, const std::function<bool(std::uint32_t recno, const void* record)>& each) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  const int k = key.index();
  std::string columns;
  for (int f : m.parts(k)) columns += ", " + m.col(f);
  const std::string sql =
      "SELECT recno" + columns + m.from(k) + " WHERE " + m.present(k) + m.orderBy(k, false);
  sqlite3_stmt* s = m.prepare(sql);
  if (!s) return;
  std::vector<char> scratch(def_.recordSize);
  m.clearBuffer(scratch.data(), nullptr, Fill::Blank);
  const std::vector<int>& parts = m.parts(k);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (std::size_t i = 0; i < parts.size(); ++i)
      m.readFieldAt(s, static_cast<int>(i) + 1, parts[i], scratch.data());
    if (!each(static_cast<std::uint32_t>(sqlite3_column_int64(s, 0)), scratch.data())) {
      rc = SQLITE_DONE;
      break;
    }
  }
  sqlite3_reset(s);
  if (rc != SQLITE_DONE) m.fail(rc);
  m.releaseCache();
}

void KeyedFile::ReadAll(const Key& key, const std::vector<int>& fields, void* record, void* memo,
                        const std::function<bool(std::uint32_t recno)>& each) {
  ReadAll(key, fields, Contains{}, record, memo, each);
}

void KeyedFile::ReadAll(const Key& key, const std::vector<int>& fields, const Contains& narrow,
                        void* record, void* memo,
                        const std::function<bool(std::uint32_t recno)>& each) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  const int k = key.index();
  const bool all = fields.empty();
  const bool withMemo = def_.memoSize && memo && (all || std::find(fields.begin(), fields.end(), -1) != fields.end());
  std::vector<int> read;  // the fields, in the order of the columns after recno
  if (all) {
    for (int i = 0; i < static_cast<int>(def_.fields.size()); ++i) read.push_back(i);
  } else {
    for (int f : fields)
      if (f >= 0 && f < static_cast<int>(def_.fields.size())) read.push_back(f);
  }
  // A statement of its own (its text differs from the first stage of a
  // forward read, which a browse may be stepping through meanwhile); with
  // only the key's columns asked, SQLite reads the key's index alone.
  std::string cols = "recno";
  for (int f : read) cols += ", " + m.col(f);
  if (withMemo) cols += ", _memo";
  // The narrowing: LIKE with the text's % _ and \\ escaped, bound as ?1.
  std::string where;
  std::string pattern;
  if (!narrow.fields.empty()) {
    pattern = "%";
    for (char c : narrow.text) {
      if (c == '%' || c == '_' || c == '\\') pattern += '\\';
      pattern += c;
    }
    pattern += "%";
    for (int f : narrow.fields) {
      const std::string column = f < 0 ? std::string("_memo") : m.col(f);
      if (f >= static_cast<int>(def_.fields.size()) || (f < 0 && !def_.memoSize)) continue;
      where += (where.empty() ? "" : " OR ") + column + " LIKE ?1 ESCAPE '\\'";
    }
    if (!where.empty()) where = " AND (" + where + ")";
  }
  const std::string sql = "SELECT /* all */ " + cols + m.from(k) + " WHERE " + m.present(k) +
                          where + m.orderBy(k, false);
  sqlite3_stmt* s = m.prepare(sql);
  if (!s) return;
  if (!where.empty())
    sqlite3_bind_text(s, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
  char* buf = static_cast<char*>(record);
  const int n = static_cast<int>(read.size());
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int j = 0; j < n; ++j) m.readFieldAt(s, j + 1, read[static_cast<std::size_t>(j)], buf);
    if (withMemo) m.readText(s, n + 1, static_cast<char*>(memo), def_.memoSize);
    if (!each(static_cast<std::uint32_t>(sqlite3_column_int64(s, 0)))) {
      rc = SQLITE_DONE;
      break;
    }
  }
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) m.fail(rc);
  m.releaseCache();
}

std::uint32_t KeyedFile::KeyRecords(const Key& key, bool skipFirstEmpty) {
  Impl& m = *impl_;
  if (!m.usable()) return 0;
  if (!m.ours(key, this)) return 0;
  SetError(0);
  const int k = key.index();
  const int first = m.parts(k).front();
  std::string where = " WHERE " + m.present(k);
  if (skipFirstEmpty)
    where += " AND " + m.col(first) +
             (def_.fields[first].type == FieldType::String ? " <> ''" : " <> 0");
  sqlite3_stmt* s = m.prepare("SELECT count(*)" + m.from(k) + where);
  if (!s) return 0;
  const int rc = sqlite3_step(s);
  const std::uint32_t n =
      rc == SQLITE_ROW ? static_cast<std::uint32_t>(sqlite3_column_int64(s, 0)) : 0;
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) m.fail(rc);
  return n;
}

bool KeyedFile::Precedes(const Key& key, std::uint32_t a, std::uint32_t b) {
  Impl& m = *impl_;
  if (!m.usable()) return false;
  if (!m.ours(key, this)) return false;
  SetError(0);
  // Row values compare component by component, each with its column's
  // collation, as the key's index orders them.
  std::string left = "(", right = "(";
  for (int f : m.parts(key.index())) {
    left += "a." + m.col(f) + ", ";
    right += "b." + m.col(f) + ", ";
  }
  const std::string sql = "SELECT " + left + "a.recno) < " + right +
                          "b.recno) FROM records a, records b WHERE a.recno = ?1 AND b.recno = ?2";
  sqlite3_stmt* s = m.prepare(sql);
  if (!s) return false;
  sqlite3_bind_int64(s, 1, a);
  sqlite3_bind_int64(s, 2, b);
  const int rc = sqlite3_step(s);
  const bool before = rc == SQLITE_ROW && sqlite3_column_int(s, 0) != 0;
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) m.fail(rc);
  return before;
}

std::vector<KeyedFile::Plan> KeyedFile::QueryPlans() {
  Impl& m = *impl_;
  std::vector<Plan> out;
  if (!m.isOpen()) return out;
  std::vector<std::string> sqls = {m.getSql(),    m.insertSql(),  m.updateSql(), kMaxRecnoSql,
                                   kDeleteRowSql, kInsertFreeSql, kSetMetaSql,   kGetMetaSql};
  for (int k = -1; k < static_cast<int>(def_.keys.size()); ++k) {
    int n = static_cast<int>(m.parts(k).size());
    for (bool forward : {true, false})
      for (int stage = 0; stage <= n + 1; ++stage)
        for (bool incl : {false, true})
          if (stage == n + 1 || !incl) sqls.push_back(m.stageSql(k, forward, stage, incl));
    if (k < 0) continue;
    for (int stage = 0; stage <= n + 1; ++stage) sqls.push_back(m.countSql(k, stage));
    sqls.push_back(m.getKeySql(k));
    sqls.push_back(m.duplicateSql(k));
    sqls.push_back(m.nthSql(k));
  }
  for (const std::string& sql : sqls) {
    Plan p{sql, {}};
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(m.db.get(), ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &s, nullptr);
    Statement owner(s);
    if (rc != SQLITE_OK) {
      p.plan = std::string("ERROR ") + sqlite3_errmsg(m.db.get());
    } else {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 3);
        p.plan += (t ? reinterpret_cast<const char*>(t) : "") + std::string("\n");
      }
    }
    out.push_back(std::move(p));
  }
  return out;
}

}  // namespace skelmar::files
