// The keyed-file service: record files with several keys, on SQLite.
//
// A record file is one SQLite database in the current directory under the
// file's disk name. The record number is the rowid. Each file is bound to one
// record buffer (and, for files with a memo, one memo buffer); reads fill the
// buffer, ADD and PUT store it.
//
// Key rules, for every key:
//  1. ascending by component, then by record number for equal values;
//  2. strings compare over their full width, trailing blanks included, byte
//     by byte in code page 437 with a-z taken as A-Z and every other byte as
//     it is (the files keep these bytes in sort columns beside the
//     records, which any SQLite tool orders by);
//  3. BYTE components unsigned, DECIMAL components signed;
//  4. a record whose key components are all empty (blank / zero) is absent
//     from that key;
//  5. a unique key refuses an ADD or PUT that would duplicate it (error 40,
//     nothing stored).
//
// Every operation sets the service's error code (ErrorCode(), Error()).
// Callers test 2, 40 and 46 by number and otherwise only whether it is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skelmar::files {

enum class FieldType : std::uint8_t { String, Byte, Decimal };

struct FieldDef {
  const char* name;  // as in the layout, without prefix: "NAME"
  FieldType type;
  std::uint16_t offset;
  std::uint16_t width;
};

struct KeyDef {
  const char* name;        // "BY_NAME"
  std::vector<int> parts;  // indices into FileDef::fields, in key order
  bool unique = false;
};

struct FileDef {
  const char* label;         // "SCANDATA": the name shown to the user
  const char* diskName;      // "SCANDATA.DAT"
  const char* prefix;        // "SCA"
  std::uint16_t recordSize;  // bytes of the record buffer
  std::vector<FieldDef> fields;
  std::vector<KeyDef> keys;
  std::uint16_t memoSize = 0;  // 0: no memo
  // The settings file: it always holds record 1, so a blank record 1 is added
  // when the file is created, rebuilt or found empty.
  bool keepsRecordOne = false;
  // A view of the records for other tools: readable column names in lower
  // case, DECIMAL fields as text with four decimals, the memo as "remarks".
  const char* viewName = nullptr;
};

class KeyedFile;

// A key of a file: what SET, GET(key), POINTER(key) and DUPLICATE take.
class Key {
 public:
  constexpr Key(KeyedFile* file, int index) : file_(file), index_(index) {}
  KeyedFile& file() const { return *file_; }
  int index() const { return index_; }

 private:
  KeyedFile* file_;
  int index_;
};

// CLEAR of a record buffer.
enum class Fill { Blank, Lowest, Highest };

class KeyedFile {
 public:
  // record: the file's record buffer of def.recordSize bytes; memo: its memo
  // buffer of def.memoSize bytes, or nullptr.
  KeyedFile(const FileDef& def, void* record, void* memo);
  ~KeyedFile();
  KeyedFile(const KeyedFile&) = delete;
  KeyedFile& operator=(const KeyedFile&) = delete;

  const FileDef& def() const { return def_; }
  void* record() const { return record_; }
  void* memo() const { return memo_; }

  // --- Opening (at start-up) ---
  // 2 missing, 5 no permission / not writable / held by another run, 36 not
  // a data file, 27 layout differs, 46 keys must be rebuilt (the file is then
  // open for BUILD only). The mapping of system failures: error_map.cpp.
  void Open();
  void Create();  // empty file with its keys, left open
  // OPEN for a run that leaves the file as it found it (a command that only
  // reads, a dry run): nothing is written at OPEN or CLOSE -- no in-use mark,
  // no journal change, no blank record 1, what a killed run left in the
  // write-ahead log left there -- and nothing is committed: a write outside a
  // batch fails with 5, and a batch is always given up (EndBatch gives it up
  // and sets 5). The first read takes the file for the run, so a second run
  // is kept out as by OPEN. Errors as OPEN's; BUILD after 46 opens the file
  // by OPEN.
  void OpenToRead();
  // After OPEN or OpenToRead gave 2: the file read as the empty one CREATE
  // makes, held in memory and open as by OpenToRead; nothing is made on disk.
  void OpenAbsent();
  // Rebuild every key from the records. A file whose pages cannot all be
  // read is copied instead, every record that can still be read with its
  // number, into a new file that replaces it; when some could not be read
  // the file is open and the error is 36, its detail saying how many were
  // kept.
  void Build();
  // After an OPEN that failed with 36: true when the file is one of the
  // program's own whose pages cannot all be read (cut short, a page
  // overwritten, the disk failing), so that BUILD keeps every record that can
  // still be read; false for a file of another kind, which BUILD leaves as
  // it is.
  bool Damaged() const;
  // For a file that OPEN found damaged: how many records can still be read
  // (it reads them) and how many more it is known to have held.
  struct Readable {
    std::uint32_t records = 0;
    std::uint32_t lost = 0;
  };
  Readable CountReadable();
  // After an OPEN that failed with 2: true when a file was in place with
  // nothing in it (0 bytes, or one whose making never finished), which
  // CREATE replaces; false when there was no file.
  bool FoundEmpty() const;
  void Close();  // harmless when not open
  bool IsOpen() const;

  // --- Positioning ---
  void Set(const Key& key);                   // SET(key): before the first
  void Set(const Key& key, const Key& same);  // SET(key, key): at the buffer's value
  void Set(const Key& key, const Key& same, std::uint32_t recno);  // SET(key, key, n)
  void Set(const Key& key, std::uint32_t position);                // SET(key, n): nth in key order
  void Set();  // SET(file): record number order, before the first record

  // --- Sequential reads in the order of the last SET ---
  void Next();
  void Previous();
  bool Eof();  // 1 once NEXT has read the last record, or nothing is left
  bool Bof();  // the same for PREVIOUS and the first record
  void Skip(int n);

  // --- Direct reads ---
  void Get(std::uint32_t recno);  // 35 when there is none; Get(0): no current record
  void Get(const Key& key);       // first record whose key equals the buffer's value

  // Read-ahead by number: the records numbered in `recnos` (up to
  // kReadAhead) are read in one statement and kept, so that a Get of one of
  // them that follows while the file is not written fills the buffers, the
  // current record and the error code exactly as it would, without a read of
  // its own. A hint: the error code, the buffers and the position stay as
  // they were; each call replaces what the last one kept.
  static constexpr std::size_t kReadAhead = 16;
  void ReadAhead(const std::uint32_t* recnos, std::size_t n);

  std::uint32_t Pointer() const;          // record last read or written, 0 none
  std::uint32_t Pointer(const Key& key);  // position (from 1) of the current record in key order
  std::uint32_t Records();                // records in the file

  // --- Writes: each is durable (committed) when it returns ---
  void Add();     // store the buffer (and memo) as a new record; reuses deleted numbers
  void Put();     // rewrite the current record; 33 when there is none
  void Delete();  // delete the current record
  // 1 when another record than the current one already has the buffer's value
  // of the key (a change that keeps its code passes; an add starts with no
  // current record, e.g. after Get(0)). Nothing is written.
  bool Duplicate(const Key& key);

  // Every record a key holds (key rule 4), in key order, read from the key's
  // index alone: `each` gets the record number and, with askFirstEmpty,
  // whether the record's first key component is empty (blank or 0; without
  // it always false), and returns false to stop. The buffer, the current
  // record and the position of NEXT and PREVIOUS stay as they were.
  void RecordNumbers(const Key& key, bool askFirstEmpty,
                     const std::function<bool(std::uint32_t recno, bool firstEmpty)>& each);

  // The same walk with the values of the key's components: `each` gets the
  // record number and a buffer of the file's record layout holding the key's
  // fields as the key compares them (numbers as the record has them, strings
  // with a-z taken as A-Z; the other fields blank and zero), and returns
  // false to stop. Read from the key's index alone; the buffer, the
  // current record and the position of NEXT and PREVIOUS stay as they were.
  void KeyValues(const Key& key,
                 const std::function<bool(std::uint32_t recno, const void* record)>& each);

  // Every record a key holds, in key order, each read into `record` and
  // `memo` (buffers of the file's layout, not the file's own): `each` gets its
  // record number and returns false to stop. `fields` names the fields to
  // read (indices into def().fields, -1 the memo; the others are left as
  // they are), empty: every field and the memo. The memo is read only when
  // `memo` is not nullptr. The file's buffer, current record and position
  // stay as they were.
  void ReadAll(const Key& key, const std::vector<int>& fields, void* record, void* memo,
               const std::function<bool(std::uint32_t recno)>& each);
  // The same over the records where one of `fields` (indices, -1 the memo)
  // holds `text` (ASCII only), ASCII letters compared without regard to
  // case: a narrowing made by SQLite, for a caller that still checks each
  // record it gets.
  struct Contains {
    std::vector<int> fields;
    std::string text;
  };
  void ReadAll(const Key& key, const std::vector<int>& fields, const Contains& narrow,
               void* record, void* memo, const std::function<bool(std::uint32_t recno)>& each);

  // How many records a key holds (key rule 4); with skipFirstEmpty, only
  // those whose first key component is not empty. 0 on a failure (the error
  // set).
  std::uint32_t KeyRecords(const Key& key, bool skipFirstEmpty = false);

  // Whether record a comes before record b in the order of the key (ties by
  // record number, as the key orders them). False when either is missing.
  bool Precedes(const Key& key, std::uint32_t a, std::uint32_t b);

  // A batch of writes (an import, a bulk load): the writes between the two
  // calls are committed together by EndBatch (or CLOSE), not one by one.
  // keysAtEnd (a load into an empty file): the keys are built by EndBatch
  // from the records, inside the same transaction, rather than kept up to
  // date write by write; far less work and memory for many records, but no
  // read by key may be made until the batch ends (a read by record number
  // may).
  void BeginBatch(bool keysAtEnd = false);
  void EndBatch();
  // Ends the batch storing none of its writes: the file is as it was at
  // BeginBatch.
  void AbandonBatch();

  // A note kept in the file beside its records, under a name (a row of its
  // table meta, k "note NAME"), written as a record is: inside the batch when
  // one is open, else committed when it returns. An empty text removes it;
  // Note() is empty when there is none.
  void SetNote(const std::string& name, const std::string& text);
  std::string Note(const std::string& name);

  void Cache(const Key& key, double share);  // performance hint; may do nothing
  void ReleaseCache(const Key& key);

  // CLEAR of the record buffer (and memo): blanks and zeros, lowest or highest values.
  void Clear(Fill fill = Fill::Blank);

  // --- Checks of the service itself (tests) ---
  // Every statement the service can prepare for this file, each with its
  // query plan (the detail lines of EXPLAIN QUERY PLAN, one per line). The
  // file must be open.
  struct Plan {
    std::string sql;
    std::string plan;
  };
  std::vector<Plan> QueryPlans();

  struct Impl;

 private:
  const FileDef& def_;
  void* record_;
  void* memo_;
  std::unique_ptr<Impl> impl_;
};

// --- The service's error code ---
int ErrorCode();
std::string Error();              // text of ErrorCode(): "" for 0
const char* ErrorText(int code);  // fixed text; "UNKNOWN ERROR" from 74 on
std::string ErrorDetail();        // what the system said, for a message ("disk is full")
void SetError(int code, std::string detail = {});  // used by memory tables and the service

// With lazy opening (the "DEBUG" marker), a file that is not open is opened
// by the service at its first use, without the create and rebuild steps.
void SetLazyOpen(bool on);

// The service's fatal error: an operation on a file that is not open (a file
// the user chose to go on without at start-up) sets 37 and then calls the
// handler, which ends the program (it does not return). Without a handler the
// operation just fails with 37. nullptr removes it.
using FatalErrorHandler = void (*)(const FileDef& file);
void SetFatalErrorHandler(FatalErrorHandler handler);

// Damage: a read that fails other than at the end of the key (a damaged
// page, the disk failing to read) never passes for the end. The service hands
// it to the handler, which tells the user and may BUILD the file; when the
// handler returns true and the file is open and usable again, the read is
// made again from where it stood. Otherwise (or without a handler) the read
// fails with its error, and EOF / BOF report 1 with that error set.
using DamageHandler = bool (*)(KeyedFile& file);
void SetDamageHandler(DamageHandler handler);

}  // namespace skelmar::files
