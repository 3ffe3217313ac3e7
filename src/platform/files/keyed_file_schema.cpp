// The keyed-file service: the layout the program declares, and the check of
// the stored one at OPEN.
//
// Damage. OPEN compares the stored table and index definitions with the
// program's (a few microseconds): a different layout gives 27, a missing or
// changed index 46. A cleanly closed file is further checked only where that
// is cheap: the first and last entry of the records and of every key are
// read. After an unclean end OPEN counts the records and every key's entries,
// reading every page but no row, and compares the counts (deepCheck). A
// damaged page met on the way gives 46.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

// The records table, the same in format version 2.
std::string KeyedFile::Impl::tableSql() const {
  std::string s = "CREATE TABLE records(recno INTEGER PRIMARY KEY";
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    s += ", " + Quote(f.name) +
         (f.type == FieldType::String ? " TEXT COLLATE NOCASE NOT NULL" : " INTEGER NOT NULL");
  }
  if (def.memoSize) s += ", _memo TEXT NOT NULL";
  return s + ")";
}

// The columns the keys compare, record by record.
std::string KeyedFile::Impl::keysTableSql() const {
  std::string s = "CREATE TABLE sortkeys(recno INTEGER PRIMARY KEY";
  for (int f : keyFields) s += ", " + keyName(f) + (hasSort(f) ? " BLOB NOT NULL" : " INTEGER NOT NULL");
  return s + ")";
}

std::string KeyedFile::Impl::viewSql() const {
  std::string s = std::string("CREATE VIEW ") + Quote(def.viewName) + " AS SELECT r.recno AS recno";
  for (std::size_t i = 0; i < def.fields.size(); ++i) {
    const FieldDef& f = def.fields[i];
    std::string c = rcol(static_cast<int>(i)), lower = f.name;
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    if (f.type == FieldType::Decimal)
      c = "printf('%s%d.%04d', CASE WHEN " + c + " < 0 THEN '-' ELSE '' END, abs(" + c +
          ") / 10000, abs(" + c + ") % 10000)";
    s += ", " + c + " AS " + Quote(lower.c_str());
  }
  if (def.memoSize) s += ", r._memo AS remarks";
  // The sort columns, for ORDER BY in the order of the keys ("name_key").
  for (int f : sortFields) {
    std::string lower = std::string(def.fields[f].name) + "_key";
    for (char& ch : lower) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    s += ", " + keyCol(f) + " AS " + Quote(lower.c_str());
  }
  return s + " FROM records r LEFT JOIN sortkeys k ON k.recno = r.recno";
}

std::string KeyedFile::Impl::indexSql(int key) const {
  const KeyDef& k = def.keys[key];
  std::string s = std::string("CREATE ") + (k.unique ? "UNIQUE " : "") + "INDEX " + Quote(k.name) +
                  " ON sortkeys(";
  for (std::size_t i = 0; i < k.parts.size(); ++i) s += (i ? ", " : "") + keyName(k.parts[i]);
  return s + ") WHERE " + present(key, "");
}

// The layout as the program declares it; a stored file must carry the same.
std::string KeyedFile::Impl::layout() const {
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

// Compares the stored schema with the program's: false with 27 or 36 set
// when the file cannot be used, needsBuild when a key index differs.
bool KeyedFile::Impl::checkSchema() {
  marked = false;
  std::int64_t appId = 0;
  if (!query64("PRAGMA application_id", &appId)) return false;
  std::unordered_map<std::string, std::string> indexes;
  std::string table, keysTable, trigger;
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
      if (type == "table" && name == "sortkeys") keysTable = text(3);
      if (type == "trigger" && name == "records_deleted") trigger = text(3);
      if (type == "table" && name == "free") haveFree = true;
      if (type == "table" && name == "meta") haveMeta = true;
      if (type == "index" && (tbl == "records" || tbl == "sortkeys")) indexes[name] = text(3);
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
  upgradeDue = version == kUpgradableVersion;
  if (version != kFormatVersion && !upgradeDue) {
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
  if (upgradeDue) return true;  // the upgrade makes every key anew
  if (keysTable != (keyed() ? keysTableSql() : std::string()) ||
      trigger != (keyed() ? kKeysTriggerSql : ""))
    needsBuild = true;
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
bool KeyedFile::Impl::surfaceCheck() {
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
bool KeyedFile::Impl::deepCheck() {
  std::int64_t total = 0, keyRows = 0;
  if (!query64("SELECT count(*) FROM records", &total)) return false;
  count = total;  // the count stored at the last CLOSE is stale
  if (keyed() && !query64("SELECT count(*) FROM sortkeys", &keyRows)) return false;
  if (keyed() && keyRows != total) needsBuild = true;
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
    if (!query64("SELECT count(*)" + fromKey(smallest) + " WHERE " + present(smallest) + " AND " +
                     present(k),
                 &inside))
      return false;
    if (inside != mine) needsBuild = true;
  }
  return true;
}

// Whether the header of the file on disk carries the program's mark, read
// without SQLite (which refuses a file cut short before it reads anything).
bool KeyedFile::Impl::headerMarked() const {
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

}  // namespace skelmar::files
