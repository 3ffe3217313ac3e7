#include "platform/files/key_order_list.h"

namespace skelmar {

void KeyOrderList::Free() {
  std::vector<std::uint32_t>().swap(order_);
  std::vector<std::uint32_t>().swap(slots_);
  std::vector<bool>().swap(gone_);
  goneCount_ = 0;
  indexed_ = 0;
}

void KeyOrderList::Append(std::uint32_t recno) {
  order_.push_back(recno);
  if (!gone_.empty()) gone_.push_back(false);
}

std::size_t KeyOrderList::Home(std::uint32_t recno) const {
  // Fibonacci hashing: consecutive numbers spread over the set.
  const std::uint64_t h = static_cast<std::uint64_t>(recno) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & (slots_.size() - 1);
}

void KeyOrderList::Build() {
  std::size_t want = 16;
  while (want * 4 < order_.size() * 5) want *= 2;
  if (want != slots_.size()) {
    order_.shrink_to_fit();  // appending may have left it up to twice its size
    std::vector<std::uint32_t>().swap(slots_);
    slots_.assign(want, 0);
    indexed_ = 0;
  }
  const std::size_t mask = slots_.size() - 1;
  for (; indexed_ < order_.size(); ++indexed_) {
    std::size_t s = Home(order_[indexed_]);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(indexed_ + 1);
  }
}

std::optional<std::size_t> KeyOrderList::IndexOf(std::uint32_t recno) {
  if (order_.empty()) return std::nullopt;
  if (indexed_ != order_.size()) Build();
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = Home(recno); slots_[s] != 0; s = (s + 1) & mask) {
    const std::size_t i = slots_[s] - 1;
    if (order_[i] == recno) return i;
  }
  return std::nullopt;
}

bool KeyOrderList::MarkGone(std::uint32_t recno) {
  const std::optional<std::size_t> i = IndexOf(recno);
  if (!i) return false;
  if (gone_.empty()) gone_.assign(order_.size(), false);
  if (!gone_[*i]) {
    gone_[*i] = true;
    ++goneCount_;
  }
  return true;
}

std::size_t KeyOrderList::MemoryBytes() const {
  return order_.capacity() * sizeof(std::uint32_t) + slots_.capacity() * sizeof(std::uint32_t) +
         gone_.capacity() / 8;
}

}  // namespace skelmar
