#include "platform/screen/picture.h"

#include <gtest/gtest.h>

#include "platform/host/clock.h"

namespace skelmar::screen {
namespace {

Picture P(const char* text) { return Picture::Of(text); }

TEST(ScreenPicture, ParsesTheSystemsPicturesAndRejectsOthers) {
  EXPECT_EQ(P("@s20").kind, Picture::Kind::Text);
  EXPECT_EQ(P("@s20").width, 20);
  EXPECT_EQ(P("@n9.4").width, 9);
  EXPECT_EQ(P("@n9.4").decimals, 4);
  EXPECT_EQ(P("@n9.4").integerDigits(), 4);
  EXPECT_EQ(P("@N2").integerDigits(), 2);
  EXPECT_EQ(P("@d1").width, 8);
  EXPECT_EQ(P("@n6").text(), "@n6");
  for (const char* bad : {"", "@", "@s0", "@s", "@x5", "@n9.8", "@n.4", "@d2", "s20", "@n3x"})
    EXPECT_FALSE(Picture::Parse(bad)) << bad;
}

struct FormatCase {
  const char* pic;
  std::int64_t scaled;
  const char* text;  // nullptr: does not fit
};

TEST(ScreenPicture, FormatsNumbersRightAlignedWithBlanksForLeadingZeros) {
  // clang-format off
  const FormatCase cases[] = {
      {"@n9.4", 1465200,   " 146.5200"},
      {"@n9.4", 0,         "   0.0000"},
      {"@n9.4", -5000,     "  -0.5000"},
      {"@n9.4", 99999999,  "9999.9999"},
      {"@n9.4", 100000000, nullptr},
      {"@n9.4", -9999999,  "-999.9999"},
      {"@n9.4", -10000000, nullptr},
      {"@n2",   5,         " 5"},
      {"@n2",   0,         " 0"},
      {"@n2",   99,        "99"},
      {"@n2",   100,       nullptr},
      {"@n2",   -5,        "-5"},
      {"@n2",   -10,       nullptr},
      {"@n6",   123456,    "123456"},
      {"@n4",   12,        "  12"},
  };
  // clang-format on
  for (const auto& c : cases) {
    auto s = FormatNumber(P(c.pic), c.scaled);
    if (c.text)
      EXPECT_EQ(s.value_or("<none>"), c.text) << c.pic << " " << c.scaled;
    else
      EXPECT_FALSE(s) << c.pic << " " << c.scaled;
  }
}

struct ParseCase {
  const char* pic;
  const char* text;
  std::optional<std::int64_t> scaled;
};

TEST(ScreenPicture, ParsesNumbersAndRejectsWhatThePictureCannotHold) {
  // clang-format off
  const ParseCase cases[] = {
      {"@n9.4", "146.52",     1465200},
      {"@n9.4", " 146.5200",  1465200},
      {"@n9.4", "",           0},
      {"@n9.4", "   ",        0},
      {"@n9.4", "-0.5",       -5000},
      {"@n9.4", ".5",         5000},
      {"@n9.4", "9999.9999",  99999999},
      {"@n9.4", "-999.9999",  -9999999},
      {"@n9.4", "12345",      std::nullopt},  // five digits before the point
      {"@n9.4", "-9999",      std::nullopt},  // the minus needs a column
      {"@n9.4", "1.23456",    std::nullopt},  // five decimals
      {"@n9.4", "1.2.3",      std::nullopt},
      {"@n9.4", "1 2",        std::nullopt},
      {"@n9.4", "abc",        std::nullopt},
      {"@n9.4", "-",          std::nullopt},
      {"@n9.4", ".",          std::nullopt},
      {"@n9.4", "5-",         std::nullopt},
      {"@n2",   "99",         99},
      {"@n2",   "007",        7},
      {"@n2",   "100",        std::nullopt},
      {"@n2",   "1.5",        std::nullopt},
      {"@n3",   " 12",        12},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(ParseNumber(P(c.pic), c.text), c.scaled) << c.pic << " '" << c.text << "'";
}

TEST(ScreenPicture, DatesAreMonthDayYearAndImpossibleDatesAreRejected) {
  using host::DayNumber;
  EXPECT_EQ(FormatDayNumber(DayNumber(1999, 12, 25)), "12/25/99");
  EXPECT_EQ(FormatDayNumber(DayNumber(2003, 1, 2)), "01/02/03");
  EXPECT_EQ(FormatDayNumber(0), "        ");
  // clang-format off
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"12/25/99",   DayNumber(1999, 12, 25)},
      {"1/2/03",     DayNumber(2003, 1, 2)},
      {"122599",     DayNumber(1999, 12, 25)},
      {"12/25/1999", DayNumber(1999, 12, 25)},
      {"02/29/00",   DayNumber(2000, 2, 29)},
      {"",           0},
      {"02/29/99",   std::nullopt},
      {"02/30/04",   std::nullopt},
      {"13/01/99",   std::nullopt},
      {"00/10/99",   std::nullopt},
      {"12/25",      std::nullopt},
      {"ab/cd/ef",   std::nullopt},
      {"1225",       std::nullopt},
  };
  // clang-format on
  for (const auto& [text, day] : cases) EXPECT_EQ(ParseDate(text), day) << text;
}

TEST(ScreenPicture, ValuesOfVariablesFormatAndParseBack) {
  Decimal freq{};
  freq.setUnits(1465200);
  EXPECT_EQ(FormatValue(P("@n9.4"), Var(freq)), " 146.5200");
  EXPECT_TRUE(ParseValue(P("@n9.4"), "  851.0125", Var(freq)));
  EXPECT_EQ(freq.units(), 8510125);

  std::uint8_t bank = 7;
  EXPECT_EQ(FormatValue(P("@n2"), Var(bank)), " 7");
  EXPECT_FALSE(ParseValue(P("@n3"), "300", Var(bank)));  // the picture holds it, the byte does not
  EXPECT_EQ(bank, 7);
  EXPECT_TRUE(ParseValue(P("@n3"), "255", Var(bank)));
  EXPECT_EQ(bank, 255);

  std::int16_t wide = 5000;
  EXPECT_EQ(FormatValue(P("@n3"), Var(wide)), "***");  // never wrong digits

  FixedString<8> date;
  date = "12/25/99";
  EXPECT_EQ(FormatValue(P("@d1"), Var(date)), "12/25/99");
  EXPECT_TRUE(ParseValue(P("@d1"), "1/2/03", Var(date)));
  EXPECT_EQ(date.str(), "01/02/03");
  EXPECT_FALSE(ParseValue(P("@d1"), "2/30/03", Var(date)));
  EXPECT_EQ(date.str(), "01/02/03");
  EXPECT_TRUE(ParseValue(P("@d1"), "        ", Var(date)));
  EXPECT_TRUE(date.blank());

  std::int32_t today = host::DayNumber(2024, 7, 4);
  EXPECT_EQ(FormatValue(P("@d1"), Var(today)), "07/04/24");

  FixedString<5> code;
  code = "FIRE";
  EXPECT_EQ(FormatValue(P("@s3"), Var(code)), "FIR");
  EXPECT_EQ(FormatValue(P("@s8"), Var(code)), "FIRE    ");
}

}  // namespace
}  // namespace skelmar::screen
