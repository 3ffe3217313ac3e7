#include "platform/files/record_number_list.h"

#include <algorithm>

#include "platform/files/keyed_file.h"
#include "platform/files/memory_table.h"

namespace skelmar {

namespace {

constexpr std::size_t kMinSlots = 16;

// Record numbers are mostly dense, so they are spread over the set by a
// multiplicative hash before they are scaled to its size.
std::uint32_t Spread(std::uint32_t recno) { return recno * 0x9E3779B1u; }

}  // namespace

void RecordNumberList::Free() {
  std::vector<std::uint32_t>().swap(order_);
  std::vector<std::uint32_t>().swap(slots_);
  live_ = 0;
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

void RecordNumberList::AddNew() {
  files::SetError(0);
  if (entry == 0) return;
  if (order_.size() == order_.capacity())
    order_.reserve(std::max<std::size_t>(kMinSlots, order_.capacity() + order_.capacity() / 2));
  order_.push_back(entry);
  ++live_;
  current_ = order_.size() - 1;
}

void RecordNumberList::Add() {
  files::SetError(0);
  if (entry == 0) return;
  CatchUp();
  if (const std::size_t slot = Slot(entry); slot != kNone) {
    current_ = slots_[slot] - 1;
    return;
  }
  if ((live_ + 1) * 5 > slots_.size() * 4) Rehash(std::max(kMinSlots, (live_ + 1) * 2));
  if (order_.size() == order_.capacity())
    order_.reserve(std::max<std::size_t>(kMinSlots, order_.capacity() + order_.capacity() / 2));
  order_.push_back(entry);
  Insert(static_cast<std::uint32_t>(order_.size() - 1));
  indexed_ = order_.size();
  ++live_;
  current_ = order_.size() - 1;
}

void RecordNumberList::Delete() {
  if (current_ == kNone) {
    files::SetError(kEntryNotAvailable);
    return;
  }
  CatchUp();
  EraseSlot(Slot(order_[current_]));
  order_[current_] = 0;
  --live_;
  current_ = kNone;
  TrimEnd();
  if ((order_.size() - live_) * 4 > live_) Squeeze();  // holes: at most a quarter
  if (slots_.size() > kMinSlots * 4 && live_ * 8 < slots_.size())
    Rehash(std::max(kMinSlots, live_ * 2));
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
  const std::size_t slot = recno == 0 ? kNone : Slot(recno);
  if (slot == kNone) {
    // As a search to the end: the last entry is current.
    current_ = order_.empty() ? kNone : order_.size() - 1;
    if (current_ != kNone) entry = order_[current_];
    return false;
  }
  current_ = slots_[slot] - 1;
  entry = recno;
  return true;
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

std::size_t RecordNumberList::Home(std::uint32_t recno) const {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(Spread(recno)) * slots_.size()) >>
                                  32);
}

std::size_t RecordNumberList::Slot(std::uint32_t recno) const {
  if (slots_.empty() || recno == 0) return kNone;
  std::size_t i = Home(recno);
  for (;;) {
    const std::uint32_t s = slots_[i];
    if (s == 0) return kNone;
    if (order_[s - 1] == recno) return i;
    if (++i == slots_.size()) i = 0;
  }
}

void RecordNumberList::Insert(std::uint32_t position) {
  std::size_t i = Home(order_[position]);
  while (slots_[i] != 0)
    if (++i == slots_.size()) i = 0;
  slots_[i] = position + 1;
}

// Removes a slot and moves later slots of the same run back into the gap, so
// that every entry stays reachable from its home slot.
void RecordNumberList::EraseSlot(std::size_t slot) {
  const std::size_t n = slots_.size();
  std::size_t gap = slot;
  std::size_t j = slot;
  for (;;) {
    slots_[gap] = 0;
    for (;;) {
      if (++j == n) j = 0;
      if (slots_[j] == 0) return;
      const std::size_t home = Home(order_[slots_[j] - 1]);
      // The entry at j may stay when its home lies cyclically in (gap, j].
      const bool stays = gap <= j ? (gap < home && home <= j) : (gap < home || home <= j);
      if (!stays) break;
    }
    slots_[gap] = slots_[j];
    gap = j;
  }
}

void RecordNumberList::Rehash(std::size_t slots) {
  std::vector<std::uint32_t>(slots, 0).swap(slots_);
  for (std::size_t p = 0; p < order_.size(); ++p)
    if (order_[p] != 0) Insert(static_cast<std::uint32_t>(p));
  indexed_ = order_.size();
}

void RecordNumberList::CatchUp() {
  if (indexed_ == order_.size()) return;
  if (live_ * 5 > slots_.size() * 4) return Rehash(std::max(kMinSlots, live_ * 2));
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
