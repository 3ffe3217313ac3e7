// The frequency list and service codes in the record files, for imports and
// exports: SCANDATA and SERLIST must be open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "exchange/entry.h"
#include "exchange/formats.h"

namespace skelmar::exchange {

// Every stored entry in the Name order: entries without a name (which the
// Name key leaves out) first, in record number order, then the Name key.
// False, with the service's error set, when a read failed.
bool ForEachStoredEntry(const EntryVisitor& visit);

// The highest bank and channel of the stored entries whose channel is below
// `below` (bank 0 when none is), read from the end of the bank key.
bool HighestStoredBank(int below, std::uint8_t* bank, std::uint8_t* channel);

// The service codes the stored entries hold, one spelling of each (the
// service key compares them without regard to case), found by going from
// code to code along the service key.
bool StoredEntryCodes(std::vector<std::string>* codes);

// Every stored service code, by description (codes without one first).
bool StoredServices(std::vector<ServiceCode>* out);

// An import, entry by entry as a file is read: each entry is planned and, when
// it is to be added, stored at once, all in one batch of SCANDATA that Commit
// stores with the service codes (or Abandon, or the destructor, gives up).
//
// An entry whose name (compared as the Name key compares) and frequency equal
// those of a stored entry or of one earlier in the file is a duplicate: passed
// over and reported, or kept when allowDuplicates. Service codes named by the
// entries, and those of the services file, that the list lacks are added:
// described as the services file describes them, else by the entry's
// category, else by the code itself.
//
// Duplicates are found in the list itself: a compact table of hashes of the
// keys stored tells which of this run's entries to read back and compare,
// and the Frequency key finds the entries stored before. So an import takes
// a few bytes of memory a row, whatever the rows hold.
class ImportRun {
 public:
  // listOpen: SCANDATA and SERLIST are open and the entries go into the
  // batch. Otherwise (a dry run where there is no list yet) nothing is
  // stored and duplicates are found in memory.
  ImportRun(const std::vector<ServiceCode>& servicesFile, bool allowDuplicates, bool listOpen);
  ~ImportRun();
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  // Starts the batch (with the list open); false with *why set.
  bool Begin(std::string* why);

  // A check every entry that is no duplicate passes before it is added (and
  // before its service code is taken): false passes the entry over.
  void Admit(std::function<bool(const Entry&)> check) { admit_ = std::move(check); }

  enum class Took { Added, Duplicate, Refused, Failed };
  // Plans one entry and stores it when it is added. Duplicate: *duplicate
  // says why it was passed over. Refused: the Admit check passed it over.
  // Failed: a read or write of the list failed, *why says which and why;
  // store nothing more then.
  Took Take(const Entry& entry, Problem* duplicate, std::string* why);

  // Codes the list lacks, to add: the services file's first, then in the
  // order the entries name them.
  const std::vector<ServiceCode>& services() const { return services_; }
  std::size_t added() const { return added_; }

  // Stores the batch: the entries and the service codes change together (one
  // transaction in each file, and a note of the codes in SCANDATA that the
  // next opening finishes should the run end between the two). False, with
  // *why set, when a write failed, saying what is stored: nothing (or, should
  // even taking the entries out fail, the entries, whose codes are then added
  // at the next opening).
  bool Commit(std::string* why);
  // Gives the batch up: the list is as it was.
  void Abandon();

 private:
  bool storedCode(const FixedString<5>& code);
  bool storedByThisRun(const Entry& e, std::uint32_t tag, int* onLine, std::string* why);
  void remember(std::uint32_t tag, std::uint32_t ordinal);

  bool allowDuplicates_;
  bool listOpen_;
  std::function<bool(const Entry&)> admit_;
  bool batch_ = false;
  bool anyStored_ = false;
  std::size_t added_ = 0;
  std::vector<ServiceCode> services_;
  std::vector<ServiceCode> servicesFile_;
  std::unordered_set<std::string> known_;  // codes the list has or gets, folded
  // The entries stored by this run, in order: record numbers and lines.
  std::vector<std::uint32_t> recnos_;
  std::vector<std::uint32_t> lines_;
  // Their keys: a table of 32-bit hash tags (open addressing from the tag's
  // own low bits; tag 0 empty), each with the entry's place in recnos_.
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t ordinal = 0;
  };
  std::vector<Slot> slots_;
  std::size_t slotsUsed_ = 0;
  int blankLine_ = 0;  // line of a stored entry with no name and no frequency
  // Without the list: every key seen, with its line.
  std::unordered_map<std::string, int> seen_;
};

}  // namespace skelmar::exchange
