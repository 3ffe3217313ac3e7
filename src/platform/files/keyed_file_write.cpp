// The keyed-file service: the writes, the batches and the notes; the free
// numbers and the record count.
//
// Derived data stays in memory while the file is open: the record count and
// the free numbers (a min-heap; ADD takes the lowest), both stored by CLOSE
// and found anew from the records after an unclean end. So ADD, PUT and
// DELETE each write the record and nothing else.
//
// Writes. Each ADD, PUT and DELETE is one transaction, committed when it
// returns: WAL journal with synchronous=FULL, so a process killed at any
// instant leaves the file readable with every returned write in it.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

bool KeyedFile::Impl::begin() {
  invalidate(fwd);
  invalidate(bwd);
  if (!batch) return exec("BEGIN IMMEDIATE");
  // A batch's writes come by the thousand: its two statements are kept
  // prepared rather than parsed for each write.
  int rc = stepOnce("SAVEPOINT op");
  if (rc != SQLITE_OK) fail(rc);
  return rc == SQLITE_OK;
}

bool KeyedFile::Impl::commit() {
  int rc =
      batch ? stepOnce("RELEASE op") : sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    rollback();
    return false;
  }
  return true;
}

void KeyedFile::Impl::rollback() {
  dropAhead();
  if (!db.get() || sqlite3_get_autocommit(db.get())) return;
  if (batch)
    sqlite3_exec(db.get(), "ROLLBACK TO op; RELEASE op", nullptr, nullptr, nullptr);
  else
    sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// Inserts buf as record r, or (r 0) as the record after the highest, with
// its row of sortkeys (inside a transaction).
bool KeyedFile::Impl::insert(std::int64_t r, const char* buf, const char* memoBuf) {
  {
    sqlite3_stmt* s = fixedStatement(kInsertRow);
    if (!s) return false;
    ResetOnExit guard(s);
    if (r > 0) sqlite3_bind_int64(s, 1, r);
    bindRecord(s, buf, memoBuf);
    if (!run(s)) return false;
  }
  if (!keyed()) return true;
  if (r <= 0) r = sqlite3_last_insert_rowid(db.get());
  sqlite3_stmt* s = fixedStatement(kInsertKeys);
  if (!s) return false;
  ResetOnExit guard(s);
  sqlite3_bind_int64(s, 1, r);
  bindKeys(s, buf);
  return run(s);
}

void KeyedFile::Impl::pushFree(std::uint32_t r) {
  freeNumbers.push_back(r);
  std::push_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
}

void KeyedFile::Impl::popFree() {
  std::pop_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
  freeNumbers.pop_back();
}

void KeyedFile::Impl::dropFree(std::uint32_t r) {
  auto it = std::find(freeNumbers.begin(), freeNumbers.end(), r);
  if (it == freeNumbers.end()) return;
  freeNumbers.erase(it);
  std::make_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
}

// Runs a query of record numbers, handing each to take.
template <typename Take>
bool KeyedFile::Impl::eachNumber(const char* sql, Take take) {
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
bool KeyedFile::Impl::loadFree() {
  freeNumbers.clear();
  if (!eachNumber(kFreeSql, [&](std::uint32_t r) { freeNumbers.push_back(r); })) return false;
  std::make_heap(freeNumbers.begin(), freeNumbers.end(), std::greater<>());
  return true;
}

// From the records: the gaps below the highest number (in ascending order,
// which is a heap already).
bool KeyedFile::Impl::findFree() {
  freeNumbers.clear();
  std::uint32_t expect = 1;
  return eachNumber("SELECT recno FROM records ORDER BY recno", [&](std::uint32_t r) {
    while (expect < r) freeNumbers.push_back(expect++);
    expect = r + 1;
  });
}

// Inside CLOSE's transaction.
bool KeyedFile::Impl::storeFree() {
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
bool KeyedFile::Impl::ensureRecordOne() {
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

// After an unclean end: the free numbers CLOSE stored that still hold no
// record, when they are all the gaps below the highest number (no DELETE
// since); otherwise they are found anew from the records.
bool KeyedFile::Impl::recoverFree() {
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

// The start of a write to the current record (PUT, DELETE): the file is
// usable, there is a current record, and a write transaction is open.
bool KeyedFile::Impl::beginOnCurrent() {
  if (!usable()) return false;
  SetError(0);
  if (current == 0) {
    SetError(kRecordNotAvailable, "no current record");
    return false;
  }
  return begin();
}

// Runs a fixed statement on the current record (bound first, then the
// record and memo when given) and, for an update, the same on its row of
// sortkeys (a delete takes that row by the trigger); false,
// with the transaction rolled back, when it fails or the record no longer
// exists.
bool KeyedFile::Impl::runOnCurrent(Fixed which, const char* rec, const char* mem) {
  {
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
  }
  if (!keyed() || which != kUpdateRow || updateKeys(rec)) return true;
  rollback();
  return false;
}

// The row of sortkeys of the current record after a PUT of rec: only the
// columns it changes are set, so the entries of the other keys stay as they
// are, and a PUT of fields no key holds (the monitored mark, the date)
// leaves sortkeys alone. (A record without its row, which another tool may
// leave, is rebuilt by BUILD.)
bool KeyedFile::Impl::updateKeys(const char* rec) {
  std::uint32_t changed = 0;
  {
    sqlite3_stmt* s = fixedStatement(kGetKeys);
    if (!s) return false;
    ResetOnExit guard(s);
    sqlite3_bind_int64(s, 1, current);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return true;
    if (rc != SQLITE_ROW) {
      fail(rc);
      return false;
    }
    changed = changedKeys(s, rec);
  }
  if (changed == 0) return true;
  const bool some = keyFields.size() <= 32;  // beyond, the update of them all
  sqlite3_stmt* s = some ? ready(keyUpdates[changed], [&] { return updateKeysSql(changed); })
                         : fixedStatement(kUpdateKeys);
  if (!s) return false;
  ResetOnExit guard(s);
  sqlite3_bind_int64(s, 1, current);
  for (std::size_t i = 0; i < keyFields.size(); ++i)
    if (!some || changed >> i & 1u) bindKey(s, static_cast<int>(i) + 2, keyFields[i], rec);
  return run(s);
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
      const int code = ErrorCode();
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
    m.exec(kCacheSizeSql);
    return;
  }
  // Rolled back: none of the batch's writes is stored.
  const int code = ErrorCode();
  const std::string detail = ErrorDetailText();
  m.current = 0;
  m.exec(kCacheSizeSql);
  m.count = m.countAtBatch;
  m.freeNumbers = m.freeAtBatch;
  SetError(code, detail);
}

void KeyedFile::AbandonBatch() {
  Impl& m = *impl_;
  if (!m.isOpen() || !m.batch) return;
  m.dropAhead();
  m.batch = false;
  m.keysAtEnd = false;  // the rollback brings the keys back
  SetError(0);
  m.invalidate(m.fwd);
  m.invalidate(m.bwd);
  m.current = 0;
  const bool rolledBack = m.exec("ROLLBACK");
  if (m.reading) sqlite3_exec(m.db.get(), "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  if (!rolledBack) return;
  m.exec(kCacheSizeSql);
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

}  // namespace skelmar::files
