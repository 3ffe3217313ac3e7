/*
 * Converts between a record's place in key order and a thumb row, keeping all its state in one
 * descriptor. The constructor fixes the geometry, the record count and the engine's steps then
 * move the thumb, and Jump turns a thumb row back into a file position. PlaceThumb and Jump use
 * the record count last set, so it must follow adds and deletes.
 */
#include "ui/lists/scroll_bar.h"

#include <algorithm>

#include "ui/lists/reads.h"

namespace skelmar::browse {

namespace {
// Clamps instead of wrapping: a one-row list yields a track length of -2, stored as 0, which Jump
// tests before dividing.
std::uint8_t Byte(std::int64_t v) {
  return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
}
}  // namespace

ScrollBar::ScrollBar(const ScrollBarConfig& config, const screen::Rect& window, int firstListRow,
                     int listHeight) {
  desc_.topRow = Byte(firstListRow - 1);
  desc_.bottomRow = Byte(firstListRow + listHeight - 2);
  // One less than the rows between the ends: first row 5 and height 10 give top 4, bottom 13,
  // track 7.
  desc_.trackLength = Byte(desc_.bottomRow - desc_.topRow - 2);
  desc_.column = Byte(window.col + window.cols - 2 - ((config.windowOptions & 1) ? 1 : 0) +
                      config.columnAdjustment);
  desc_.columnAdjust = static_cast<std::int16_t>(config.columnAdjustment);
  desc_.colour = 0x70;
  desc_.thumbRow = Byte(desc_.topRow + 1);
}

void ScrollBar::SetRecordCount(std::uint32_t count) {
  desc_.recordCount = static_cast<std::int32_t>(count);
}

void ScrollBar::RecordDeleted() {
  if (desc_.recordCount > 0) --desc_.recordCount;
}

void ScrollBar::AtFirstPage() {
  desc_.thumbRow = Byte(desc_.topRow + 1);
  desc_.state = 1;
}

void ScrollBar::AtLastPage() {
  desc_.thumbRow = Byte(desc_.bottomRow - 1);
  desc_.state = 1;
}

void ScrollBar::AfterRefresh() {
  desc_.state = static_cast<std::uint8_t>(desc_.recordCount & 0xFF);
}

void ScrollBar::PlaceThumb(std::uint32_t position) {
  const std::int64_t count = desc_.recordCount;
  if (count <= 0) {
    desc_.thumbRow = Byte(desc_.topRow + 1);
    return;
  }
  // top + 1.5 + position x track / count, in whole rows (truncated).
  const std::int64_t offset =
      (3 * count + 2 * static_cast<std::int64_t>(position) * desc_.trackLength) / (2 * count);
  desc_.thumbRow = Byte(desc_.topRow + offset);
}

std::uint32_t ScrollBar::Jump(files::KeyedFile& file, const files::Key& key) {
  // With top 4, track 7 and 100 records, thumb row 12 gives 7 x 100 / 7 = 100; row 5 gives 0,
  // raised to 1 below.
  std::int64_t position = desc_.trackLength > 0
                              ? static_cast<std::int64_t>(desc_.thumbRow - desc_.topRow - 1) *
                                    desc_.recordCount / desc_.trackLength
                              : 1;
  position = std::clamp<std::int64_t>(position, 1, std::max<std::int64_t>(desc_.recordCount, 1));
  io::Set(file, key, static_cast<std::uint32_t>(position));
  io::Next(file);
  return files::ErrorCode() == 0 ? file.Pointer() : 0;
}

}  // namespace skelmar::browse
