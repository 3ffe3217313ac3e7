// Fixed-width field types of the record buffers.
//
// Every field of a record buffer has the byte width of its file layout, so a
// buffer is exactly the record: FixedString<N> is N code page 437 bytes padded
// with spaces, Decimal is DECIMAL(5,4) in five bytes, BYTE is std::uint8_t.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace skelmar {

// STRING(n): n bytes, left-aligned, padded on the right with spaces.
template <int N>
struct FixedString {
  char data[N];

  static constexpr int width = N;

  // The value with its trailing blanks removed.
  std::string str() const {
    int n = N;
    while (n > 0 && data[n - 1] == ' ') --n;
    return std::string(data, n);
  }
  // The full width, trailing blanks included.
  std::string_view view() const { return std::string_view(data, N); }
  // Stores s, cut to N bytes and padded with spaces.
  void set(std::string_view s) {
    std::size_t n = s.size() < N ? s.size() : N;
    std::memcpy(data, s.data(), n);
    std::memset(data + n, ' ', N - n);
  }
  FixedString& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  void clear() { std::memset(data, ' ', N); }
  bool blank() const {
    for (char c : data)
      if (c != ' ') return false;
    return true;
  }
  bool operator==(std::string_view s) const { return str() == s; }
};

// DECIMAL(5,4): a signed value with 5 digits before and 4 after the point,
// held exactly as value x 10 000 in a 5-byte little-endian two's-complement
// integer (range -999 999 999 .. 999 999 999 ten-thousandths). Never a double.
struct Decimal {
  std::uint8_t bytes[5];

  static constexpr std::int64_t kScale = 10000;
  static constexpr std::int64_t kMaxUnits = 999999999;  // 99999.9999

  std::int64_t units() const {  // value x 10 000
    std::uint64_t v = 0;
    for (int i = 4; i >= 0; --i) v = (v << 8) | bytes[i];
    if (v & (std::uint64_t{1} << 39)) v |= ~((std::uint64_t{1} << 40) - 1);  // sign-extend
    return static_cast<std::int64_t>(v);
  }
  // Stores units (value x 10 000); false, and nothing stored, when out of range.
  bool setUnits(std::int64_t u) {
    if (u > kMaxUnits || u < -kMaxUnits) return false;
    std::uint64_t v = static_cast<std::uint64_t>(u);
    for (int i = 0; i < 5; ++i) bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
    return true;
  }
  void clear() { std::memset(bytes, 0, 5); }
  bool zero() const { return units() == 0; }

  // Text "-12345.6789" style, always with 4 decimals ("146.0000").
  std::string toString() const;
  // Parses "146", "146.52", "-0.5", " 99999.9999 "; nullopt when it is not a
  // number of this type (too many digits before or after the point, junk).
  static std::optional<std::int64_t> parseUnits(std::string_view text);
};

static_assert(sizeof(FixedString<30>) == 30);
static_assert(sizeof(Decimal) == 5);

}  // namespace skelmar
