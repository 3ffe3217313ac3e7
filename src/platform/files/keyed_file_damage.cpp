// The keyed-file service: damage met by a read, BUILD, and the salvage of a
// file whose pages cannot all be read.
//
// Damage. A read that fails after OPEN (a damaged page elsewhere) goes to the
// damage handler, never passing for the end of the key. A file of ours that SQLite
// refuses at OPEN (cut short: its header names more pages than the file
// holds) gives 36 and Damaged(). BUILD drops and recreates every index; when
// the file cannot be read for it, BUILD copies every record that can still be
// read (the schema read as far as the file goes) into a new file that
// replaces the damaged one.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

// A failed read that is not the end of the key: a damaged page, or the
// disk failing to read it.
bool KeyedFile::Impl::isDamage() const {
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
bool KeyedFile::Impl::damaged() {
  if (!InstalledDamageHandler() || inDamage || !isDamage()) return false;
  const int code = ErrorCode();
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
    repaired = InstalledDamageHandler()(*owner) && isOpen() && !needsBuild;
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

// Every record of the file at path that can still be read, each handed to
// take as a row of fieldList()'s columns (take returns false to stop). A
// damaged page spoils the rest of a transaction, so the file is read on a
// connection of its own, one statement at a time: the record numbers the
// table and every key still give, then each record by its number. The
// schema is read as far as the file goes (a file cut short is read up to
// its end). known: how many record numbers were found; stored: the count
// the file itself holds (0 when it cannot be read). False when the file
// cannot be opened at all.
bool KeyedFile::Impl::eachReadable(const std::string& path,
                                   const std::function<bool(sqlite3_stmt*)>& take,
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
    collect("SELECT recno FROM sortkeys INDEXED BY " + Quote(def.keys[k].name) + " WHERE " +
            present(static_cast<int>(k), ""));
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
    // The columns of every format version: the sort columns are made anew.
    sqlite3_prepare_v2(old.get(), ("SELECT " + fieldList() + " FROM records WHERE recno = ?1").c_str(),
                       -1, &s, nullptr);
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

// The notes (SetNote) of the file at path that can still be read, read as
// eachReadable reads the records.
std::vector<std::pair<std::string, std::string>> KeyedFile::Impl::readNotes(
    const std::string& path) {
  std::vector<std::pair<std::string, std::string>> notes;
  Connection old;
  if (sqlite3_open_v2(path.c_str(), old.out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK)
    return notes;
  sqlite3_exec(old.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
  Statement st;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(old.get(), "SELECT k, v FROM meta WHERE k LIKE 'note %'", -1, &s,
                         nullptr) == SQLITE_OK)
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* k = sqlite3_column_text(s, 0);
      const unsigned char* v = sqlite3_column_text(s, 1);
      if (k && v)
        notes.emplace_back(reinterpret_cast<const char*>(k),
                           std::string(reinterpret_cast<const char*>(v),
                                       static_cast<std::size_t>(sqlite3_column_bytes(s, 1))));
    }
  st = Statement(s);
  return notes;
}

// For a file OPEN found damaged: the records that can still be read, and
// how many it is known to have held beyond them.
void KeyedFile::Impl::countReadable(std::int64_t* readable, std::int64_t* lost) {
  std::int64_t known = 0, stored = 0, n = 0;
  auto tally = [&](sqlite3_stmt*) {
    ++n;
    return true;
  };
  eachReadable(StoredPath(def.diskName), tally, &known, &stored);
  *readable = n;
  *lost = std::max(stored, known) - n;
}

// BUILD of a file whose pages cannot all be read: every record that can
// still be read is copied, with its number, into a new file built under
// another name, which then replaces the damaged one. True when the new
// file is open; with error 36 when some records could not be read (the
// detail says how many are kept).
bool KeyedFile::Impl::salvage() {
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
  // What the file notes beside its records (a pending import's service
  // codes) goes into the new file with them.
  const auto notes = readNotes(path);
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
  const std::string copy = "INSERT INTO main.records(" + fieldList() + ") SELECT " + fieldList() +
                           " FROM old.records WHERE recno > 0";
  if (!attached || sqlite3_exec(db.get(), copy.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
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
  {
    sqlite3_stmt* s = prepare("INSERT OR REPLACE INTO main.meta VALUES(?1, ?2)");
    if (!s) {
      rollback();
      return failed();
    }
    for (const auto& [k, v] : notes) {
      ResetOnExit guard(s);
      sqlite3_bind_text(s, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      sqlite3_bind_text(s, 2, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
      if (!run(s)) {
        rollback();
        return failed();
      }
    }
  }
  if (keyed() && !exec(fillKeysSql("main.records").c_str())) {
    rollback();
    return failed();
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

// BUILD of a file that can be read: sortkeys and every key made anew from
// the records (another tool may have changed a text and not its sort
// column). A file of version 2 is upgraded, which does the same.
bool KeyedFile::Impl::rebuild() {
  if (upgradeDue) {
    if (!upgrade()) return false;
  } else {
    dropStatements();
    if (!begin()) return false;
    if (!dropKeys() || !makeKeys() || !commit()) {
      rollback();
      return false;
    }
  }
  dropStatements();
  if (!begin()) return false;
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

}  // namespace skelmar::files
