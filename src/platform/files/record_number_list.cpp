#include "platform/files/record_number_list.h"

#include <algorithm>
#include <bit>

#include "platform/files/keyed_file.h"
#include "platform/files/memory_table.h"

namespace skelmar {

namespace {

constexpr std::size_t kMinSlots = 16;
constexpr std::uint32_t kTomb = 0xFFFFFFFFu;  // a slot whose entry was deleted

// Record numbers are mostly dense, so they are spread over the set by a
// multiplicative hash before they are scaled to its size; a second one gives
// the fingerprint kept in the slot.
std::uint32_t Spread(std::uint32_t recno) { return recno * 0x9E3779B1u; }
std::uint32_t Mix(std::uint32_t recno) { return recno * 0x85EBCA77u; }

}  // namespace

void RecordNumberList::Free() {
  std::vector<std::uint32_t>().swap(order_);
  std::vector<std::uint32_t>().swap(slots_);
  live_ = 0;
  tombs_ = 0;
  indexed_ = 0;
  current_ = kNone;
  files::SetError(0);
}

void RecordNumberList::Get(std::size_t n) {
  if (n < 1 || n > live_) {
    current_ = kNone;
    files::SetError(kEntryNotFound);
    return;
  }
  if (order_.size() != live_) Squeeze();
  current_ = n - 1;
  entry = order_[current_];
  files::SetError(0);
}

void RecordNumberList::Append() {
  if (order_.size() == order_.capacity())
    order_.reserve(std::max<std::size_t>(kMinSlots, order_.capacity() + order_.capacity() / 2));
  order_.push_back(entry);
  ++live_;
  current_ = order_.size() - 1;
}

void RecordNumberList::AddNew() {
  files::SetError(0);
  if (entry == 0) return;
  Append();
}

void RecordNumberList::Add() {
  files::SetError(0);
  if (entry == 0) return;
  CatchUp();
  if (const std::size_t slot = Slot(entry); slot != kNone) {
    current_ = (slots_[slot] & PositionMask()) - 1;
    return;
  }
  Append();
  if ((live_ + tombs_) * 5 > slots_.size() * 4 || order_.size() >= PositionMask())
    Rehash(std::max(kMinSlots, live_ * 2));
  else
    Insert(static_cast<std::uint32_t>(order_.size() - 1));
  indexed_ = order_.size();
}

void RecordNumberList::Delete() {
  if (current_ == kNone) {
    files::SetError(kEntryNotAvailable);
    return;
  }
  CatchUp();
  slots_[Slot(order_[current_])] = kTomb;
  ++tombs_;
  order_[current_] = 0;
  --live_;
  current_ = kNone;
  TrimEnd();
  if ((order_.size() - live_) * 4 > live_) {
    Squeeze();  // holes: at most a quarter
  } else if (slots_.size() > kMinSlots * 4 && live_ * 8 < slots_.size()) {
    Rehash(std::max(kMinSlots, live_ * 2));
  }
  files::SetError(0);
}

std::size_t RecordNumberList::Pointer() const {
  if (current_ == kNone) return 0;
  if (order_.size() == live_) return current_ + 1;
  return static_cast<std::size_t>(
      std::count_if(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(current_) + 1,
                    [](std::uint32_t r) { return r != 0; }));
}

bool RecordNumberList::Find(std::uint32_t recno) {
  CatchUp();
  const std::size_t slot = Slot(recno);
  if (slot == kNone) {
    // As a search to the end: the last entry is current.
    current_ = order_.empty() ? kNone : order_.size() - 1;
    if (current_ != kNone) entry = order_[current_];
    return false;
  }
  current_ = (slots_[slot] & PositionMask()) - 1;
  entry = recno;
  return true;
}

bool RecordNumberList::Holds(std::uint32_t recno) {
  CatchUp();
  return Slot(recno) != kNone;
}

std::vector<std::uint32_t> RecordNumberList::InOrder() const {
  std::vector<std::uint32_t> v;
  v.reserve(live_);
  for (std::uint32_t r : order_)
    if (r != 0) v.push_back(r);
  return v;
}

std::size_t RecordNumberList::MemoryBytes() const {
  return (order_.capacity() + slots_.capacity()) * sizeof(std::uint32_t);
}

// ------------------------------------------------------------ the set ---
// A slot holds the entry's position + 1 in its low positionBits_ bits (0: an
// empty slot) and a fingerprint of its record number above them, so a search
// passes over other numbers' slots without reading the order (kTomb: deleted).

std::uint32_t RecordNumberList::PositionMask() const {
  return positionBits_ >= 32 ? kTomb : (std::uint32_t{1} << positionBits_) - 1;
}

// The fingerprint in place, above the position bits.
std::uint32_t RecordNumberList::Fingerprint(std::uint32_t recno) const {
  return Mix(recno) & ~PositionMask();
}

std::size_t RecordNumberList::Home(std::uint32_t recno) const {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(Spread(recno)) * slots_.size()) >>
                                  32);
}

std::size_t RecordNumberList::Slot(std::uint32_t recno) const {
  if (slots_.empty() || recno == 0) return kNone;
  const std::uint32_t mask = PositionMask();
  const std::uint32_t print = Fingerprint(recno);
  std::size_t i = Home(recno);
  for (;;) {
    const std::uint32_t s = slots_[i];
    if (s == 0) return kNone;
    if (s != kTomb && (s & ~mask) == print && order_[(s & mask) - 1] == recno) return i;
    if (++i == slots_.size()) i = 0;
  }
}

void RecordNumberList::Insert(std::uint32_t position) {
  const std::uint32_t recno = order_[position];
  std::size_t i = Home(recno);
  while (slots_[i] != 0 && slots_[i] != kTomb)
    if (++i == slots_.size()) i = 0;
  if (slots_[i] == kTomb) --tombs_;
  slots_[i] = Fingerprint(recno) | (position + 1);
}

void RecordNumberList::Rehash(std::size_t slots) {
  // Room in a slot for every position the order can reach before it grows
  // (and one value spare for kTomb).
  positionBits_ = std::max(16, static_cast<int>(std::bit_width(order_.capacity() + 2)));
  std::vector<std::uint32_t>(slots, 0).swap(slots_);
  tombs_ = 0;
  for (std::size_t p = 0; p < order_.size(); ++p)
    if (order_[p] != 0) Insert(static_cast<std::uint32_t>(p));
  indexed_ = order_.size();
}

void RecordNumberList::CatchUp() {
  if (indexed_ == order_.size()) return;
  if ((live_ + tombs_) * 5 > slots_.size() * 4 || order_.capacity() + 2 > PositionMask())
    return Rehash(std::max(kMinSlots, live_ * 2));
  for (std::size_t p = indexed_; p < order_.size(); ++p)
    if (order_[p] != 0) Insert(static_cast<std::uint32_t>(p));
  indexed_ = order_.size();
}

void RecordNumberList::Squeeze() {
  std::size_t to = 0;
  std::size_t current = kNone;
  for (std::size_t from = 0; from < order_.size(); ++from) {
    if (order_[from] == 0) continue;
    if (from == current_) current = to;
    order_[to++] = order_[from];
  }
  order_.resize(to);
  if (order_.capacity() > to + to / 4 + kMinSlots) std::vector<std::uint32_t>(order_).swap(order_);
  current_ = current;
  Rehash(std::max(kMinSlots, to * 8 / 5));
}

void RecordNumberList::TrimEnd() {
  while (!order_.empty() && order_.back() == 0) order_.pop_back();
  indexed_ = std::min(indexed_, order_.size());
}

}  // namespace skelmar
