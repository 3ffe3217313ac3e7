#include "platform/screen/definition.h"

namespace skelmar::screen {

namespace {

// An item of the kind at (row, col).
Item At(ItemKind kind, int row, int col) {
  Item it;
  it.kind = kind;
  it.row = row;
  it.col = col;
  return it;
}

// An item of the kind covering rows x cols from (row, col).
Item Area(ItemKind kind, int row, int col, int rows, int cols) {
  Item it = At(kind, row, col);
  it.rows = rows;
  it.cols = cols;
  return it;
}

// An item of the kind showing v through the picture.
Item Pictured(ItemKind kind, int row, int col, std::string_view picture, Var v) {
  Item it = At(kind, row, col);
  // Pic also sets the width from the parsed picture, so no separate width is passed here.
  it.Pic(picture);
  it.var = v;
  return it;
}

}  // namespace

Item Text(int row, int col, std::string_view text) {
  Item it = At(ItemKind::Text, row, col);
  it.text = text;
  return it;
}

Item Display(int row, int col, std::string_view picture, Var v) {
  return Pictured(ItemKind::Display, row, col, picture, v);
}

Item Display(int row, int col, int width, Var v) {
  Item it = At(ItemKind::Display, row, col);
  it.width = width;
  it.var = v;
  return it;
}

Item Paint(int row, int col, int rows, int cols) {
  return Area(ItemKind::Paint, row, col, rows, cols);
}

Item SeeThrough(int row, int col, int rows, int cols) {
  Item it = Paint(row, col, rows, cols);
  it.seeThrough = true;
  return it;
}

Item Repeat(int rowsDown, int colsAcross) {
  // rows and cols count repetitions here, not screen cells; the column step stays 0 until Step
  // sets it.
  Item it;
  it.kind = ItemKind::Repeat;
  it.rows = rowsDown;
  it.cols = colsAcross;
  return it;
}

Item Entry(int row, int col, std::string_view picture, Var v) {
  return Pictured(ItemKind::Entry, row, col, picture, v);
}

Item Entry(int row, int col) { return At(ItemKind::Entry, row, col); }

Item Menu(int row, int col, Var v, std::initializer_list<MenuOption> options) {
  Item it = At(ItemKind::Menu, row, col);
  it.var = v;
  it.options.assign(options);
  return it;
}

MenuOption Option(std::string_view text, int row, int col) {
  MenuOption o;
  o.text = text;
  o.row = row;
  o.col = col;
  return o;
}

Item Pause(int row, int col, std::string_view prompt) {
  Item it = At(ItemKind::Pause, row, col);
  it.text = prompt;
  return it;
}

Item Point(int row, int col, int rows, int cols) {
  return Area(ItemKind::Point, row, col, rows, cols);
}

Item MultiLine(int row, int col, int rows, int cols, Var v) {
  Item it = Area(ItemKind::MultiLine, row, col, rows, cols);
  it.var = v;
  return it;
}

namespace {

// The characters of a frame (code page 437).
struct FrameGlyphs {
  // The glyph tables below initialise these by position, so the order matters; one side glyph
  // serves both the left and the right edge.
  char topLeft, top, topRight, side, bottomLeft, bottom, bottomRight;
};

// clang-format off
constexpr FrameGlyphs kBlockGlyphs{'\xDB', '\xDF', '\xDB', '\xDB', '\xDB', '\xDC', '\xDB'};
constexpr FrameGlyphs kBoxGlyphs  {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'};
// clang-format on

Item Frame(int row, int col, int rows, int cols, int hue, const FrameGlyphs& g) {
  Item block = Repeat(1);
  // Smaller sizes give a block without members; going on with cols below 2 would make the inner
  // width negative and wrap it to a huge size.
  if (rows < 2 || cols < 2) return block;
  const auto inner = static_cast<std::size_t>(cols - 2);
  const std::string side(1, g.side);
  // Two texts per row in between, plus top and bottom: 5 rows give 2 * 3 + 2 = 8 members.
  block.members.reserve(static_cast<std::size_t>(2 * rows - 2));
  block.members.push_back(Text(row, col, g.topLeft + std::string(inner, g.top) + g.topRight));
  for (int r = row + 1; r < row + rows - 1; ++r) {
    block.members.push_back(Text(r, col, side));
    block.members.push_back(Text(r, col + cols - 1, side));
  }
  block.members.push_back(
      Text(row + rows - 1, col, g.bottomLeft + std::string(inner, g.bottom) + g.bottomRight));
  for (Item& m : block.members) m.hue = hue;
  return block;
}

}  // namespace

Item BlockFrame(int row, int col, int rows, int cols, int hue) {
  return Frame(row, col, rows, cols, hue, kBlockGlyphs);
}

Item BoxFrame(int row, int col, int rows, int cols, int hue) {
  return Frame(row, col, rows, cols, hue, kBoxGlyphs);
}

ScreenDef Screen(int rows, int cols) {
  ScreenDef d;
  d.rows = rows;
  d.cols = cols;
  return d;
}

ScreenDef& ScreenDef::Items(std::initializer_list<Item> list) {
  items_.assign(list);
  flatten();
  return *this;
}

ScreenDef& ScreenDef::operator=(const ScreenDef& o) {
  if (this == &o) return *this;
  rows = o.rows;
  cols = o.cols;
  posRow = o.posRow;
  posCol = o.posCol;
  hue = o.hue;
  help = o.help;
  seeThrough = o.seeThrough;
  items_ = o.items_;
  flatten();
  return *this;
}

void ScreenDef::flatten() {
  flat_.clear();
  fields_.clear();
  // Repeat blocks may nest in a definition, but only one level is meaningful:
  // members of an inner block belong to the outermost one.
  auto add = [&](auto& self, const Item& it, int block) -> void {
    int here = static_cast<int>(flat_.size());
    flat_.push_back(FlatItem{&it, block});
    if (it.isField()) fields_.push_back(here);
    // Example: a Text, a Repeat of two Entry items and a last Entry take flat indexes 0 to 4; both
    // members carry block 1, and fields_ becomes 2, 3, 4.
    if (it.kind == ItemKind::Repeat)
      for (const Item& m : it.members) self(self, m, block >= 0 ? block : here);
  };
  for (const Item& it : items_) add(add, it, -1);
}

}  // namespace skelmar::screen
