#include "platform/files/record_number_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/files/keyed_file.h"

namespace skelmar {
namespace {

// The list against a plain vector doing the same: adds (checked and
// unchecked), finds, deletes of
// the current entry and reads by number in a random mix, with record numbers
// from a small range so that runs of the hash set collide and wrap, and
// deletes early in the list leave holes to be squeezed out.
TEST(RecordNumberList, KeepsOrderCurrentEntryAndAnswersAsAPlainListWould) {
  std::mt19937 rng(7);
  RecordNumberList list;
  std::vector<std::uint32_t> model;
  std::size_t current = 0;  // model: entry number, 0 none
  auto pick = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(1, n)(rng);
  };
  for (int step = 0; step < 200000; ++step) {
    const std::uint32_t op = pick(100);
    if (op <= 45) {  // add
      const std::uint32_t r = pick(3000);
      auto it = std::find(model.begin(), model.end(), r);
      list.entry = r;
      if (it == model.end() && pick(2) == 1)
        list.AddNew();  // known not to be held: indexed later, in one go
      else
        list.Add();
      if (it == model.end()) {
        model.push_back(r);
        current = model.size();
      } else {
        current = static_cast<std::size_t>(it - model.begin()) + 1;
      }
    } else if (op <= 75) {  // find, then delete what was found
      const std::uint32_t r = pick(3000);
      auto it = std::find(model.begin(), model.end(), r);
      const bool held = it != model.end();
      ASSERT_EQ(list.Find(r), held) << "step " << step;
      current = held ? static_cast<std::size_t>(it - model.begin()) + 1 : model.size();
      if (current) {
        ASSERT_EQ(list.entry, model[current - 1]);
      }
      if (held && pick(2) == 1) {
        list.Delete();
        ASSERT_EQ(files::ErrorCode(), 0);
        model.erase(it);
        current = 0;
      }
    } else if (op <= 99) {  // read by number
      const std::size_t n = pick(static_cast<std::uint32_t>(model.size()) + 2) - 1;
      list.Get(n);
      if (n >= 1 && n <= model.size()) {
        ASSERT_EQ(files::ErrorCode(), 0);
        ASSERT_EQ(list.entry, model[n - 1]);
        current = n;
      } else {
        ASSERT_EQ(files::ErrorCode(), 30);
        current = 0;
      }
    } else {
      list.Free();
      model.clear();
      current = 0;
    }
    ASSERT_EQ(list.Records(), model.size()) << "step " << step;
    ASSERT_EQ(list.Pointer(), current) << "step " << step;
  }
  EXPECT_EQ(list.InOrder(), model);
  for (std::uint32_t r = 1; r <= 3000; ++r)
    ASSERT_EQ(list.Holds(r), std::find(model.begin(), model.end(), r) != model.end()) << r;
}

TEST(RecordNumberList, DeleteWithoutACurrentEntryAndRecordZeroChangeNothing) {
  RecordNumberList list;
  list.Delete();
  EXPECT_EQ(files::ErrorCode(), 31);
  list.entry = 0;
  list.Add();
  EXPECT_EQ(list.Records(), 0u);
  list.entry = 9;
  list.Add();
  list.Get(1);
  list.Delete();
  list.Delete();  // the entry went with the first
  EXPECT_EQ(files::ErrorCode(), 31);
  EXPECT_FALSE(list.Find(9));
  EXPECT_EQ(list.Pointer(), 0u);
}

// A million tags take at most 16 bytes each, also after deletes all over the
// list, and FREE gives the memory back.
TEST(RecordNumberList, AMillionEntriesTakeAtMost16BytesEachAndFreeGivesThemBack) {
  constexpr std::uint32_t kTags = 1000000;
  RecordNumberList list;
  for (std::uint32_t r = 1; r <= kTags; ++r) {
    list.entry = r * 3;
    list.Add();
  }
  EXPECT_LE(list.MemoryBytes(), 16u * kTags);
  for (std::uint32_t r = 1; r <= kTags; r += 3) {  // a third, early ones first
    ASSERT_TRUE(list.Find(r * 3));
    list.Delete();
  }
  EXPECT_LE(list.MemoryBytes(), 16u * list.Records());
  list.Get(1);
  EXPECT_EQ(list.entry, 6u);
  list.Free();
  EXPECT_EQ(list.MemoryBytes(), 0u);
  EXPECT_EQ(list.Records(), 0u);
}

}  // namespace
}  // namespace skelmar
