#include "ui/hit_regions.h"

#include <cstdint>
#include <string>

#include "platform/text/ascii.h"
#include "ui/mouse_layer.h"

namespace skelmar {

namespace {

HitRegion Make(int row, int col, int field, int item, int height, int width) {
  auto b = [](int v) { return static_cast<std::uint8_t>(v); };
  return {b(row), b(col), b(field), b(item), b(height), b(width)};
}

}  // namespace

HitRegion FieldRegion(const screen::ScreenDef& def, int field) {
  if (field < 1 || field > def.fieldCount()) return {};
  const screen::Item& it = *def.field(field).item;
  if (it.kind == screen::ItemKind::MultiLine || it.kind == screen::ItemKind::Point)
    return Make(it.row, it.col, field, 0, it.rows, it.cols);
  return Make(it.row, it.col, field, 0, 1, it.picture.width);
}

HitRegion EntryRegion(const screen::ScreenDef& def, int field, int entry) {
  if (field < 1 || field > def.fieldCount()) return {};
  const screen::Item& it = *def.field(field).item;
  if (entry < 1 || entry > static_cast<int>(it.options.size())) return {};
  const screen::MenuOption& o = it.options[static_cast<std::size_t>(entry - 1)];
  const int width = static_cast<int>(text::TrimRight(o.text).size());
  return Make(o.row, o.col, field, entry, 1, width);
}

HitMap MenuRegions(const screen::ScreenDef& def, int field) {
  HitMap map;
  if (field < 1 || field > def.fieldCount()) return map;
  const int entries = static_cast<int>(def.field(field).item->options.size());
  for (int n = 1; n <= entries; ++n) map.push_back(EntryRegion(def, field, n));
  return map;
}

HitRegion TextRegion(const screen::ScreenDef& def, std::string_view text, int field, int height) {
  for (const screen::FlatItem& f : def.flat()) {
    const screen::Item& it = *f.item;
    if (it.kind != screen::ItemKind::Text || f.repeat >= 0) continue;
    for (std::size_t at = it.text.find(text); at != std::string::npos;
         at = it.text.find(text, at + 1)) {
      const std::size_t end = at + text.size();
      if ((at == 0 || it.text[at - 1] == ' ') && (end == it.text.size() || it.text[end] == ' '))
        return Make(it.row, it.col + static_cast<int>(at), field, 0, height,
                    static_cast<int>(text.size()));
    }
  }
  return {};
}

HitRegion ButtonRegion(const screen::ScreenDef& def, std::string_view caption, int height) {
  return TextRegion(def, caption, regions::kButton, height);
}

HitRegion MenuBarRegion(const screen::ScreenDef& def, std::string_view word) {
  return TextRegion(def, word, regions::kMenuBar);
}

}  // namespace skelmar
