// A memory table of record numbers that is also found by number: the tag
// list of the frequency browses.
//
// Entries keep the order in which they were added, each number at most once
// (adding a number the list holds changes nothing). Besides the memory-table
// operations (GET n, ADD, DELETE of the current entry, FREE, POINTER, with
// the same errors 30 and 31) it answers "which entry holds record r" (Find)
// in constant time, however long the list is.
//
// Cost and memory. The entries are a vector of 32-bit numbers in their order
// and an open-addressing hash set of 32-bit slots beside it (linear probing,
// kept between half and four fifths full; a slot holds the entry's position
// and a fingerprint of its number), so an entry costs 10 to 16 bytes. Find,
// ADD and DELETE take constant time on average, touching one or two cache
// lines of the set and one entry of the order; a DELETE leaves a hole in the
// order, and the holes are squeezed out in one pass once they are more than a
// quarter of the entries, or before GET n reads by number
// (walking the list from its first entry, as Change and Delete do, then costs
// one pass in all). FREE gives the memory back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace skelmar {

class RecordNumberList {
 public:
  std::uint32_t entry = 0;  // the entry buffer

  // FREE: empties the list and releases its memory.
  void Free();
  std::size_t Records() const { return live_; }

  // GET n (from 1) into the entry buffer; 30 outside 1..RECORDS.
  void Get(std::size_t n);
  // ADD: appends the entry buffer, which becomes the current entry. A number
  // the list holds already stays where it is and becomes current; 0 (no
  // record) is never entered.
  void Add();
  // ADD of a number the list does not hold (tag all, which reads each record
  // once): appended without looking for it, and the lookup of the numbers
  // added so is built in one go when the list is next searched or changed.
  void AddNew();
  // DELETE the current entry (the one last fetched, added or found); 31 when
  // there is none.
  void Delete();
  // POINTER: the number (from 1) of the current entry, 0 for none.
  std::size_t Pointer() const;

  // Whether the list holds record `recno`. Its entry becomes the current one
  // and is fetched into the buffer; when there is none, the last entry is
  // current (as after a search from the first entry to the end). Sets no
  // error.
  bool Find(std::uint32_t recno);
  bool Holds(std::uint32_t recno);

  // The record numbers in the order of the list.
  std::vector<std::uint32_t> InOrder() const;
  // Bytes the list holds on the heap.
  std::size_t MemoryBytes() const;

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void Append();  // the entry buffer onto the order, as the current entry
  // The slot of the set holding recno's position, kNone when absent.
  std::size_t Slot(std::uint32_t recno) const;
  std::size_t Home(std::uint32_t recno) const;
  std::uint32_t PositionMask() const;
  std::uint32_t Fingerprint(std::uint32_t recno) const;
  void Insert(std::uint32_t position);  // position (from 0) into order_
  void Rehash(std::size_t slots);
  void CatchUp();  // puts the entries of AddNew into the set
  void Squeeze();  // takes the holes out of order_
  void TrimEnd();  // drops holes at the end of order_

  std::vector<std::uint32_t> order_;  // record numbers; 0 is a deleted entry
  std::vector<std::uint32_t> slots_;  // fingerprint and position + 1 (see the .cpp)
  std::size_t live_ = 0;              // entries that are not holes
  std::size_t tombs_ = 0;             // slots of deleted entries
  std::size_t indexed_ = 0;           // order_[0, indexed_) is in the set
  std::size_t current_ = kNone;       // position in order_ of the current entry
  int positionBits_ = 16;             // low bits of a slot that hold the position
};

}  // namespace skelmar
