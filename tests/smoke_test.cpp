#include <gtest/gtest.h>

#include "platform/files/fixed.h"

namespace skelmar {
namespace {

TEST(Decimal, ExtremesRoundTrip) {
  Decimal d;
  for (std::int64_t u : {999999999LL, -999999999LL, 0LL, 1460000LL}) {
    ASSERT_TRUE(d.setUnits(u));
    EXPECT_EQ(d.units(), u);
    EXPECT_EQ(Decimal::parseUnits(d.toString()), u);
  }
  EXPECT_FALSE(d.setUnits(1000000000LL));
  EXPECT_EQ(Decimal::parseUnits("99999.9999"), 999999999LL);
  EXPECT_EQ(Decimal::parseUnits("-99999.9999"), -999999999LL);
  EXPECT_FALSE(Decimal::parseUnits("100000"));
  EXPECT_FALSE(Decimal::parseUnits("1.23456"));
  EXPECT_FALSE(Decimal::parseUnits("12a"));
}

}  // namespace
}  // namespace skelmar
