// The frequency list and service codes in the record files, for imports and
// exports: SCANDATA and SERLIST must be open.
#pragma once

#include <cstdint>
#include <string>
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

// What an import will store.
struct ImportPlan {
  std::vector<Entry> entries;         // to add, in file order
  std::vector<ServiceCode> services;  // codes the service list lacks, to add
  std::vector<Problem> duplicates;    // entries passed over, each with the reason
};

// Decides what to store. An entry whose name (compared as the Name key
// compares) and frequency equal those of a stored entry or of one earlier in
// the file is a duplicate: passed over and reported, or kept when
// allowDuplicates. Service codes named by the entries, and those of the
// services file, that the list lacks are added: described as the services
// file describes them, else by the entry's category, else by the code itself.
ImportPlan PlanImport(std::vector<Entry> entries, const std::vector<ServiceCode>& servicesFile,
                      bool allowDuplicates);

// Stores the plan: the entries and the service codes change together (one
// transaction in each file, and a note of the codes in SCANDATA that the next
// opening finishes should the run end between the two). False, with *why
// set, when a write failed, saying what is stored: nothing of the plan (or,
// should even taking the entries out fail, the entries, whose codes are then
// added at the next opening).
bool StoreImport(const ImportPlan& plan, std::string* why);

}  // namespace skelmar::exchange
