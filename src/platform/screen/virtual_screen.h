// The virtual screen: 80 x 25 cells, each a code page 437 byte and an
// attribute byte (background x 16 + foreground, +8 bright, +128 blink).
// It is the single truth of what is shown; a terminal back end mirrors it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace skelmar::screen {

constexpr int kRows = 25;
constexpr int kCols = 80;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

class VirtualScreen {
 public:
  // Rows and columns count from 1, as everywhere in the system.
  Cell& at(int row, int col) { return cells_[row - 1][col - 1]; }
  const Cell& at(int row, int col) const { return cells_[row - 1][col - 1]; }
  static bool inside(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }

  void put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (inside(row, col)) cells_[row - 1][col - 1] = Cell{ch, attr};
  }
  void fill(Cell c) {
    for (auto& r : cells_) r.fill(c);
  }

  // The bytes of one row (1..25) as they stand, 80 characters.
  std::string rowText(int row) const {
    std::string s(kCols, ' ');
    for (int c = 0; c < kCols; ++c) s[c] = static_cast<char>(cells_[row - 1][c].ch);
    return s;
  }
  // All 25 rows, each followed by a newline (raw code page 437 bytes).
  std::string text() const {
    std::string s;
    for (int r = 1; r <= kRows; ++r) s += rowText(r) + '\n';
    return s;
  }

  // The text cursor: where the terminal shows it, and whether it is shown.
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = false;

 private:
  std::array<std::array<Cell, kCols>, kRows> cells_{};
};

// The one virtual screen of the program.
VirtualScreen& Vs();

}  // namespace skelmar::screen
