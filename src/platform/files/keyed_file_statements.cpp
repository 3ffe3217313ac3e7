// The keyed-file service: the connection, the SQL text of its statements, the
// statement cache and the values between buffers and statements.
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/fixed.h"
#include "platform/files/keyed_file_impl.h"
#include "platform/files/stored_text.h"

namespace skelmar::files {

namespace {

// skelmar_sort_key(text, width): the sort bytes of a stored text, as
// bindKey gives them for the field it is read back into.
void SortKeyFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int width = sqlite3_value_int(argv[1]);
  if (width <= 0 || width > 0xffff) {
    sqlite3_result_error(ctx, "skelmar_sort_key: width out of range", -1);
    return;
  }
  const unsigned char* t = sqlite3_value_text(argv[0]);
  const int n = t ? sqlite3_value_bytes(argv[0]) : 0;
  std::string field(static_cast<std::size_t>(width), ' ');
  ReadStoredText(t, n, field.data(), width);
  SortBytes(field.data(), width, field.data());
  sqlite3_result_blob(ctx, field.data(), width, SQLITE_TRANSIENT);
}

}  // namespace

void RegisterSortKey(sqlite3* db) {
  sqlite3_create_function_v2(db, "skelmar_sort_key", 2,
                             SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, nullptr,
                             SortKeyFunction, nullptr, nullptr, nullptr);
}

std::string Quote(const char* name) {
  std::string s = "\"";
  for (const char* p = name; *p; ++p) s += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  return s + "\"";
}

void KeyedFile::Impl::fail(int rc) {
  sqlite3* h = db.get();
  int ext = h ? sqlite3_extended_errcode(h) : rc;
  if ((ext & 0xff) != (rc & 0xff)) ext = rc;
  lastRc = ext;
  MappedError m =
      (ext & 0xff) == SQLITE_NOTADB  // what the header says of the file
          ? MapNotADatabase(def.diskName, static_cast<std::uint32_t>(kApplicationId))
          : MapSqliteError(ext, h ? sqlite3_system_errno(h) : 0, h ? sqlite3_errmsg(h) : "");
  SetError(m.code, m.detail);
}

bool KeyedFile::Impl::exec(const char* sql) {
  int rc = sqlite3_exec(db.get(), sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    return false;
  }
  return true;
}

// The columns of a read's row: the record number, the fields and the memo of
// records (r), then the sort columns of `sorts` from sortkeys (k), from
// firstSortColumn on, which a read over a key keeps as its position.
std::string KeyedFile::Impl::rowList(const std::vector<int>& sorts) const {
  std::string s = "r.recno";
  for (std::size_t i = 0; i < def.fields.size(); ++i) s += ", " + rcol(static_cast<int>(i));
  if (def.memoSize) s += ", r._memo";
  for (int f : sorts) s += ", " + keyCol(f);
  return s;
}

// The record number, the fields and the memo: the columns of records, the
// same in every format version.
std::string KeyedFile::Impl::fieldList() const {
  std::string s = "recno";
  for (std::size_t i = 0; i < def.fields.size(); ++i) s += ", " + col(static_cast<int>(i));
  if (def.memoSize) s += ", _memo";
  return s;
}

// The columns of sortkeys after the record number.
std::string KeyedFile::Impl::keyList() const {
  std::string s;
  for (int f : keyFields) s += (s.empty() ? "" : ", ") + keyName(f);
  return s;
}

// The columns of sortkeys computed from those of records (keyList's order),
// for an upgrade, a rebuild and a salvage: skelmar_sort_key is the program's
// own function, known to its connections only.
std::string KeyedFile::Impl::keyValues() const {
  std::string s;
  for (int f : keyFields)
    s += (s.empty() ? "" : ", ") +
         (hasSort(f) ? "skelmar_sort_key(" + col(f) + ", " +
                           std::to_string(def.fields[f].width) + ")"
                     : col(f));
  return s;
}

// Fills sortkeys from the records of a table.
std::string KeyedFile::Impl::fillKeysSql(const char* from) const {
  return "INSERT INTO sortkeys(recno, " + keyList() + ") SELECT recno, " + keyValues() + " FROM " +
         from;
}

// The sort bytes of a blank field: as many blanks as it is wide.
std::string KeyedFile::Impl::blankSort(int field) const {
  std::string s = "x'";
  for (int i = 0; i < def.fields[field].width; ++i) s += "20";
  return s + "'";
}

// A component is empty: a blank string, a number 0.
std::string KeyedFile::Impl::emptyTest(int field) const {
  return keyCol(field) + (hasSort(field) ? " = " + blankSort(field) : std::string(" = 0"));
}

// The partial-index condition of a key: some component is not empty; with
// prefix "" as the index declares it.
std::string KeyedFile::Impl::present(int key, const char* prefix) const {
  std::string s = "(";
  const auto& p = parts(key);
  for (std::size_t i = 0; i < p.size(); ++i) {
    if (i) s += " OR ";
    s += prefix + keyName(p[i]) + (hasSort(p[i]) ? " <> " + blankSort(p[i]) : std::string(" <> 0"));
  }
  return s + ")";
}

// A read of records in the order of a key: its index on sortkeys (k) steps
// first, each record (r) taken by its number.
std::string KeyedFile::Impl::from(int key) const {
  if (key < 0) return " FROM records r";
  return " FROM sortkeys k INDEXED BY " + Quote(def.keys[key].name) +
         " CROSS JOIN records r ON r.recno = k.recno";
}

// A read of a key's index alone.
std::string KeyedFile::Impl::fromKey(int key) const {
  return " FROM sortkeys k INDEXED BY " + Quote(def.keys[key].name);
}

// Equal values follow in record number order; a unique key has none.
std::string KeyedFile::Impl::orderBy(int key, bool desc) const {
  std::string s = " ORDER BY ";
  for (int f : parts(key)) s += keyCol(f) + (desc ? " DESC, " : ", ");
  if (key >= 0 && def.keys[key].unique) return s.substr(0, s.size() - 2);
  return s + rn(key) + (desc ? " DESC" : "");
}

// WHERE of a stage of a seek. Stage 0: every entry of the key. Stage n+1
// (n components): all components equal, recno beyond. Stage j <= n: the
// first j-1 components equal, component j beyond.
std::string KeyedFile::Impl::stageWhere(int key, bool forward, int stage, bool inclusive) const {
  std::vector<std::string> terms;
  if (key >= 0) terms.push_back(present(key));
  const auto& p = parts(key);
  int n = static_cast<int>(p.size());
  const char* beyond = forward ? " > ?" : " < ?";
  if (stage == n + 1) {
    for (int i = 0; i < n; ++i) terms.push_back(keyCol(p[i]) + " = ?" + std::to_string(i + 1));
    const char* op = forward ? (inclusive ? " >= ?" : " > ?") : (inclusive ? " <= ?" : " < ?");
    terms.push_back(rn(key) + op + std::to_string(n + 1));
  } else if (stage >= 1) {
    for (int i = 0; i < stage - 1; ++i)
      terms.push_back(keyCol(p[i]) + " = ?" + std::to_string(i + 1));
    terms.push_back(keyCol(p[stage - 1]) + beyond + std::to_string(stage));
  }
  std::string s;
  for (std::size_t i = 0; i < terms.size(); ++i) s += (i ? " AND " : " WHERE ") + terms[i];
  return s;
}

std::string KeyedFile::Impl::stageSql(int key, bool forward, int stage, bool inclusive) const {
  return "SELECT " + rowList(sortsOf(key)) + from(key) + stageWhere(key, forward, stage, inclusive) +
         orderBy(key, !forward);
}

std::string KeyedFile::Impl::countSql(int key, int stage) const {
  return "SELECT count(*)" + fromKey(key) + stageWhere(key, false, stage, false);
}

std::string KeyedFile::Impl::equalWhere(int key) const {
  std::string s = " WHERE " + present(key);
  const auto& p = parts(key);
  for (std::size_t i = 0; i < p.size(); ++i)
    s += " AND " + keyCol(p[i]) + " = ?" + std::to_string(i + 1);
  return s;
}

std::string KeyedFile::Impl::getKeySql(int key) const {
  // Every component is equal: the first by record number (a unique key has one).
  return "SELECT " + rowList(sortsOf(key)) + from(key) + equalWhere(key) +
         (def.keys[key].unique ? "" : " ORDER BY k.recno") + " LIMIT 1";
}

std::string KeyedFile::Impl::duplicateSql(int key) const {
  return "SELECT k.recno" + fromKey(key) + equalWhere(key) + " AND k.recno <> ?" +
         std::to_string(parts(key).size() + 1) + " LIMIT 1";
}

std::string KeyedFile::Impl::nthSql(int key) const {
  return "SELECT k.recno" + fromKey(key) + " WHERE " + present(key) + orderBy(key, false) +
         " LIMIT 1 OFFSET ?1";
}

std::string KeyedFile::Impl::insertSql() const {
  std::string s = "INSERT INTO records(" + fieldList() + ") VALUES(?1";
  int n = static_cast<int>(def.fields.size()) + (def.memoSize ? 1 : 0);
  for (int i = 0; i < n; ++i) s += ", ?" + std::to_string(i + 2);
  return s + ")";
}

std::string KeyedFile::Impl::updateSql() const {
  std::string s = "UPDATE records SET ";
  int n = static_cast<int>(def.fields.size());
  for (int i = 0; i < n; ++i) s += (i ? ", " : "") + col(i) + " = ?" + std::to_string(i + 2);
  if (def.memoSize) s += ", _memo = ?" + std::to_string(n + 2);
  return s + " WHERE recno = ?1";
}

std::string KeyedFile::Impl::insertKeysSql() const {
  std::string s = "INSERT INTO sortkeys(recno, " + keyList() + ") VALUES(?1";
  for (std::size_t i = 0; i < keyFields.size(); ++i) s += ", ?" + std::to_string(i + 2);
  return s + ")";
}

std::string KeyedFile::Impl::updateKeysSql() const {
  std::string s = "UPDATE sortkeys SET ";
  for (std::size_t i = 0; i < keyFields.size(); ++i)
    s += (i ? ", " : "") + keyName(keyFields[i]) + " = ?" + std::to_string(i + 2);
  return s + " WHERE recno = ?1";
}

// The update of the columns of `changed` alone (bit i: keyFields[i], bound
// as ?i+2), so that a PUT rewrites only the entries of the keys it changes.
std::string KeyedFile::Impl::updateKeysSql(std::uint32_t changed) const {
  std::string s = "UPDATE sortkeys SET ";
  bool first = true;
  for (std::size_t i = 0; i < keyFields.size(); ++i) {
    if (!(changed >> i & 1u)) continue;
    s += (first ? "" : ", ") + keyName(keyFields[i]) + " = ?" + std::to_string(i + 2);
    first = false;
  }
  return s + " WHERE recno = ?1";
}

std::string KeyedFile::Impl::getKeysSql() const {
  return "SELECT " + keyList() + " FROM sortkeys WHERE recno = ?1";
}

sqlite3_stmt* KeyedFile::Impl::prepare(const std::string& sql) {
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

void KeyedFile::Impl::dropStatements() {
  dropAhead();
  invalidate(fwd);
  invalidate(bwd);
  for (sqlite3_stmt*& f : fixed) f = nullptr;
  keyUpdates.clear();
  for (KeyStatements& ks : keyStatements) {
    for (auto& v : ks.stages) std::fill(v.begin(), v.end(), nullptr);
    std::fill(ks.counts.begin(), ks.counts.end(), nullptr);
    ks.getKey = ks.duplicate = ks.nth = nullptr;
  }
  cache.clear();
}

sqlite3_stmt* KeyedFile::Impl::fixedStatement(Fixed which) {
  return ready(fixed[which], [&]() -> std::string {
    // clang-format off
    switch (which) {
      case kGetRow:      return getSql();
      case kGetKeyed:    return keyedGetSql();
      case kInsertRow:   return insertSql();
      case kUpdateRow:   return updateSql();
      case kInsertKeys:  return insertKeysSql();
      case kUpdateKeys:  return updateKeysSql();
      case kGetKeys:     return getKeysSql();
      case kMaxRecno:    return kMaxRecnoSql;
      case kDeleteRow:   return kDeleteRowSql;
      case kInsertFree:  return kInsertFreeSql;
      case kSetMeta:     return kSetMetaSql;
      case kGetMeta:     return kGetMetaSql;
      case kReadAheadRows: return readAheadSql();
      case kFixedCount:  break;
    }
    // clang-format on
    return {};
  });
}

sqlite3_stmt* KeyedFile::Impl::stageStatement(int key, bool forward, int stage, bool inclusive) {
  const int n = static_cast<int>(parts(key).size());
  const int slot = stage == n + 1 && inclusive ? n + 2 : stage;
  return ready(keyStatementsOf(key).stages[forward ? 1 : 0][static_cast<std::size_t>(slot)],
               [&] { return stageSql(key, forward, stage, inclusive); });
}

sqlite3_stmt* KeyedFile::Impl::countStatement(int key, int stage) {
  return ready(keyStatementsOf(key).counts[static_cast<std::size_t>(stage)],
               [&] { return countSql(key, stage); });
}

// A field of a record as it is stored: a string as UTF-8 without its
// trailing blanks.
void KeyedFile::Impl::bindField(sqlite3_stmt* s, int param, int field, const char* buf) {
  const FieldDef& f = def.fields[field];
  const char* p = buf + f.offset;
  switch (f.type) {
    case FieldType::String: {
      int n = f.width;
      while (n > 0 && p[n - 1] == ' ') --n;
      if (!NeedsConversion(p, n)) {
        sqlite3_bind_text(s, param, p, n, SQLITE_TRANSIENT);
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

// A key component as the key compares it: a string field by its sort bytes
// (a search value of all FFh, CLEAR to the highest values, sorts after
// every value but one of the same bytes), a number as bindField binds it.
void KeyedFile::Impl::bindKey(sqlite3_stmt* s, int param, int field, const char* buf) {
  if (!hasSort(field)) return bindField(s, param, field, buf);
  const FieldDef& f = def.fields[field];
  converted.resize(f.width);
  SortBytes(buf + f.offset, f.width, converted.data());
  sqlite3_bind_blob(s, param, converted.data(), f.width, SQLITE_TRANSIENT);
}

// The columns of sortkeys of a record, bound from ?2 on.
void KeyedFile::Impl::bindKeys(sqlite3_stmt* s, const char* buf) {
  int param = 2;
  for (int f : keyFields) bindKey(s, param++, f, buf);
}

// Which columns of sortkeys the record in buf changes from the stored row
// of getKeysSql in s (bit i: keyFields[i]); a column another tool stored
// otherwise (a shorter sort column, a text) counts as changed.
std::uint32_t KeyedFile::Impl::changedKeys(sqlite3_stmt* s, const char* buf) {
  std::uint32_t changed = 0;
  for (std::size_t i = 0; i < keyFields.size(); ++i) {
    const int field = keyFields[i];
    const FieldDef& f = def.fields[field];
    const char* p = buf + f.offset;
    const int column = static_cast<int>(i);
    bool same = false;
    if (hasSort(field)) {
      if (sqlite3_column_type(s, column) == SQLITE_BLOB &&
          sqlite3_column_bytes(s, column) == f.width) {
        converted.resize(f.width);
        SortBytes(p, f.width, converted.data());
        same = std::memcmp(sqlite3_column_blob(s, column), converted.data(),
                           static_cast<std::size_t>(f.width)) == 0;
      }
    } else if (sqlite3_column_type(s, column) == SQLITE_INTEGER) {
      std::int64_t v = 0;
      if (f.type == FieldType::Byte) {
        v = static_cast<unsigned char>(*p);
      } else {
        Decimal d;
        std::memcpy(d.bytes, p, sizeof d.bytes);
        v = d.units();
      }
      same = sqlite3_column_int64(s, column) == v;
    }
    if (!same) changed |= i < 32 ? 1u << i : 1u;  // beyond 32, every column is set
  }
  return changed;
}

void KeyedFile::Impl::bindRecord(sqlite3_stmt* s, const char* buf, const char* memoBuf) {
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

void KeyedFile::Impl::readText(sqlite3_stmt* s, int column, char* dest, int width) {
  const unsigned char* t = sqlite3_column_text(s, column);
  int n = t ? sqlite3_column_bytes(s, column) : 0;
  ReadStoredText(t, n, dest, width);
}

// Copies field i of the current row (selectList order) into a record buffer.
void KeyedFile::Impl::readField(sqlite3_stmt* s, int i, char* buf) {
  readFieldAt(s, i + 1, i, buf);
}

// Field i of the record from column `column` of the row.
void KeyedFile::Impl::readFieldAt(sqlite3_stmt* s, int column, int i, char* buf) {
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

// The sort bytes of field i from column `column` of the row, into its place
// in a record buffer (what another tool stored shorter is padded with
// blanks).
void KeyedFile::Impl::readSortAt(sqlite3_stmt* s, int column, int i, char* buf) {
  const FieldDef& f = def.fields[i];
  const void* b = sqlite3_column_blob(s, column);
  int n = b ? std::min(sqlite3_column_bytes(s, column), static_cast<int>(f.width)) : 0;
  if (n > 0) std::memcpy(buf + f.offset, b, static_cast<std::size_t>(n));
  if (n < f.width) std::memset(buf + f.offset + n, ' ', static_cast<std::size_t>(f.width - n));
}

// The key image of the current row (rowList(sorts)): its sort bytes in
// the place of each string field that has them. A position in key order is
// kept as one, so that the next seek binds exactly the bytes the key holds.
void KeyedFile::Impl::readKeyImage(sqlite3_stmt* s, const std::vector<int>& sorts, char* buf) {
  for (std::size_t j = 0; j < sorts.size(); ++j)
    readSortAt(s, firstSortColumn() + static_cast<int>(j), sorts[j], buf);
}

// Copies the current row (selectList order) into a record and memo buffer.
void KeyedFile::Impl::readRow(sqlite3_stmt* s, char* buf, char* memoBuf) {
  int n = static_cast<int>(def.fields.size());
  for (int i = 0; i < n; ++i) readField(s, i, buf);
  if (def.memoSize && memoBuf) readText(s, n + 1, memoBuf, def.memoSize);
}

int KeyedFile::Impl::stepOnce(const char* sql) {
  sqlite3_stmt* s = prepare(sql);
  if (!s) return lastRc != SQLITE_OK ? lastRc : SQLITE_ERROR;
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Runs a statement to its end; false with the error set on a failure.
bool KeyedFile::Impl::run(sqlite3_stmt* s) {
  if (!s) return false;
  int rc = sqlite3_step(s);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  fail(rc);
  return false;
}

bool KeyedFile::Impl::query64(const std::string& sql, std::int64_t* out, std::int64_t arg,
                              bool bindArg) {
  return query64(prepare(sql), out, arg, bindArg);
}

bool KeyedFile::Impl::query64(sqlite3_stmt* s, std::int64_t* out, std::int64_t arg, bool bindArg) {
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

bool KeyedFile::Impl::setMeta(const char* k, std::int64_t v) {
  sqlite3_stmt* s = fixedStatement(kSetMeta);
  if (!s) return false;
  ResetOnExit guard(s);
  sqlite3_bind_text(s, 1, k, -1, SQLITE_STATIC);
  sqlite3_bind_int64(s, 2, v);
  return run(s);
}

bool KeyedFile::Impl::getMeta(const char* k, std::int64_t* v) {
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

bool KeyedFile::Impl::connect(int flags, const char* path) {
  int rc =
      sqlite3_open_v2(path ? path : def.diskName, db.out(), flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    db.reset();
    return false;
  }
  sqlite3_extended_result_codes(db.get(), 1);
  RegisterSortKey(db.get());
  return exec("PRAGMA locking_mode=EXCLUSIVE");  // touches nothing in the file yet
}

void KeyedFile::Impl::disconnect() {
  dropStatements();
  db.reset();
  held.reset();
}

bool KeyedFile::Impl::disconnectFalse() {
  disconnect();
  return false;
}

std::vector<KeyedFile::Plan> KeyedFile::QueryPlans() {
  Impl& m = *impl_;
  std::vector<Plan> out;
  if (!m.isOpen()) return out;
  std::vector<std::string> sqls = {m.getSql(),    m.insertSql(),  m.updateSql(), kMaxRecnoSql,
                                   kDeleteRowSql, kInsertFreeSql, kSetMetaSql,   kGetMetaSql,
                                   m.readAheadSql()};
  if (m.keyed())
    sqls.insert(sqls.end(),
                {m.keyedGetSql(), m.insertKeysSql(), m.updateKeysSql(), m.getKeysSql()});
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
