// The keyed-file service: CREATE, OPEN and CLOSE.
//
// Creation. CREATE builds the whole file under the name + "-new" in the same
// directory, makes it durable and renames it into place: a file is absent or
// whole. OPEN takes a zero-length file, or one with the mark but without its
// tables or any record, as missing (2), so the start creates it anew (and
// FoundEmpty tells it from a file that is not there). A symbolic link in
// place of the file that leads to no file (dangling, or a loop) is refused
// (3); the target of a link that exists is used.
//
// Upgrade. A file of format version 2 (its keys over the text columns,
// compared with NOCASE) is brought to this version at OPEN, in one
// transaction: the keys and the view are dropped, and made anew on the table
// sortkeys, filled from the records (the records themselves are as version 2
// stores them). The transaction goes to the write-ahead log, so the file
// itself keeps the old pages until it commits: a run killed on the way
// leaves the file of version 2 whole, and the next OPEN upgrades it. A run
// that only reads (OpenToRead) upgrades a copy of the file in memory and
// leaves the file as it is.
//
// One run at a time. The connection uses locking_mode=EXCLUSIVE, so the lock
// its first read takes (in WAL mode, the exclusive one) it holds for the
// whole run; OPEN then writes once (the clean-shutdown mark). A second opener
// gets SQLITE_BUSY at once (error 5). The lock goes with the process. A run
// that only reads (OpenToRead) takes the lock by its first read and writes
// nothing: no mark, no journal change, no checkpoint of a log it found.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

namespace {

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

// The directory part of a path ("." for a bare name).
std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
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

}  // namespace

void RemoveDatabaseFiles(const std::string& name) {
  ::unlink(name.c_str());
  RemoveSideFiles(name);
}

// A new file is built under this name in the same directory and renamed into
// place when it is whole, so a data file is either absent or complete. A
// leftover of a start that was killed meanwhile is simply built over.
std::string BuildingName(const std::string& name) { return name + "-new"; }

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

bool KeyedFile::Impl::checkWritable() {
  if (::access(def.diskName, R_OK | W_OK) != 0) return SystemFailed();
  if (::access(".", W_OK | X_OK) != 0) {
    SetError(kAccessDenied, "the directory of the data files cannot be written");
    return false;
  }
  return true;
}

// OPEN without the close before it. check: look for damage (BUILD opens
// without it). toRead: write nothing (OpenToRead).
bool KeyedFile::Impl::openExisting(bool check, bool toRead) {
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
  const std::string settings =
      std::string(toRead ? "PRAGMA query_only=1; "
                         : "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; ") +
      kCacheSizeSql;
  if (!exec(settings.c_str()) && !damagedPage()) return disconnectFalse();
  if (upgradeDue && !needsBuild && !(toRead ? upgradeToRead() : upgrade()) && !damagedPage())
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

// The indexes on records and sortkeys, whatever their names, and the view.
bool KeyedFile::Impl::dropKeys() {
  std::vector<std::string> names;
  {
    Statement list;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(
        db.get(),
        "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name IN ('records', "
        "'sortkeys') AND name NOT LIKE 'sqlite_autoindex%'",
        -1, &s, nullptr);
    list = Statement(s);
    if (rc != SQLITE_OK) {
      fail(rc);
      return false;
    }
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (rc != SQLITE_DONE) {
      fail(rc);
      return false;
    }
  }
  for (const std::string& n : names)
    if (!exec(("DROP INDEX " + Quote(n.c_str())).c_str())) return false;
  if (def.viewName && !exec(("DROP VIEW IF EXISTS " + Quote(def.viewName)).c_str())) return false;
  return true;
}

// sortkeys filled from the records, every key on it and the view, inside the
// transaction open, after dropKeys.
bool KeyedFile::Impl::makeKeys() {
  if (!exec("DROP TRIGGER IF EXISTS \"records_deleted\"; DROP TABLE IF EXISTS sortkeys"))
    return false;
  if (keyed() && (!exec(keysTableSql().c_str()) || !exec(fillKeysSql().c_str()) ||
                  !exec(kKeysTriggerSql)))
    return false;
  for (std::size_t k = 0; k < def.keys.size(); ++k)
    if (!exec(indexSql(static_cast<int>(k)).c_str())) return false;
  return !def.viewName || exec(viewSql().c_str());
}

// A file of version 2 brought to this version (see the top of this file),
// on the connection open. False with the error set and nothing changed.
bool KeyedFile::Impl::upgrade() {
  dropStatements();
  if (!begin()) return false;
  const std::string sql = "INSERT OR REPLACE INTO meta VALUES('format', " +
                          std::to_string(kFormatVersion) +
                          "); PRAGMA user_version=" + std::to_string(kFormatVersion);
  if (!dropKeys() || !makeKeys() || !exec(sql.c_str()) || !commit()) {
    rollback();
    dropStatements();
    return false;
  }
  dropStatements();
  upgradeDue = false;
  return true;
}

// The upgrade of a run that only reads: the file is copied into memory and
// the copy upgraded and read; the connection to the file stays open beside
// it, holding the file for the run.
bool KeyedFile::Impl::upgradeToRead() {
  dropStatements();
  Connection copy;
  if (sqlite3_open_v2(":memory:", copy.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                                 SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    SetError(kInsufficientMemory, "no memory for a copy of the file to upgrade");
    return false;
  }
  sqlite3_backup* b = sqlite3_backup_init(copy.get(), "main", db.get(), "main");
  int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(copy.get());
  if (b) sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) {
    fail(rc);
    return false;
  }
  sqlite3_extended_result_codes(copy.get(), 1);
  RegisterSortKey(copy.get());
  held.swap(db);
  db.swap(copy);
  if (!upgrade() || !exec("PRAGMA query_only=1")) return false;
  return true;
}

// OpenAbsent: the empty file CREATE makes, in memory.
bool KeyedFile::Impl::openAbsent() {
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

// CREATE: the file is built whole under another name in the same
// directory, then renamed into place and opened.
bool KeyedFile::Impl::createNew() {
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
bool KeyedFile::Impl::buildEmpty(const std::string& path) {
  if (!connect(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path.c_str())) {
    // The file is missing because it cannot be made: the directory refuses
    // it (/proc says "no such file").
    if (ErrorCode() == kFileNotFound)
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
bool KeyedFile::Impl::buildTables() {
  // No journal while it is built (a file half built is never renamed into
  // place), so nothing is left beside it.
  std::string sql =
      "PRAGMA journal_mode=OFF; PRAGMA application_id=" + std::to_string(kApplicationId) +
      "; PRAGMA user_version=" + std::to_string(kFormatVersion) +
      "; PRAGMA synchronous=FULL; BEGIN IMMEDIATE; " + tableSql() +
      (keyed() ? "; " + keysTableSql() + "; " + kKeysTriggerSql : std::string()) +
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
  m.damagedAtOpen = ErrorCode() == kInvalidDataFile && m.isDamage() && m.ours();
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
  m.damagedAtOpen = ErrorCode() == kInvalidDataFile && m.isDamage() && m.ours();
}

void KeyedFile::OpenAbsent() {
  Close();
  SetError(0);
  impl_->resetPosition();
  impl_->damagedAtOpen = false;
  if (impl_->openAbsent()) SetError(0);
}

bool KeyedFile::FoundEmpty() const { return !impl_->isOpen() && impl_->foundEmpty; }

void KeyedFile::Create() {
  Close();
  SetError(0);
  impl_->resetPosition();
  impl_->createNew();
}

void KeyedFile::Close() {
  Impl& m = *impl_;
  if (!m.isOpen()) return;
  if (m.batch) m.reading ? AbandonBatch() : EndBatch();
  m.dropStatements();
  if (!m.needsBuild && !m.reading) {
    int saved = ErrorCode();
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

}  // namespace skelmar::files
