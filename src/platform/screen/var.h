// Var: a reference to a program variable that a screen item shows or edits.
//
// A Var does not own the variable; the variable must outlive every window
// whose definition names it (record buffers and globals do). An empty Var
// (default-constructed) stands for "no variable": reads give blank / zero and
// writes are ignored.
//
// Text kinds hold text (FixedString<N>: N bytes, space padded; std::string:
// any length; char: one character). Number kinds hold a value that Var hands
// out scaled: value() is the number x 10^decimals() (Decimal has 4 decimals,
// the integer kinds 0).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/fixed.h"

namespace skelmar::screen {

class Var {
 public:
  enum class Kind : std::uint8_t { None, Text, String, Char, Byte, Int16, Int32, Decimal };

  Var() = default;
  template <int N>
  Var(FixedString<N>& s) : kind_(Kind::Text), p_(s.data), size_(N) {}
  Var(std::string& s) : kind_(Kind::String), p_(&s) {}
  Var(char& c) : kind_(Kind::Char), p_(&c), size_(1) {}
  Var(std::uint8_t& v) : kind_(Kind::Byte), p_(&v) {}
  Var(std::int16_t& v) : kind_(Kind::Int16), p_(&v) {}
  Var(std::int32_t& v) : kind_(Kind::Int32), p_(&v) {}
  Var(Decimal& d) : kind_(Kind::Decimal), p_(&d) {}

  Kind kind() const { return kind_; }
  bool empty() const { return kind_ == Kind::None; }
  bool isText() const {
    return kind_ == Kind::Text || kind_ == Kind::String || kind_ == Kind::Char;
  }
  bool isNumber() const { return !empty() && !isText(); }
  // Characters a text variable holds: N, 1, or -1 (a std::string: no limit).
  // 0 for numbers and for the empty Var.
  int capacity() const;
  // Decimals of a number variable (4 for Decimal, else 0).
  int decimals() const { return kind_ == Kind::Decimal ? 4 : 0; }

  // Text kinds: the text without trailing blanks. Number kinds: the value in
  // plain decimal ("146.52", "-3", "0").
  std::string text() const;
  // Text kinds: stores s, cut to the capacity (and padded for FixedString).
  // Number kinds: parses s as a number; false (nothing stored) when it is not
  // one or does not fit the variable.
  bool setText(std::string_view s) const;

  // Writing through a Var changes the variable, not the Var: the writers are
  // const.
  // Number kinds: the value x 10^decimals(); 0 for text kinds.
  std::int64_t value() const;
  // Stores a value given x 10^decimals; false (nothing stored) when the
  // variable cannot hold it exactly (out of range, or more decimals than the
  // variable keeps).
  bool setValue(std::int64_t scaled, int decimals) const;

  // Number kinds: the greatest value the variable holds, x 10^decimals(),
  // and whether it holds values below 0. 0 and false for text kinds.
  std::int64_t maxValue() const;
  bool holdsNegative() const;

  // Blank (text) or zero (number).
  void clear() const;
  bool blankOrZero() const;

  // The address of the variable (for tests and for telling variables apart).
  const void* address() const { return p_; }

 private:
  Kind kind_ = Kind::None;
  void* p_ = nullptr;
  int size_ = 0;
};

}  // namespace skelmar::screen
