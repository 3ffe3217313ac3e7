// Click regions a window hands to the mouse and hot-key layer.
#pragma once

#include <cstdint>
#include <vector>

namespace skelmar {

// One click region, six bytes in the original layout: top-left cell (relative to the window,
// from 1), field number (or region code), entry number (or second code: 0 a whole field, n entry
// n of a menu field, 96 a button, 91 a list area), height in rows and width in columns.
struct HitRegion {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  std::uint8_t field = 0;
  std::uint8_t item = 0;
  std::uint8_t height = 0;
  std::uint8_t width = 0;

  friend bool operator==(const HitRegion&, const HitRegion&) = default;
};

// The hit map of a window: its regions in order.
using HitMap = std::vector<HitRegion>;

}  // namespace skelmar
