// The filter's list of record numbers in key order: found by number in any
// size, gone entries keeping their place, and its memory per entry.
#include "platform/files/key_order_list.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace skelmar {
namespace {

// Sizes around the lookup's growth steps, record numbers spread as a key
// order spreads them.
TEST(KeyOrderList, FindsEveryNumberAndKeepsWithin16BytesAnEntry) {
  for (std::size_t n : {1000u, 104857u, 104858u, 131072u, 300000u}) {
    KeyOrderList list;
    for (std::size_t i = 0; i < n; ++i)
      list.Append(static_cast<std::uint32_t>((i * 7919) % 1000003 + 1));
    for (std::size_t i = 0; i < n; i += 997) {
      ASSERT_EQ(list.IndexOf(list.At(i)), i) << n;
    }
    EXPECT_FALSE(list.IndexOf(1000004).has_value()) << n;
    EXPECT_LE(static_cast<double>(list.MemoryBytes()) / static_cast<double>(n), 16.0) << n;
    list.Free();
    EXPECT_EQ(list.MemoryBytes(), 0u);
  }
}

TEST(KeyOrderList, AGoneEntryKeepsItsPlaceAndNoLongerCounts) {
  KeyOrderList list;
  for (std::uint32_t r : {40u, 10u, 30u, 20u}) list.Append(r);
  EXPECT_TRUE(list.MarkGone(30));
  EXPECT_TRUE(list.MarkGone(30));  // once only
  EXPECT_FALSE(list.MarkGone(99));
  EXPECT_EQ(list.Live(), 3u);
  EXPECT_EQ(list.Size(), 4u);
  EXPECT_EQ(list.IndexOf(30), 2u);
  EXPECT_TRUE(list.Gone(2));
  EXPECT_FALSE(list.Gone(3));
}

}  // namespace
}  // namespace skelmar
