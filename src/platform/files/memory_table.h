// Memory tables: ordered in-memory lists of fixed-layout entries with one
// entry buffer (page tables, the tag list, saved pointers).
//
// GET outside 1..RECORDS fails with error 30 "ENTRY NOT FOUND"; a PUT or
// DELETE that follows such a failure fails with 31 "ENTRY NOT AVAILABLE".
// Every operation sets the keyed-file service's error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files/keyed_file.h"

namespace skelmar {

constexpr int kEntryNotFound = 30;
constexpr int kEntryNotAvailable = 31;

template <typename Entry>
class MemoryTable {
 public:
  Entry entry{};  // the entry buffer

  void Free() {
    rows_.clear();
    current_ = 0;
    files::SetError(0);
  }
  std::size_t Records() const { return rows_.size(); }

  // GET n (from 1) into the entry buffer.
  void Get(std::size_t n) {
    if (n < 1 || n > rows_.size()) {
      current_ = 0;
      files::SetError(kEntryNotFound);
      return;
    }
    entry = rows_[n - 1];
    current_ = n;
    files::SetError(0);
  }
  // ADD: append the entry buffer.
  void Add() {
    rows_.push_back(entry);
    current_ = rows_.size();
    files::SetError(0);
  }
  // ADD at n: insert the entry buffer as entry n (1..RECORDS+1).
  void Add(std::size_t n) {
    if (n < 1) n = 1;
    if (n > rows_.size() + 1) n = rows_.size() + 1;
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(n - 1), entry);
    current_ = n;
    files::SetError(0);
  }
  // PUT: rewrite the entry last fetched or added.
  void Put() {
    if (current_ == 0) {
      files::SetError(kEntryNotAvailable);
      return;
    }
    rows_[current_ - 1] = entry;
    files::SetError(0);
  }
  // DELETE the entry last fetched or added.
  void Delete() {
    if (current_ == 0) {
      files::SetError(kEntryNotAvailable);
      return;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(current_ - 1));
    current_ = 0;
    files::SetError(0);
  }
  // POINTER: number of the entry last fetched or added, 0 for none.
  std::size_t Pointer() const { return current_; }

  const std::vector<Entry>& rows() const { return rows_; }

 private:
  std::vector<Entry> rows_;
  std::size_t current_ = 0;
};

}  // namespace skelmar
