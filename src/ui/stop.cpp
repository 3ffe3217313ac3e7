#include "ui/stop.h"

#include <array>
#include <optional>

#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/virtual_screen.h"
#include "platform/text/ascii.h"
#include "ui/bailout.h"

namespace skelmar {

namespace {

constexpr int kTop = 10, kLeft = 16, kRows = 7, kCols = 50;
constexpr int kTextCol = kLeft + 2, kTextWidth = kCols - 4;  // 46 columns inside the frame
constexpr int kFirstInside = kTop + 1, kLastInside = kTop + kRows - 2;
constexpr std::uint8_t kHue = 0x4F;  // white on red, as every notice
constexpr std::uint8_t kFullBlock = 219, kUpperHalf = 223, kLowerHalf = 220;
constexpr const char* kKeysLine = "Press Esc to quit program, Enter to continue";

// KeysTaken() when a box was last closed with Enter.
std::optional<std::uint32_t> gClosedAt;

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
  return Centred(quoted.substr(0, kTextWidth), kTextWidth);
}

std::vector<std::string> WrapWords(const std::string& text, std::size_t width,
                                   std::size_t maxLines) {
  std::vector<std::string> lines;
  std::size_t pos = text.find_first_not_of(' ');
  while (pos != std::string::npos && pos < text.size()) {
    std::size_t len = std::min(width, text.size() - pos);
    if (pos + len < text.size() && text[pos + len] != ' ') {
      // Break before the word that does not fit; a word longer than the line
      // is broken where the line ends.
      std::size_t sp = text.rfind(' ', pos + len);
      if (sp != std::string::npos && sp > pos) len = sp - pos;
    }
    std::string line = text.substr(pos, len);
    line.resize(text::TrimRight(line).size());
    lines.push_back(line);
    pos = text.find_first_not_of(' ', pos + len);
  }
  if (lines.size() > maxLines) {
    lines.resize(maxLines);
    std::string& last = lines.back();
    if (last.size() > width - 3) last.resize(width - 3);
    last += "...";
  }
  return lines;
}

std::vector<std::string> StopDetailLines(const std::string& detail) {
  return WrapWords(detail, kTextWidth, kMaxStopDetailLines);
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
  Put(kTop, kTextCol, Centred(" Program Stop  " + VersionText() + " ", kTextWidth), kHue);

  // The five rows inside the frame: the message on row 12, what the system
  // said wrapped below it, and the keys a row further down. A detail of more
  // lines than fit moves the message up to row 11 and the keys down to row 15.
  const std::vector<std::string> details = StopDetailLines(detail);
  const int n = static_cast<int>(details.size());
  const int messageRow = n >= 3 ? kFirstInside : kFirstInside + 1;
  const int keysRow = n <= 1 ? kLastInside - 1 : kLastInside;
  Put(messageRow, kTextCol, StopMessageLine(message), kHue);
  for (int i = 0; i < n; ++i)
    Put(messageRow + 1 + i, kTextCol, Centred(details[i], kTextWidth), kHue);
  Put(keysRow, kTextCol, Centred(kKeysLine, kTextWidth), kHue);
  vs.cursorVisible = false;

  for (;;) {
    int key = screen::ReadKey();
    if (key == keys::Esc) throw ProgramStop{};
    if (key == keys::Enter || key == keys::CtrlEnter) break;
  }
  gClosedAt = screen::KeysTaken();

  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) vs.at(kTop + r, kLeft + c) = saved[r][c];
  vs.cursorRow = curRow;
  vs.cursorCol = curCol;
  vs.cursorVisible = curVisible;
}

bool StopBoxJustClosed() { return gClosedAt && *gClosedAt == screen::KeysTaken(); }

void ForgetStopBox() { gClosedAt.reset(); }

}  // namespace skelmar
