// Pictures: how a value is shown in a field and read back from its text.
//
//   @sN    text of N columns, left-aligned, cut to N.
//   @nW    a whole number right-aligned in W columns; blanks for leading
//          zeros, at least one digit ("   0"), a leading minus when negative.
//   @nW.D  a number with D decimals in W columns (the point takes one of them):
//          @n9.4 is four integer digits, the point and four decimals.
//   @d1    a date mm/dd/yy in 8 columns, blank when there is no date. The value
//          is either date text (as a record keeps it) or a day number
//          (host::DayNumber; 0 = no date).
//
// Format always gives exactly width() characters. Parse reads a field's screen
// text back and fails, storing nothing, when the picture cannot hold what the
// text says (too many digits, junk, an impossible date) or the variable
// cannot hold the value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/var.h"

namespace skelmar::screen {

struct Picture {
  enum class Kind : std::uint8_t { None, Text, Number, Date };
  Kind kind = Kind::None;
  int width = 0;     // columns on the screen
  int decimals = 0;  // Number only

  // "@s20", "@n9.4", "@n2", "@d1" (case-insensitive). nullopt for anything
  // else, including "" (use Picture{} for "no picture").
  static std::optional<Picture> Parse(std::string_view text);
  // As Parse, but a malformed picture is a programming error (throws
  // std::invalid_argument). For screen definitions.
  static Picture Of(std::string_view text);

  bool none() const { return kind == Kind::None; }
  // Digits a number may have before the point (a minus sign takes one of them).
  int integerDigits() const { return decimals > 0 ? width - decimals - 1 : width; }
  std::string text() const;  // back to "@n9.4" etc.; "" for none
  bool operator==(const Picture&) const = default;
};

// --- Numbers (value given x 10^decimals of the picture) ---
// nullopt when the value does not fit the picture's width.
std::optional<std::string> FormatNumber(const Picture& pic, std::int64_t scaled);
// The text (blanks around it allowed; blank text is 0) as a value
// x 10^pic.decimals. nullopt when the picture cannot hold it.
std::optional<std::int64_t> ParseNumber(const Picture& pic, std::string_view text);

// --- Dates ---
// "mm/dd/yy" for a day number; 8 blanks for 0.
std::string FormatDayNumber(std::int32_t day);
// Reads "mm/dd/yy", "m/d/yy", "mmddyy" (blanks around allowed). Blank text
// gives 0. Two-digit years 00-49 are 2000-2049, 50-99 are 1950-1999.
// nullopt for an impossible date or junk.
std::optional<std::int32_t> ParseDate(std::string_view text);

// --- Values of variables ---
// The screen text of v under pic, exactly pic.width characters. A variable of
// the wrong kind for the picture is shown as well as it can be (a number in a
// text picture as its plain text); a number too wide for its picture shows as
// asterisks, never as wrong digits.
std::string FormatValue(const Picture& pic, const Var& v);
// Stores the screen text into v. False, and v unchanged, when the picture or
// the variable cannot hold it.
bool ParseValue(const Picture& pic, std::string_view text, const Var& v);

}  // namespace skelmar::screen
