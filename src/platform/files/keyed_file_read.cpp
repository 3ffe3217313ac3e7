// The keyed-file service: the cursors over a key and every read.
//
// Reads. A position in key order is a pair of bounds: where NEXT goes on and
// where PREVIOUS goes on, each a key value plus record number, open (from the
// start or end) or closed (nothing left). A read seeks with one statement per
// key component ("all equal and recno > r", then "first components equal and
// the next one greater", ...), each using the key's index in its order, and
// keeps stepping that statement while nothing is written, so reading a whole
// key streams. Any write, SET or change of direction seeks again from the
// bounds.
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

bool KeyedFile::Impl::keyEmpty(int key, const char* buf) const {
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

void KeyedFile::Impl::start(Cursor& c, const Bound& b) {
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
void KeyedFile::Impl::releaseCache() {
  if (!isOpen()) return;
  sqlite3_db_release_memory(db.get());
  ::malloc_trim(0);
}

// Steps the cursor to its next row, which it leaves pending. False when
// nothing is left (or on a failure, with the error set).
bool KeyedFile::Impl::fetch(Cursor& c) {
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
      for (int i = 0; i < bound; ++i) bindKey(c.stmt, i + 1, p[i], c.key.data());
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

KeyedFile::Impl::Cursor& KeyedFile::Impl::ensure(bool forward) {
  Cursor& c = forward ? fwd : bwd;
  if (!c.valid) start(c, forward ? next : prev);
  return c;
}

// The position after the pending row of c was taken into buf (snap holds
// its key values): both bounds just beyond it.
void KeyedFile::Impl::standOn(Cursor& c, std::int64_t recno) {
  c.pending = false;
  next = prev = Bound{Bound::Value, recno, false};
  invalidate(c.forward ? bwd : fwd);
}

void KeyedFile::Impl::standAt(std::int64_t recno) {
  next = prev = Bound{Bound::Value, recno, true};
  invalidate(fwd);
  invalidate(bwd);
}

bool KeyedFile::Impl::read(bool forward) {
  Cursor& c = ensure(forward);
  if (!fetch(c)) {
    if (ErrorCode() == 0) SetError(kRecordNotAvailable, forward ? "end of file" : "start of file");
    return false;
  }
  std::int64_t r = sqlite3_column_int64(c.stmt, 0);
  readRow(c.stmt, rec, memo);
  std::memcpy(snap.data(), rec, def.recordSize);
  readKeyImage(c.stmt, sortsOf(order), snap.data());
  current = static_cast<std::uint32_t>(r);
  standOn(c, r);
  return true;
}

// Takes the pending row of c into snap only (SKIP): the components of the
// key of the order, the only part of snap a seek uses.
std::int64_t KeyedFile::Impl::take(Cursor& c) {
  std::int64_t r = sqlite3_column_int64(c.stmt, 0);
  for (int f : parts(order))
    if (!hasSort(f)) readField(c.stmt, f, snap.data());
  readKeyImage(c.stmt, sortsOf(order), snap.data());
  c.pending = false;
  return r;
}

// Reads record r into scratch as its key image (readKeyImage); false when
// there is none.
bool KeyedFile::Impl::readScratch(std::int64_t r) {
  sqlite3_stmt* s = fixedStatement(kGetKeyed);
  if (!s) return false;
  ResetOnExit guard(s);
  sqlite3_bind_int64(s, 1, r);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) {
    readRow(s, scratch.data(), nullptr);
    readKeyImage(s, sortFields, scratch.data());
    return true;
  }
  if (rc != SQLITE_DONE) fail(rc);
  return false;
}

void KeyedFile::Impl::resetPosition() {
  invalidate(fwd);
  invalidate(bwd);
  order = -1;
  next = prev = Bound{};
  current = 0;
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
  if (!m.isOpen() && LazyOpen()) m.usable();
  if (!m.isOpen() || m.needsBuild) return true;
  return !m.fetch(m.ensure(true));
}

bool KeyedFile::Bof() {
  Impl& m = *impl_;
  if (!m.isOpen() && LazyOpen()) m.usable();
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

// GET by number (key -1) or by key: the first record the statement gives,
// into the buffers, as the current record. A damaged page is handed to the
// damage handler and, after a repair, read once more; the statement is found
// again then, since a repair drops every statement.
void KeyedFile::Impl::get(int key, std::uint32_t recno) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      sqlite3_stmt* s = key < 0
                            ? fixedStatement(kGetRow)
                            : ready(keyStatementsOf(key).getKey, [&] { return getKeySql(key); });
      if (!s) return;
      ResetOnExit guard(s);
      if (key < 0) {
        sqlite3_bind_int64(s, 1, recno);
      } else {
        const auto& p = parts(key);
        for (std::size_t i = 0; i < p.size(); ++i) bindKey(s, static_cast<int>(i) + 1, p[i], rec);
      }
      int rc = sqlite3_step(s);
      if (rc == SQLITE_ROW) {
        current = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
        readRow(s, rec, memo);
        return;
      }
      current = 0;
      if (rc == SQLITE_DONE) {
        if (key < 0)
          SetError(kRecordNotFound, "no record " + std::to_string(recno));
        else
          SetError(kRecordNotFound, "no record with that key value");
        return;
      }
      fail(rc);
    }  // the statement is reset before a repair drops it
    if (attempt > 0 || !damaged()) return;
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
  if (m.fromAhead(recno)) return;
  m.get(-1, recno);
}

// A record ReadAhead kept, into the buffers as the current record: false when
// it holds none for that number (or what it holds may be out of date), and a
// number it did not find is read again, so that the error is the read's own.
bool KeyedFile::Impl::fromAhead(std::uint32_t recno) {
  if (ahead.recnos.empty()) return false;
  if (ahead.db != db.get() || ahead.changes != sqlite3_total_changes64(db.get())) {
    dropAhead();
    return false;
  }
  const auto it = std::find(ahead.recnos.begin(), ahead.recnos.end(), recno);
  if (it == ahead.recnos.end()) return false;
  const auto i = static_cast<std::size_t>(it - ahead.recnos.begin());
  if (!ahead.found[i]) return false;
  // Field by field, as a read fills them: bytes of the buffer outside the
  // fields stay as they are.
  const char* r = ahead.records.data() + i * def.recordSize;
  for (const FieldDef& f : def.fields) std::memcpy(rec + f.offset, r + f.offset, f.width);
  if (def.memoSize && memo) std::memcpy(memo, ahead.memos.data() + i * def.memoSize, def.memoSize);
  current = recno;
  return true;
}

void KeyedFile::ReadAhead(const std::uint32_t* recnos, std::size_t n) {
  Impl& m = *impl_;
  m.dropAhead();
  n = std::min(n, kReadAhead);
  if (n == 0 || !m.isOpen() || m.needsBuild) return;
  const int savedCode = ErrorCode();
  const std::string savedDetail = ErrorDetailText();
  sqlite3_stmt* s = m.fixedStatement(Impl::kReadAheadRows);
  if (s) {
    ResetOnExit guard(s);
    Impl::Ahead& a = m.ahead;
    a.recnos.assign(recnos, recnos + n);
    a.found.assign(n, false);
    a.records.resize(n * def_.recordSize);
    if (def_.memoSize) a.memos.resize(n * def_.memoSize);
    // The numbers not asked for are bound as 0, which no record has.
    for (std::size_t k = 0; k < kReadAhead; ++k)
      sqlite3_bind_int64(s, static_cast<int>(k) + 1, k < n ? recnos[k] : 0);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto r = static_cast<std::uint32_t>(sqlite3_column_int64(s, 0));
      for (std::size_t k = 0; k < n; ++k) {
        if (a.recnos[k] != r) continue;
        m.readRow(s, a.records.data() + k * def_.recordSize,
                  def_.memoSize ? a.memos.data() + k * def_.memoSize : nullptr);
        a.found[k] = true;
      }
    }
    if (rc == SQLITE_DONE) {
      a.db = m.db.get();
      a.changes = sqlite3_total_changes64(m.db.get());
    } else {
      m.dropAhead();  // a failing read: each Get reads for itself and meets it
    }
  }
  SetError(savedCode, savedDetail);
}

void KeyedFile::Get(const Key& key) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  if (m.keyEmpty(key.index(), static_cast<const char*>(record_))) {
    m.current = 0;
    SetError(kRecordNotFound, "empty key value");
    return;
  }
  m.get(key.index(), 0);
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
    for (int i = 0; i < bound; ++i) m.bindKey(s, i + 1, p[i], m.scratch.data());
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
  for (std::size_t i = 0; i < p.size(); ++i) m.bindKey(s, static_cast<int>(i) + 1, p[i], buf);
  sqlite3_bind_int64(s, static_cast<int>(p.size()) + 1, m.current);
  int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) m.fail(rc);
  return false;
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

void KeyedFile::RecordNumbers(
    const Key& key, bool askFirstEmpty,
    const std::function<bool(std::uint32_t recno, bool firstEmpty)>& each) {
  Impl& m = *impl_;
  if (!m.usable()) return;
  if (!m.ours(key, this)) return;
  SetError(0);
  const int k = key.index();
  const int first = m.parts(k).front();
  const std::string firstEmpty = askFirstEmpty ? m.emptyTest(first) : std::string("0");
  const std::string sql =
      "SELECT k.recno, " + firstEmpty + m.fromKey(k) + " WHERE " + m.present(k) + m.orderBy(k, false);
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
  for (int f : m.parts(k)) columns += ", " + m.keyCol(f);
  const std::string sql =
      "SELECT k.recno" + columns + m.fromKey(k) + " WHERE " + m.present(k) + m.orderBy(k, false);
  sqlite3_stmt* s = m.prepare(sql);
  if (!s) return;
  std::vector<char> scratch(def_.recordSize);
  m.clearBuffer(scratch.data(), nullptr, Fill::Blank);
  const std::vector<int>& parts = m.parts(k);
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (std::size_t i = 0; i < parts.size(); ++i)
      m.hasSort(parts[i]) ? m.readSortAt(s, static_cast<int>(i) + 1, parts[i], scratch.data())
                          : m.readFieldAt(s, static_cast<int>(i) + 1, parts[i], scratch.data());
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
  std::string cols = "r.recno";
  for (int f : read) cols += ", " + m.rcol(f);
  if (withMemo) cols += ", r._memo";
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
      const std::string column = f < 0 ? std::string("r._memo") : m.rcol(f);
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
  if (skipFirstEmpty) where += " AND NOT " + m.emptyTest(first);
  sqlite3_stmt* s = m.prepare("SELECT count(*)" + m.fromKey(k) + where);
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
  // Row values compare component by component, as the key's index orders
  // them.
  std::string left = "(", right = "(";
  for (int f : m.parts(key.index())) {
    left += "a." + m.keyName(f) + ", ";
    right += "b." + m.keyName(f) + ", ";
  }
  const std::string sql = "SELECT " + left + "a.recno) < " + right +
                          "b.recno) FROM sortkeys a, sortkeys b WHERE a.recno = ?1 AND b.recno = ?2";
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

}  // namespace skelmar::files
