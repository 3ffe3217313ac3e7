// The scroll bar of the windowed lists: where the highlighted record stands in
// the file, and a jump by a click on it.
#pragma once

#include <cstdint>

#include "platform/files/keyed_file.h"
#include "platform/screen/screen.h"
#include "ui/mouse_layer.h"

namespace skelmar::browse {

struct ScrollBarConfig {
  int windowOptions = 0;     // the list window's option byte (bit 0: shadow column)
  int columnAdjustment = 0;  // a constant of the list
};

class ScrollBar {
 public:
  // Set-up when the list starts: window is the list window's place on the
  // screen, firstListRow the screen row of the first list row.
  ScrollBar(const ScrollBarConfig& config, const screen::Rect& window, int firstListRow,
            int listHeight);

  void SetRecordCount(std::uint32_t count);  // RECORDS(file), also after an add
  void RecordDeleted();                      // one record fewer

  // Upkeep by the engine's steps.
  void AtFirstPage();   // thumb on the first track row, state 1
  void AtLastPage();    // thumb on the last track row, state 1
  void AfterRefresh();  // state: the low byte of the record count
  // Thumb for the highlighted record at `position` (from 1) in key order:
  // top row + 1.5 + position x track length / record count, truncated.
  void PlaceThumb(std::uint32_t position);

  // A click on the bar: the thumb row the layer left becomes a key position,
  // (thumb row - top row - 1) x record count / track length (at least 1). The
  // file is positioned there and read; returns the record read (0: none).
  std::uint32_t Jump(files::KeyedFile& file, const files::Key& key);

  ScrollBarDesc& description() { return desc_; }
  const ScrollBarDesc& description() const { return desc_; }

 private:
  ScrollBarDesc desc_;
};

}  // namespace skelmar::browse
