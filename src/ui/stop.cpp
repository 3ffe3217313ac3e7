#include "ui/stop.h"

#include <array>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/virtual_screen.h"
#include "ui/bailout.h"

namespace skelmar {

namespace {

constexpr int kTop = 10, kLeft = 16, kRows = 7, kCols = 50;
constexpr std::uint8_t kHue = 0x4F;  // white on red, as every notice
constexpr std::uint8_t kFullBlock = 219, kUpperHalf = 223, kLowerHalf = 220;

void Put(int row, int col, const std::string& s, std::uint8_t hue) {
  for (std::size_t i = 0; i < s.size(); ++i)
    screen::Vs().put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(s[i]), hue);
}

std::string Centred(const std::string& s, int width) {
  if (static_cast<int>(s.size()) >= width) return s.substr(0, width);
  int left = (width - static_cast<int>(s.size())) / 2;
  return std::string(left, ' ') + s + std::string(width - left - s.size(), ' ');
}

}  // namespace

std::string VersionText() { return std::string("Skelmar ") + SKELMAR_VERSION; }

std::string StopMessageLine(const std::string& message) {
  std::string text = message.empty() ? "NO REASON GIVEN" : message;
  std::string quoted = "'" + text + "'";
  return Centred(quoted.substr(0, 46), 46);
}

void STOP(const std::string& message, const std::string& detail) {
  screen::VirtualScreen& vs = screen::Vs();
  // Save what the box covers, and the cursor.
  std::array<std::array<screen::Cell, kCols>, kRows> saved{};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) saved[r][c] = vs.at(kTop + r, kLeft + c);
  const int curRow = vs.cursorRow, curCol = vs.cursorCol;
  const bool curVisible = vs.cursorVisible;

  for (int r = 0; r < kRows; ++r) Put(kTop + r, kLeft, std::string(kCols, ' '), kHue);
  for (int c = 0; c < kCols; ++c) {
    vs.put(kTop, kLeft + c, kUpperHalf, kHue);
    vs.put(kTop + kRows - 1, kLeft + c, kLowerHalf, kHue);
  }
  for (int r = 0; r < kRows; ++r) {
    vs.put(kTop + r, kLeft, kFullBlock, kHue);
    vs.put(kTop + r, kLeft + kCols - 1, kFullBlock, kHue);
  }
  Put(kTop, kLeft + 2, Centred(" Program Stop  " + VersionText() + " ", kCols - 4), kHue);
  Put(kTop + 2, kLeft + 2, StopMessageLine(message), kHue);
  if (!detail.empty()) Put(kTop + 3, kLeft + 2, Centred(detail.substr(0, 46), 46), kHue);
  Put(kTop + 4, kLeft + 2, Centred("Press Esc to quit program, Enter to continue", kCols - 4),
      kHue);
  vs.cursorVisible = false;

  for (;;) {
    int key = screen::ReadKey();
    if (key == keys::Esc) throw ProgramStop{};
    if (key == keys::Enter || key == keys::CtrlEnter) break;
  }

  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) vs.at(kTop + r, kLeft + c) = saved[r][c];
  vs.cursorRow = curRow;
  vs.cursorCol = curCol;
  vs.cursorVisible = curVisible;
}

}  // namespace skelmar
