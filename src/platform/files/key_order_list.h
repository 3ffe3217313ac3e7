// The record numbers of part of a key, in key order, found by number: what a
// filtered browse pages through.
//
// Entries are appended in key order (the order of a read of the key) and keep
// it. An entry can be marked gone (its record was deleted): it keeps its
// place, so a position taken from it still means "here in key order", and it
// no longer counts. IndexOf finds the place of a record number in constant
// time, so positioning on a row of a page costs the same for a million
// entries as for ten.
//
// Memory: 4 bytes an entry for the order and 4 to 10 for the lookup (an
// open-addressing set of 32-bit slots, each the position + 1 of an entry,
// kept at most four fifths full), built at the first lookup after appends;
// a bit an entry for the gone marks once one is marked. Free gives it all
// back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace skelmar {

class KeyOrderList {
 public:
  void Free();
  // Appends a record number (the next in key order, not in the list yet).
  void Append(std::uint32_t recno);

  std::size_t Size() const { return order_.size(); }  // places, the gone ones included
  std::size_t Live() const { return order_.size() - goneCount_; }
  std::uint32_t At(std::size_t i) const { return order_[i]; }  // 0-based
  bool Gone(std::size_t i) const { return !gone_.empty() && gone_[i]; }

  // The place (0-based) of a record number, the gone ones included.
  std::optional<std::size_t> IndexOf(std::uint32_t recno);
  // Marks the record's entry gone; false when the list does not hold it.
  bool MarkGone(std::uint32_t recno);

  // Bytes the list holds on the heap.
  std::size_t MemoryBytes() const;

 private:
  void Build();
  std::size_t Home(std::uint32_t recno) const;

  std::vector<std::uint32_t> order_;
  std::vector<std::uint32_t> slots_;  // position + 1, 0 empty
  std::vector<bool> gone_;
  std::size_t goneCount_ = 0;
  std::size_t indexed_ = 0;  // order_[0, indexed_) is in the set
};

}  // namespace skelmar
