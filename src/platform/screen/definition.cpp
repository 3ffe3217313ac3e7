#include "platform/screen/definition.h"

namespace skelmar::screen {

Item Text(int row, int col, std::string_view text) {
  Item it;
  it.kind = ItemKind::Text;
  it.row = row;
  it.col = col;
  it.text = text;
  return it;
}

Item Display(int row, int col, std::string_view picture, Var v) {
  Item it;
  it.kind = ItemKind::Display;
  it.row = row;
  it.col = col;
  it.picture = Picture::Of(picture);
  it.width = it.picture.width;
  it.var = v;
  return it;
}

Item Display(int row, int col, int width, Var v) {
  Item it;
  it.kind = ItemKind::Display;
  it.row = row;
  it.col = col;
  it.width = width;
  it.var = v;
  return it;
}

Item Paint(int row, int col, int rows, int cols) {
  Item it;
  it.kind = ItemKind::Paint;
  it.row = row;
  it.col = col;
  it.rows = rows;
  it.cols = cols;
  return it;
}

Item SeeThrough(int row, int col, int rows, int cols) {
  Item it = Paint(row, col, rows, cols);
  it.seeThrough = true;
  return it;
}

Item Repeat(int rowsDown, int colsAcross) {
  Item it;
  it.kind = ItemKind::Repeat;
  it.rows = rowsDown;
  it.cols = colsAcross;
  return it;
}

Item Entry(int row, int col, std::string_view picture, Var v) {
  Item it;
  it.kind = ItemKind::Entry;
  it.row = row;
  it.col = col;
  it.picture = Picture::Of(picture);
  it.width = it.picture.width;
  it.var = v;
  return it;
}

Item Entry(int row, int col) {
  Item it;
  it.kind = ItemKind::Entry;
  it.row = row;
  it.col = col;
  return it;
}

Item Menu(int row, int col, Var v, std::initializer_list<MenuOption> options) {
  Item it;
  it.kind = ItemKind::Menu;
  it.row = row;
  it.col = col;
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
  Item it;
  it.kind = ItemKind::Pause;
  it.row = row;
  it.col = col;
  it.text = prompt;
  return it;
}

Item Point(int row, int col, int rows, int cols) {
  Item it;
  it.kind = ItemKind::Point;
  it.row = row;
  it.col = col;
  it.rows = rows;
  it.cols = cols;
  return it;
}

Item MultiLine(int row, int col, int rows, int cols, Var v) {
  Item it;
  it.kind = ItemKind::MultiLine;
  it.row = row;
  it.col = col;
  it.rows = rows;
  it.cols = cols;
  it.var = v;
  return it;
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
  border = o.border;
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
    if (it.kind == ItemKind::Repeat)
      for (const Item& m : it.members) self(self, m, block >= 0 ? block : here);
  };
  for (const Item& it : items_) add(add, it, -1);
}

}  // namespace skelmar::screen
