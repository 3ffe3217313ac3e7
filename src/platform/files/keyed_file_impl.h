// The keyed-file service's insides, shared by its parts (keyed_file_*.cpp);
// nothing outside src/platform/files/ includes this.
//
// Storage. Each record file is one SQLite database holding
//   records(recno INTEGER PRIMARY KEY, one column per field, _memo)
//   sortkeys(recno INTEGER PRIMARY KEY, one column per field a key holds:
//           for a string field its sort column "NAME_KEY", for a number a
//           copy of it "FREQ")
//           (a trigger deletes the row of a record deleted)
//   free(recno)     numbers no record holds, as the last CLOSE left them
//   meta(k, v)      layout signature, the program's mark and format version
//                   (also in the header, but a dump carries only tables),
//                   record count at the last CLOSE, clean-shutdown mark,
//                   and the notes of SetNote ("note NAME")
// and one partial index per key on sortkeys, named as the key, over the
// key's columns WHERE at least one component is not empty (key rule 4).
// Strings are stored in records as UTF-8 without their trailing blanks
// (stored_text.h), readable by any tool; the sort column holds the field's
// code page 437 bytes over its full width with a-z taken as A-Z (SortBytes),
// a BLOB, which SQLite compares with memcmp: so the order of the key is the
// one of key rule 2 exactly, and any SQLite tool orders by it. Numbers are
// INTEGER (DECIMAL as value x 10 000). Equal key values follow in rowid
// order, which every index carries as its last column (key rule 1). The
// unique key is a UNIQUE partial index (rule 5: blanks never collide). A read
// in key order steps the key's index alone and takes each record by its
// number, so the records' pages are those of a file without sort columns.
// Any SQLite tool can read, check, dump and reload the files; SCANDATA also
// holds the view "frequencies" for reading it by hand, with the sort columns
// ("ORDER BY name_key"). A file of format version 2 (the keys on records,
// over the text with NOCASE, no sortkeys) is upgraded at OPEN
// (keyed_file_open.cpp).
//
// The parts:
//   keyed_file.cpp             the service's error code and handlers; the
//                              file's buffers and the check every operation
//                              makes first (open, or opened lazily)
//   keyed_file_statements.cpp  the connection, the SQL text of every
//                              statement, the statement cache, values between
//                              buffers and statements
//   keyed_file_schema.cpp      the layout the program declares and the check
//                              of the stored one (and of the keys at OPEN)
//   keyed_file_open.cpp        CREATE, OPEN and CLOSE
//   keyed_file_read.cpp        the cursors over a key and every read
//   keyed_file_write.cpp       the write transactions, ADD, PUT, DELETE, the
//                              batches and notes; the free numbers and the
//                              record count
//   keyed_file_damage.cpp      the damage handler, BUILD and the salvage of a
//                              damaged file
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files/keyed_file.h"

namespace skelmar::files {

// The text of the last failure, beside ErrorCode() (keyed_file.cpp).
std::string& ErrorDetailText();
// The lazy opening and the handlers as the program set them.
bool LazyOpen();
FatalErrorHandler InstalledFatalErrorHandler();
DamageHandler InstalledDamageHandler();

constexpr int kApplicationId = 0x534b4d52;  // "SKMR"
// 1: code page 437 text with a private collation; 2: UTF-8 text, NOCASE;
// 3: UTF-8 text, each key over sort columns of code page 437 bytes.
constexpr int kFormatVersion = 3;
constexpr int kUpgradableVersion = 2;  // upgraded in place at OPEN
constexpr const char* kMark = "SKELMAR";
// The page cache of a connection, in KiB: a read in key order visits the
// key's index and the records' pages, and the sort columns make an index
// about twice as wide as the text it orders, so the cache holds 16 MiB
// (what 8 MiB held of a file without them).
constexpr const char* kCacheSizeSql = "PRAGMA cache_size=-16384";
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
  void swap(Connection& o) noexcept { std::swap(db_, o.db_); }

 private:
  sqlite3* db_ = nullptr;
};

// An SQL identifier: names read from a file (its index names) may hold
// anything, so an embedded quote is doubled.
std::string Quote(const char* name);

// The program's SQL function skelmar_sort_key(text, width) on a connection:
// the sort bytes of a stored text (keyed_file_statements.cpp).
void RegisterSortKey(sqlite3* db);

// The file system beside SQLite (keyed_file_open.cpp).
void RemoveDatabaseFiles(const std::string& name);
std::string BuildingName(const std::string& name);
bool SyncPath(const std::string& path, bool directory);
bool SystemFailed();
bool MoveIntoPlace(const std::string& building, const std::string& path);
std::string StoredPath(const char* name);

// clang-format off
constexpr const char* kMaxRecnoSql    = "SELECT max(recno) FROM records";
constexpr const char* kDeleteRowSql   = "DELETE FROM records WHERE recno = ?1";
// A record deleted, by the program or another tool, takes its row of
// sortkeys with it.
constexpr const char* kKeysTriggerSql =
    "CREATE TRIGGER \"records_deleted\" AFTER DELETE ON records BEGIN DELETE FROM sortkeys "
    "WHERE recno = old.recno; END";
constexpr const char* kInsertFreeSql  = "INSERT OR IGNORE INTO free VALUES(?1)";
constexpr const char* kFreeSql        = "SELECT recno FROM free";
constexpr const char* kSetMetaSql     = "UPDATE meta SET v = ?2 WHERE k = ?1";
constexpr const char* kGetMetaSql     = "SELECT v FROM meta WHERE k = ?1";
// clang-format on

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
    sortIndex.assign(def.fields.size(), -1);
    std::vector<bool> inKey(def.fields.size(), false);
    for (const KeyDef& k : def.keys)
      for (int f : k.parts) inKey[static_cast<std::size_t>(f)] = true;
    for (std::size_t f = 0; f < def.fields.size(); ++f) {
      if (!inKey[f]) continue;
      keyFields.push_back(static_cast<int>(f));
      if (def.fields[f].type != FieldType::String) continue;
      sortIndex[f] = static_cast<int>(sortFields.size());
      sortFields.push_back(static_cast<int>(f));
    }
    for (const KeyDef& k : def.keys) {
      keySorts.emplace_back();
      for (int f : k.parts)
        if (def.fields[static_cast<std::size_t>(f)].type == FieldType::String)
          keySorts.back().push_back(f);
    }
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
    kGetKeyed,
    kInsertRow,
    kUpdateRow,
    kInsertKeys,
    kUpdateKeys,
    kGetKeys,
    kMaxRecno,
    kDeleteRow,
    kInsertFree,
    kSetMeta,
    kGetMeta,
    kReadAheadRows,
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
  // The updates of sortkeys that set some of its columns, by the set of
  // them (bit i: keyFields[i]), each prepared the first time a PUT changes
  // just those.
  std::unordered_map<std::uint32_t, sqlite3_stmt*> keyUpdates;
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

  // What ReadAhead kept: the numbers asked for, and for each whether it was
  // found and its record and memo; valid while the connection and its count
  // of changed rows are those it was read under (dropped with the statements
  // and by a rollback).
  struct Ahead {
    std::vector<std::uint32_t> recnos;
    std::vector<bool> found;
    std::vector<char> records, memos;
    sqlite3* db = nullptr;
    sqlite3_int64 changes = -1;
  } ahead;
  void dropAhead() { ahead.recnos.clear(); }
  bool fromAhead(std::uint32_t recno);

  bool isOpen() const { return db.get() != nullptr; }

  // --- Errors ---
  int lastRc = SQLITE_OK;  // of the last failure

  // The fields some key holds, each a column of sortkeys (in field order);
  // the string fields among them, each with a sort column, and for each
  // field its place among those (-1: none).
  std::vector<int> keyFields;
  std::vector<int> sortFields;
  std::vector<int> sortIndex;
  // A file with keys has sortkeys; one without has none.
  bool keyed() const { return !def.keys.empty(); }
  bool hasSort(int field) const { return sortIndex[static_cast<std::size_t>(field)] >= 0; }
  // The string components of each key, whose sort columns a read over the
  // key takes from its index (any other would be read from sortkeys).
  std::vector<std::vector<int>> keySorts;
  const std::vector<int> noSorts;
  const std::vector<int>& sortsOf(int key) const {
    return key < 0 ? noSorts : keySorts[static_cast<std::size_t>(key)];
  }
  // The first column of a row of rowList after the memo: the sort columns.
  int firstSortColumn() const {
    return 1 + static_cast<int>(def.fields.size()) + (def.memoSize ? 1 : 0);
  }

  // --- SQL text ---
  // A field's column of records; of the row "r" of a read.
  std::string col(int field) const { return Quote(def.fields[field].name); }
  std::string rcol(int field) const { return "r." + col(field); }
  // A field's column of sortkeys, the one its keys compare it by: the sort
  // column of a string, a number itself; of the row "k" of a read.
  std::string keyName(int field) const {
    return hasSort(field) ? Quote((std::string(def.fields[field].name) + "_KEY").c_str())
                          : col(field);
  }
  std::string keyCol(int field) const { return "k." + keyName(field); }
  // The record number of a read over a key (k) or in record number order (r).
  static std::string rn(int key) { return key < 0 ? "r.recno" : "k.recno"; }

  const std::vector<int> noParts;  // record number order
  const std::vector<int>& parts(int key) const { return key < 0 ? noParts : def.keys[key].parts; }

  std::string getSql() const { return "SELECT " + fieldList() + " FROM records WHERE recno = ?1"; }
  std::string keyedGetSql() const {
    return "SELECT " + rowList(sortFields) +
           " FROM records r CROSS JOIN sortkeys k ON k.recno = r.recno WHERE r.recno = ?1";
  }
  std::string readAheadSql() const {
    std::string s = "SELECT " + fieldList() + " FROM records WHERE recno IN (";
    for (std::size_t i = 0; i < KeyedFile::kReadAhead; ++i)
      s += (i ? ", ?" : "?") + std::to_string(i + 1);
    return s + ")";
  }

  // The statement of a slot, prepared from sql() the first time.
  template <typename Sql>
  sqlite3_stmt* ready(sqlite3_stmt*& slot, const Sql& sql) {
    if (!slot) slot = prepare(sql());
    return slot;
  }

  KeyStatements& keyStatementsOf(int key) {
    return keyStatements[static_cast<std::size_t>(key + 1)];
  }

  std::string converted;  // UTF-8 of a value being bound

  bool inDamage = false;  // the damage handler is running

  // --- Cursors ---
  static void invalidate(Cursor& c) {
    if (c.stmt) {
      sqlite3_reset(c.stmt);
      sqlite3_clear_bindings(c.stmt);
    }
    c.stmt = nullptr;
    c.valid = c.pending = c.done = false;
  }

  static constexpr std::size_t kLongRead = 4096;  // rows: some hundred pages

  // --- Write transactions ---
  // Each write is a transaction of its own; inside a batch it is a savepoint
  // of the batch's transaction, so a refused write still stores nothing.
  bool batch = false;
  bool keysAtEnd = false;         // the batch dropped the keys; EndBatch builds them
  std::int64_t countAtBatch = 0;  // the record count when the batch began

  bool upgradeDue = false;      // OPEN found a file of kUpgradableVersion
  Connection held;              // an upgraded file open to read: the file on disk, held
  bool marked = false;          // the file carries the program's mark
  bool headerUnmarked = false;  // ... in meta only (a reloaded dump)

  bool foundEmpty = false;     // the last OPEN found a file with nothing in it
  bool damagedAtOpen = false;  // the last OPEN found one of ours it could not read
  bool reading = false;        // open to read: nothing written at OPEN or CLOSE, none committed

  // The file is one of the program's own: its schema was read with the mark,
  // or its header carries it.
  bool ours() const { return marked || headerMarked(); }

  // --- keyed_file.cpp ---
  void clearBuffer(char* buf, char* memoBuf, Fill fill);
  bool ours(const Key& key, const KeyedFile* self);
  bool usable();

  // --- keyed_file_statements.cpp ---
  void fail(int rc);
  bool exec(const char* sql);
  std::string rowList(const std::vector<int>& sorts) const;
  std::string fieldList() const;
  std::string keyList() const;
  std::string keyValues() const;
  std::string fillKeysSql(const char* from = "records") const;
  std::string blankSort(int field) const;
  std::string emptyTest(int field) const;
  std::string present(int key, const char* prefix = "k.") const;
  std::string from(int key) const;
  std::string fromKey(int key) const;
  std::string orderBy(int key, bool desc) const;
  std::string stageWhere(int key, bool forward, int stage, bool inclusive) const;
  std::string stageSql(int key, bool forward, int stage, bool inclusive) const;
  std::string countSql(int key, int stage) const;
  std::string equalWhere(int key) const;
  std::string getKeySql(int key) const;
  std::string duplicateSql(int key) const;
  std::string nthSql(int key) const;
  std::string insertSql() const;
  std::string updateSql() const;
  std::string insertKeysSql() const;
  std::string updateKeysSql() const;
  std::string updateKeysSql(std::uint32_t changed) const;
  std::string getKeysSql() const;
  sqlite3_stmt* prepare(const std::string& sql);
  void dropStatements();
  sqlite3_stmt* fixedStatement(Fixed which);
  sqlite3_stmt* stageStatement(int key, bool forward, int stage, bool inclusive);
  sqlite3_stmt* countStatement(int key, int stage);
  void bindField(sqlite3_stmt* s, int param, int field, const char* buf);
  void bindKey(sqlite3_stmt* s, int param, int field, const char* buf);
  void bindKeys(sqlite3_stmt* s, const char* buf);
  std::uint32_t changedKeys(sqlite3_stmt* s, const char* buf);
  static bool AllHighest(const char* p, int n);
  void bindRecord(sqlite3_stmt* s, const char* buf, const char* memoBuf);
  static void readText(sqlite3_stmt* s, int column, char* dest, int width);
  void readField(sqlite3_stmt* s, int i, char* buf);
  void readFieldAt(sqlite3_stmt* s, int column, int i, char* buf);
  void readRow(sqlite3_stmt* s, char* buf, char* memoBuf);
  void readSortAt(sqlite3_stmt* s, int column, int i, char* buf);
  void readKeyImage(sqlite3_stmt* s, const std::vector<int>& sorts, char* buf);
  int stepOnce(const char* sql);
  bool run(sqlite3_stmt* s);
  bool query64(const std::string& sql, std::int64_t* out, std::int64_t arg = 0,
               bool bindArg = false);
  bool query64(sqlite3_stmt* s, std::int64_t* out, std::int64_t arg = 0, bool bindArg = false);
  bool setMeta(const char* k, std::int64_t v);
  bool getMeta(const char* k, std::int64_t* v);
  bool connect(int flags, const char* path = nullptr);
  void disconnect();
  bool disconnectFalse();

  // --- keyed_file_schema.cpp ---
  std::string tableSql() const;
  std::string keysTableSql() const;
  std::string viewSql() const;
  std::string indexSql(int key) const;
  std::string layout() const;
  bool checkSchema();
  bool surfaceCheck();
  bool deepCheck();
  bool headerMarked() const;

  // --- keyed_file_open.cpp ---
  bool checkWritable();
  bool upgrade();
  bool upgradeToRead();
  bool openExisting(bool check, bool toRead = false);
  bool openAbsent();
  bool createNew();
  bool buildEmpty(const std::string& path);
  bool buildTables();

  // --- keyed_file_read.cpp ---
  bool keyEmpty(int key, const char* buf) const;
  void start(Cursor& c, const Bound& b);
  void releaseCache();
  bool fetch(Cursor& c);
  Cursor& ensure(bool forward);
  void standOn(Cursor& c, std::int64_t recno);
  void standAt(std::int64_t recno);
  bool read(bool forward);
  std::int64_t take(Cursor& c);
  bool readScratch(std::int64_t r);
  void resetPosition();
  void get(int key, std::uint32_t recno);

  // --- keyed_file_write.cpp ---
  bool begin();
  bool commit();
  void rollback();
  bool insert(std::int64_t r, const char* buf, const char* memoBuf);
  void pushFree(std::uint32_t r);
  void popFree();
  void dropFree(std::uint32_t r);
  template <typename Take>
  bool eachNumber(const char* sql, Take take);
  bool loadFree();
  bool findFree();
  bool storeFree();
  bool ensureRecordOne();
  bool recoverFree();
  bool beginOnCurrent();
  bool runOnCurrent(Fixed which, const char* rec = nullptr, const char* mem = nullptr);
  bool updateKeys(const char* rec);

  // --- keyed_file_damage.cpp ---
  bool isDamage() const;
  bool damaged();
  std::vector<std::pair<std::string, std::string>> readNotes(const std::string& path);
  bool eachReadable(const std::string& path, const std::function<bool(sqlite3_stmt*)>& take,
                    std::int64_t* known, std::int64_t* stored);
  void countReadable(std::int64_t* readable, std::int64_t* lost);
  bool salvage();
  bool rebuild();
  bool dropKeys();
  bool makeKeys();
};

}  // namespace skelmar::files
