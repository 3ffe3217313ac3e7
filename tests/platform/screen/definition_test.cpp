/*
 * Builds one window definition and checks how its items become numbered fields and what a copy of
 * it holds. Expectations reach an item through field(n), which gives the item and the flat()
 * position of its enclosing repeat block.
 */
#include "platform/screen/definition.h"

#include <gtest/gtest.h>

#include "platform/files/fixed.h"

namespace skelmar::screen {
namespace {

FixedString<20> gUser1, gUser2;
std::int16_t gIndex = 1;

// A definition written the way the program's windows are.
const ScreenDef kSample = Screen(12, 51).At(10, 16).Hue(0x1F).Help("USERDEF").Items({
    Entry(1, 1),
    Text(2, 17, "User Defined Fields"),
    Text(4, 5, "User Field 1........"),
    Entry(4, 25, "@s20", gUser1).Hue(0x71).Selected(0x70).Help("USER1DEF").LeftJustify(),
    Repeat(3).Step(1).Index(gIndex).Items({
        Display(6, 5, "@s20", gUser2),
        Point(6, 4, 1, 22).Selected(0x70),
    }),
    Pause(9, 2, "Press a key"),
    SeeThrough(1, 51, 12, 1),
});

TEST(ScreenDefinition, FieldsAreNumberedInOrderWithRepeatMembersInPlace) {
  // The marker Entry, the Entry with a picture, the Point and the Pause take numbers 1 to 4; Text,
  // Display, Repeat and SeeThrough take none.
  ASSERT_EQ(kSample.fieldCount(), 4);
  EXPECT_EQ(kSample.field(1).item->kind, ItemKind::Entry);
  EXPECT_TRUE(kSample.field(1).item->picture.none());
  EXPECT_EQ(kSample.field(2).item->help, "USER1DEF");
  EXPECT_TRUE(kSample.field(2).item->has(kLeftJustify));
  EXPECT_EQ(kSample.field(3).item->kind, ItemKind::Point);
  EXPECT_GE(kSample.field(3).repeat, 0);
  // For a repeat member, repeat is an index into flat(); outside a block it is -1, as field 4
  // shows.
  EXPECT_EQ(kSample.flat()[kSample.field(3).repeat].item->kind, ItemKind::Repeat);
  EXPECT_EQ(kSample.field(4).item->kind, ItemKind::Pause);
  EXPECT_EQ(kSample.field(4).repeat, -1);
}

TEST(ScreenDefinition, CopiesKeepTheirOwnItems) {
  ScreenDef copy = kSample;
  EXPECT_EQ(copy.fieldCount(), 4);
  // Different addresses show that the copy's field table was rebuilt on its own items.
  EXPECT_NE(copy.field(2).item, kSample.field(2).item);
  EXPECT_EQ(copy.field(2).item->col, 25);
  EXPECT_EQ(copy.posRow->get(), 10);
}

}  // namespace
}  // namespace skelmar::screen
