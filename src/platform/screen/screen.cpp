#include "platform/screen/screen.h"

#include <algorithm>

#include "platform/screen/service.h"
#include "platform/text/ascii.h"

namespace skelmar::screen {

namespace detail {

Service& Svc() {
  static Service s;
  return s;
}

WindowState* Top() {
  auto& st = Svc().stack;
  return st.empty() ? nullptr : st.back().get();
}

const Item& FieldItem(const WindowState& w, int n) { return *w.def->field(n).item; }
int FieldFlat(const WindowState& w, int n) { return w.def->fieldFlatIndex(n); }

const Item* RepeatBlock(const WindowState& w, int flat) {
  int b = w.def->flat()[static_cast<std::size_t>(flat)].repeat;
  return b < 0 ? nullptr : w.def->flat()[static_cast<std::size_t>(b)].item;
}
int Repetitions(const WindowState& w, int flat) {
  const Item* b = RepeatBlock(w, flat);
  if (!b) return 1;
  return std::max(1, b->rows) * std::max(1, b->cols);
}

int RepeatIndex(const WindowState& w, int flat) {
  const Item* b = RepeatBlock(w, flat);
  if (!b) return 1;
  return static_cast<int>(b->index.value());
}

std::pair<int, int> ItemPos(const WindowState& w, int flat, int rep) {
  const FlatItem& fi = w.def->flat()[static_cast<std::size_t>(flat)];
  int row = w.rect.row + fi.item->row - 1;
  int col = w.rect.col + fi.item->col - 1;
  if (const Item* b = RepeatBlock(w, flat)) {
    int down = std::max(1, b->rows);
    int k = rep - 1;
    row += (k % down) * b->rowStep;
    col += (k / down) * b->colStep;
  }
  return {row, col};
}

std::pair<int, int> FieldPos(const WindowState& w, int n) {
  int flat = FieldFlat(w, n);
  return ItemPos(w, flat, RepeatIndex(w, flat));
}

int FieldWidth(const WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  switch (it.kind) {
    case ItemKind::Entry:
      return it.picture.width;
    case ItemKind::Point:
    case ItemKind::MultiLine:
      return it.cols;
    case ItemKind::Pause:
      return std::max<int>(1, static_cast<int>(it.text.size()));
    case ItemKind::Menu: {
      int c = w.menuChoice[static_cast<std::size_t>(n - 1)];
      if (c >= 1 && c <= static_cast<int>(it.options.size()))
        return static_cast<int>(it.options[static_cast<std::size_t>(c - 1)].text.size());
      int m = 0;
      for (const auto& o : it.options) m = std::max(m, static_cast<int>(o.text.size()));
      return m;
    }
    default:
      return 0;
  }
}

int ModifiedHue(const Item& it, int base) {
  int h = base;
  if (it.reverse) h = ReverseHue(h);
  if (it.bright) h |= 0x08;
  if (it.blink) h |= 0x80;
  return h & 0xFF;
}

int SelectedHue(const WindowState& w, int flat) {
  const Item& it = *w.def->flat()[static_cast<std::size_t>(flat)].item;
  if (it.selectedHue >= 0) return it.selectedHue & 0xFF;
  return ReverseHue(w.itemHue[static_cast<std::size_t>(flat)]);
}

void PutText(int row, int col, std::string_view text, int hue) {
  for (std::size_t i = 0; i < text.size(); ++i)
    Vs().put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]),
             static_cast<std::uint8_t>(hue));
}

void PutAttr(int row, int col, int count, int hue) {
  for (int i = 0; i < count; ++i)
    if (VirtualScreen::inside(row, col + i))
      Vs().at(row, col + i).attr = static_cast<std::uint8_t>(hue);
}

std::string ScreenText(int row, int col, int len) {
  std::string s;
  for (int i = 0; i < len; ++i)
    s += VirtualScreen::inside(row, col + i) ? static_cast<char>(Vs().at(row, col + i).ch) : ' ';
  return s;
}

void SetArea(int row, int col, int width) { Svc().area = Area{row, col, width}; }

bool LayoutLines(const std::string& text, int rows, int cols, bool wrap,
                 std::vector<std::pair<int, int>>& lines) {
  lines.clear();
  int len = static_cast<int>(text.size());
  while (len > 0 && text[static_cast<std::size_t>(len - 1)] == ' ') --len;
  if (cols <= 0) return len == 0;
  int pos = 0;
  while (pos < len) {
    if (static_cast<int>(lines.size()) == rows) return false;
    int rest = len - pos;
    if (rest <= cols) {
      lines.emplace_back(pos, rest);
      break;
    }
    if (!wrap) {
      lines.emplace_back(pos, cols);
      pos += cols;
      continue;
    }
    if (text[static_cast<std::size_t>(pos + cols)] == ' ') {
      lines.emplace_back(pos, cols);
      pos += cols + 1;
      continue;
    }
    int sp = -1;
    for (int i = pos + cols - 1; i > pos; --i)
      if (text[static_cast<std::size_t>(i)] == ' ') {
        sp = i;
        break;
      }
    if (sp > pos) {
      lines.emplace_back(pos, sp - pos);
      pos = sp + 1;
    } else {
      lines.emplace_back(pos, cols);
      pos += cols;
    }
  }
  return true;
}

namespace {
// The rows a multi-line field shows for the text, each padded to the width
// (cut into rows when it does not fit wrapped).
std::vector<std::string> MultiRows(const Item& it, const std::string& text) {
  std::vector<std::pair<int, int>> lines;
  if (!LayoutLines(text, it.rows, it.cols, it.has(kLeftJustify), lines))
    LayoutLines(text, it.rows, it.cols, false, lines);
  std::vector<std::string> rows(static_cast<std::size_t>(std::max(it.rows, 0)));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r < lines.size())
      rows[r] = text.substr(static_cast<std::size_t>(lines[r].first),
                            static_cast<std::size_t>(lines[r].second));
    rows[r].resize(static_cast<std::size_t>(it.cols), ' ');
  }
  return rows;
}
}  // namespace

void DrawMultiLine(WindowState& w, int n, const std::string& text, int hue) {
  const Item& it = FieldItem(w, n);
  auto [row, col] = FieldPos(w, n);
  const std::vector<std::string> rows = MultiRows(it, text);
  for (std::size_t r = 0; r < rows.size(); ++r)
    PutText(row + static_cast<int>(r), col, rows[r], hue);
}

std::string EntryText(const WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  if (it.picture.none()) return {};
  return FormatValue(it.picture, it.var);
}

int MultiCapacity(const Item& it) {
  int cap = it.rows * it.cols;
  if (it.var.capacity() > 0) cap = std::min(cap, it.var.capacity());
  return std::max(cap, 0);
}

std::string MultiVarText(const Item& it) {
  std::string t = it.var.text();
  std::size_t cap = static_cast<std::size_t>(MultiCapacity(it));
  if (t.size() > cap) t.resize(cap);
  return t;
}

std::string MenuOptionValue(const Item& it, const MenuOption& o) {
  if (it.picture.kind == Picture::Kind::Text) {
    std::string s = o.text;
    s.resize(static_cast<std::size_t>(it.picture.width), ' ');
    return s;
  }
  return o.text;
}

// The menu entry the variable names (0: none).
int MenuEntryOfVar(const WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  const std::string var = it.var.text();
  const std::string_view v = text::Trim(var);
  if (v.empty()) return 0;
  for (std::size_t i = 0; i < it.options.size(); ++i)
    if (text::SameFolded(text::Trim(MenuOptionValue(it, it.options[i])), v))
      return static_cast<int>(i) + 1;
  return 0;
}

void DrawMenuOption(WindowState& w, int n, int k, bool selected) {
  const Item& it = FieldItem(w, n);
  int flat = FieldFlat(w, n);
  const MenuOption& o = it.options[static_cast<std::size_t>(k - 1)];
  int hue = w.optionHue[static_cast<std::size_t>(flat)][static_cast<std::size_t>(k - 1)];
  if (selected)
    hue = o.selectedHue >= 0 ? o.selectedHue
                             : (it.selectedHue >= 0 ? it.selectedHue : ReverseHue(hue));
  PutText(w.rect.row + o.row - 1, w.rect.col + o.col - 1, o.text, hue);
}

void DrawField(WindowState& w, int n, bool selected) {
  const Item& it = FieldItem(w, n);
  int flat = FieldFlat(w, n);
  int hue = selected ? SelectedHue(w, flat) : w.itemHue[static_cast<std::size_t>(flat)];
  auto [row, col] = FieldPos(w, n);
  switch (it.kind) {
    case ItemKind::Entry:
      if (!it.picture.none()) PutText(row, col, EntryText(w, n), hue);
      break;
    case ItemKind::Pause:
      PutText(row, col, it.text, hue);
      break;
    case ItemKind::Menu:
      for (int k = 1; k <= static_cast<int>(it.options.size()); ++k) DrawMenuOption(w, n, k, false);
      break;
    case ItemKind::MultiLine: {
      std::string t = MultiVarText(it);
      w.multiText[static_cast<std::size_t>(n - 1)] = t;
      DrawMultiLine(w, n, t, hue);
      break;
    }
    default:
      break;
  }
}

bool StoreEntryText(WindowState& w, int n, const std::string& text) {
  const Item& it = FieldItem(w, n);
  if (it.picture.none()) return true;
  return ParseValue(it.picture, text, it.var);
}

void UpdateField(WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  auto [row, col] = FieldPos(w, n);
  switch (it.kind) {
    case ItemKind::Entry:
      if (!it.picture.none()) StoreEntryText(w, n, ScreenText(row, col, it.picture.width));
      break;
    case ItemKind::Menu: {
      int k = w.menuChoice[static_cast<std::size_t>(n - 1)];
      if (k >= 1 && k <= static_cast<int>(it.options.size()))
        it.var.setText(MenuOptionValue(it, it.options[static_cast<std::size_t>(k - 1)]));
      break;
    }
    case ItemKind::MultiLine: {
      // The text last shown or edited, when the screen still shows it;
      // otherwise the rows as they stand.
      const std::string& known = w.multiText[static_cast<std::size_t>(n - 1)];
      const bool wrap = it.has(kLeftJustify);
      const std::vector<std::string> shown = MultiRows(it, known);
      bool same = true;
      for (std::size_t r = 0; r < shown.size() && same; ++r)
        same = shown[r] == ScreenText(row + static_cast<int>(r), col, it.cols);
      if (same) {
        it.var.setText(known);
      } else {
        std::string all;
        for (int r = 0; r < it.rows; ++r) {
          std::string s = ScreenText(row + r, col, it.cols);
          if (wrap) {
            s.resize(text::TrimRight(s).size());
            if (!all.empty() && !s.empty()) all += ' ';
          }
          all += s;
        }
        it.var.setText(all);
        w.multiText[static_cast<std::size_t>(n - 1)] = MultiVarText(it);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace detail

using namespace detail;

namespace {

// Origin of window-relative drawing positions.
std::pair<int, int> Origin() {
  WindowState* w = Top();
  return w ? std::pair<int, int>{w->rect.row, w->rect.col} : std::pair<int, int>{1, 1};
}

bool ValidField(const WindowState* w, int n) { return w && n >= 1 && n <= w->def->fieldCount(); }

void RestoreWindow(WindowState& w) {
  std::size_t i = 0;
  for (int r = 0; r < w.rect.rows; ++r)
    for (int c = 0; c < w.rect.cols; ++c) {
      int row = w.rect.row + r, col = w.rect.col + c;
      if (VirtualScreen::inside(row, col)) Vs().at(row, col) = w.saved[i];
      ++i;
    }
  Service& s = Svc();
  s.hue = w.prevHue;
  s.area = w.prevArea;
  Vs().cursorVisible = w.prevCursorVisible;
  Vs().cursorRow = w.prevCursorRow;
  Vs().cursorCol = w.prevCursorCol;
}

void DrawDisplayItem(WindowState& w, int flat);

int ResolveHue(const Item& it, int row, int col, int fallback) {
  int base =
      it.hue >= 0 ? it.hue : (VirtualScreen::inside(row, col) ? Vs().at(row, col).attr : fallback);
  return ModifiedHue(it, base);
}

void OpenState(WindowState& w) {
  const ScreenDef& d = *w.def;
  Service& s = Svc();
  w.prevHue = s.hue;
  w.prevArea = s.area;
  w.prevCursorVisible = Vs().cursorVisible;
  w.prevCursorRow = Vs().cursorRow;
  w.prevCursorCol = Vs().cursorCol;

  if (d.rows <= 0) {
    w.rect = Rect{1, 1, kRows, kCols};
  } else {
    int cols = d.cols > 0 ? d.cols : kCols;
    if (d.posRow && d.posCol)
      w.rect = PlaceWindow(d.rows, cols, d.posRow->get() - 1, d.posCol->get(), 0);
    else
      w.rect = PlaceWindow(d.rows, cols, s.area.row, s.area.col, s.area.width);
  }
  w.saved.clear();
  w.saved.reserve(static_cast<std::size_t>(w.rect.rows * w.rect.cols));
  for (int r = 0; r < w.rect.rows; ++r)
    for (int c = 0; c < w.rect.cols; ++c) {
      int row = w.rect.row + r, col = w.rect.col + c;
      w.saved.push_back(VirtualScreen::inside(row, col) ? Vs().at(row, col) : Cell{});
    }
  w.hue = d.hue ? (*d.hue & 0xFF) : s.hue;
  if (!d.seeThrough)
    for (int r = 0; r < w.rect.rows; ++r)
      for (int c = 0; c < w.rect.cols; ++c)
        Vs().put(w.rect.row + r, w.rect.col + c, ' ', static_cast<std::uint8_t>(w.hue));
  s.hue = w.hue;

  const auto& flat = d.flat();
  int nf = d.fieldCount();
  w.itemHue.assign(flat.size(), w.hue);
  w.optionHue.assign(flat.size(), {});
  w.edited.assign(static_cast<std::size_t>(nf), false);
  w.menuChoice.assign(static_cast<std::size_t>(nf), 0);
  w.multiText.assign(static_cast<std::size_t>(nf), {});
  w.next = 1;
  w.last = 0;
  w.complete = false;
  w.choice = 0;
  w.redirect = 0;

  int fieldNo = 0;
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const Item& it = *flat[i].item;
    int fi = static_cast<int>(i);
    if (it.isField()) ++fieldNo;
    auto [row, col] = ItemPos(w, fi, 1);
    w.itemHue[i] = ResolveHue(it, row, col, w.hue);
    int hue = w.itemHue[i];
    bool inBlock = flat[i].repeat >= 0;
    int reps = Repetitions(w, fi);
    switch (it.kind) {
      case ItemKind::Text:
        for (int k = 1; k <= reps; ++k) {
          auto [r, c] = ItemPos(w, fi, k);
          PutText(r, c, it.text, hue);
        }
        break;
      case ItemKind::Paint:
        for (int k = 1; k <= reps; ++k) {
          auto [r0, c0] = ItemPos(w, fi, k);
          for (int r = 0; r < it.rows; ++r)
            for (int c = 0; c < it.cols; ++c) {
              int row2 = r0 + r, col2 = c0 + c;
              if (!VirtualScreen::inside(row2, col2)) continue;
              if (it.seeThrough) {
                int wr = row2 - w.rect.row, wc = col2 - w.rect.col;
                if (wr >= 0 && wr < w.rect.rows && wc >= 0 && wc < w.rect.cols)
                  Vs().at(row2, col2) = w.saved[static_cast<std::size_t>(wr * w.rect.cols + wc)];
              } else {
                Vs().put(row2, col2, ' ', static_cast<std::uint8_t>(hue));
              }
            }
        }
        break;
      case ItemKind::Display:
        if (!inBlock) DrawDisplayItem(w, fi);
        break;
      case ItemKind::Menu:
        for (const MenuOption& o : it.options) {
          int orow = w.rect.row + o.row - 1, ocol = w.rect.col + o.col - 1;
          w.optionHue[i].push_back(ResolveHue(it, orow, ocol, w.hue));
        }
        DrawField(w, fieldNo, false);
        break;
      case ItemKind::Entry:
      case ItemKind::Pause:
      case ItemKind::MultiLine:
        if (!inBlock) DrawField(w, fieldNo, false);
        break;
      default:
        break;
    }
  }
}

void DrawDisplayItem(WindowState& w, int flat) {
  const Item& it = *w.def->flat()[static_cast<std::size_t>(flat)].item;
  int rep = RepeatIndex(w, flat);
  if (rep < 1 || rep > Repetitions(w, flat)) return;
  auto [row, col] = ItemPos(w, flat, rep);
  Picture p = it.picture;
  if (p.none()) {
    p.kind = it.var.isNumber() ? Picture::Kind::Number : Picture::Kind::Text;
    p.width = it.width;
    p.decimals = it.width >= it.var.decimals() + 2 ? it.var.decimals() : 0;
  }
  if (p.width > 0)
    PutText(row, col, FormatValue(p, it.var), w.itemHue[static_cast<std::size_t>(flat)]);
}

void ClampRange(const WindowState* w, int& first, int& last) {
  int n = w ? w->def->fieldCount() : 0;
  first = std::max(first, 1);
  last = std::min(last, n);
}

}  // namespace

namespace detail {
bool ShowMessageLine(WindowState& w, std::string_view text) {
  const Var& message = Svc().messageVar;
  if (message.empty()) return false;
  const auto& flat = w.def->flat();
  for (std::size_t i = 0; i < flat.size(); ++i) {
    const Item& it = *flat[i].item;
    if (it.kind != ItemKind::Display || flat[i].repeat >= 0 ||
        it.var.address() != message.address())
      continue;
    if (text.empty()) {
      DrawDisplayItem(w, static_cast<int>(i));
      return true;
    }
    const int width = it.picture.none() ? it.width : it.picture.width;
    std::string shown(text.substr(0, static_cast<std::size_t>(std::max(0, width))));
    const std::size_t left = (static_cast<std::size_t>(width) - shown.size()) / 2;
    shown.insert(0, left, ' ');
    shown.resize(static_cast<std::size_t>(width), ' ');
    auto [row, col] = ItemPos(w, static_cast<int>(i), 1);
    PutText(row, col, shown, w.itemHue[i]);
    return true;
  }
  return false;
}

void DrawDisplays(WindowState& w, bool inBlocks) {
  const auto& flat = w.def->flat();
  for (std::size_t i = 0; i < flat.size(); ++i)
    if (flat[i].item->kind == ItemKind::Display && (inBlocks || flat[i].repeat < 0))
      DrawDisplayItem(w, static_cast<int>(i));
}
}  // namespace detail

// ---------------------------------------------------------------- windows ---

Rect PlaceWindow(int rows, int cols, int anchorRow, int anchorCol, int offset) {
  if (rows <= 0) return Rect{1, 1, kRows, kCols};
  if (cols <= 0) cols = kCols;
  rows = std::min(rows, kRows);
  cols = std::min(cols, kCols);
  int a = anchorRow;
  int top;
  if (kRows - a >= rows)
    top = a + 1;
  else if (a - 1 < rows)
    top = (kRows - rows) / 2 + 1;
  else
    top = a - rows;
  int e = std::clamp(anchorCol, 1, kCols);
  int left;
  if (kCols + 1 - e - offset >= cols)
    left = e + offset;
  else if (e < cols)
    left = (kCols - cols) / 2 + 1;
  else
    left = e - cols + 1;
  // Anchors outside the screen (a row 0 given, say) must not cut a window off.
  top = std::clamp(top, 1, kRows - rows + 1);
  left = std::clamp(left, 1, kCols - cols + 1);
  return Rect{top, left, rows, cols};
}

Area LastArea() { return Svc().area; }

Window& Window::operator=(Window&& o) noexcept {
  if (this != &o) {
    Close();
    id_ = o.id_;
    o.id_ = 0;
  }
  return *this;
}

void Window::Open(const ScreenDef& def) {
  Close();
  Service& s = Svc();
  auto w = std::make_unique<WindowState>();
  w->id = s.nextId++;
  w->def = &def;
  id_ = w->id;
  s.stack.push_back(std::move(w));
  OpenState(*s.stack.back());
}

void Window::Close() {
  if (id_ == 0) return;
  auto& st = Svc().stack;
  auto it = std::find_if(st.begin(), st.end(), [&](const auto& w) { return w->id == id_; });
  id_ = 0;
  if (it == st.end()) return;
  std::size_t pos = static_cast<std::size_t>(it - st.begin());
  while (st.size() > pos) {
    RestoreWindow(*st.back());
    st.pop_back();
  }
}

bool Window::isOpen() const {
  if (id_ == 0) return false;
  for (const auto& w : Svc().stack)
    if (w->id == id_) return true;
  return false;
}

Rect Window::rect() const {
  for (const auto& w : Svc().stack)
    if (w->id == id_) return w->rect;
  return Rect{1, 1, 0, 0};
}

const ScreenDef* Window::def() const {
  for (const auto& w : Svc().stack)
    if (w->id == id_) return w->def;
  return nullptr;
}

int OpenWindows() { return static_cast<int>(Svc().stack.size()); }

std::uint32_t TopWindowId() {
  const WindowState* w = Top();
  return w ? w->id : 0;
}

bool WindowIdOpen(std::uint32_t id) {
  if (id == 0) return false;
  for (const auto& w : Svc().stack)
    if (w->id == id) return true;
  return false;
}

void AbandonWindows() { Svc().stack.clear(); }

void ResetService() {
  Service& s = Svc();
  s.stack.clear();
  s.hue = 0x07;
  s.area = Area{};
  s.alerts.clear();
  s.insert = true;
  s.inAccept = false;
  s.helpHook = nullptr;
  Vs().fill(Cell{' ', 0x07});
  Vs().cursorVisible = false;
  Vs().cursorRow = 1;
  Vs().cursorCol = 1;
  ResetKeyboard();
}

// ------------------------------------------------------ field operations ---

void Select(int field) {
  WindowState* w = Top();
  if (!ValidField(w, field)) return;
  w->next = field;
  w->complete = false;
  if (Svc().inAccept) w->redirect = field;
}

void SelectCurrent() {
  WindowState* w = Top();
  if (!w) return;
  Select(w->next);
}

void SelectNext() {
  WindowState* w = Top();
  if (!w || w->def->fieldCount() == 0) return;
  int cur = w->last ? w->last : w->next;
  Select(cur >= w->def->fieldCount() ? 1 : cur + 1);
}

void SelectPrevious() {
  WindowState* w = Top();
  if (!w || w->def->fieldCount() == 0) return;
  int cur = w->last ? w->last : w->next;
  Select(cur <= 1 ? 1 : cur - 1);
}

void Select() {
  if (WindowState* w = Top()) w->complete = true;
}

bool CompleteMode() {
  WindowState* w = Top();
  return w && w->complete;
}

int Field() {
  WindowState* w = Top();
  return w ? w->last : 0;
}

int NextField() {
  WindowState* w = Top();
  return w && w->def->fieldCount() ? w->next : 0;
}

int Fields() {
  WindowState* w = Top();
  return w ? w->def->fieldCount() : 0;
}

int Choice() {
  WindowState* w = Top();
  return w ? w->choice : 0;
}

void Display() {
  WindowState* w = Top();
  if (!w) return;
  Display(1, w->def->fieldCount());
  DrawDisplays(*w, true);
}

void Display(int first) { Display(first, first); }

void Display(int first, int last) {
  WindowState* w = Top();
  ClampRange(w, first, last);
  for (int n = first; n <= last; ++n) {
    int flat = FieldFlat(*w, n);
    int rep = RepeatIndex(*w, flat);
    if (rep >= 1 && rep <= Repetitions(*w, flat)) DrawField(*w, n, false);
  }
}

void DisplayItems() {
  if (WindowState* w = Top()) DrawDisplays(*w, true);
}

void Update() { Update(1, Fields()); }
void Update(int first) { Update(first, first); }
void Update(int first, int last) {
  WindowState* w = Top();
  ClampRange(w, first, last);
  for (int n = first; n <= last; ++n) UpdateField(*w, n);
}

void Erase() { Erase(1, Fields()); }
void Erase(int first) { Erase(first, first); }
void Erase(int first, int last) {
  WindowState* w = Top();
  ClampRange(w, first, last);
  for (int n = first; n <= last; ++n) {
    const Item& it = FieldItem(*w, n);
    if (it.kind == ItemKind::Entry || it.kind == ItemKind::MultiLine || it.kind == ItemKind::Menu)
      it.var.clear();
    if (it.kind == ItemKind::Entry && !it.picture.none()) {
      auto [row, col] = FieldPos(*w, n);
      PutText(row, col, std::string(static_cast<std::size_t>(it.picture.width), ' '),
              w->itemHue[static_cast<std::size_t>(FieldFlat(*w, n))]);
    } else if (it.kind == ItemKind::MultiLine) {
      DrawField(*w, n, false);
    }
  }
}

std::string Contents(int field) {
  WindowState* w = Top();
  if (!ValidField(w, field)) return {};
  const Item& it = FieldItem(*w, field);
  auto [row, col] = FieldPos(*w, field);
  switch (it.kind) {
    case ItemKind::Entry:
      return ScreenText(row, col, it.picture.width);
    case ItemKind::MultiLine: {
      std::string s;
      for (int r = 0; r < it.rows; ++r) s += ScreenText(row + r, col, it.cols);
      return s;
    }
    case ItemKind::Point:
      return ScreenText(row, col, it.cols);
    case ItemKind::Pause:
      return ScreenText(row, col, static_cast<int>(it.text.size()));
    case ItemKind::Menu: {
      int k = w->menuChoice[static_cast<std::size_t>(field - 1)];
      if (k < 1) k = MenuEntryOfVar(*w, field);
      if (k < 1 || k > static_cast<int>(it.options.size())) return {};
      const MenuOption& o = it.options[static_cast<std::size_t>(k - 1)];
      return ScreenText(w->rect.row + o.row - 1, w->rect.col + o.col - 1,
                        static_cast<int>(o.text.size()));
    }
    default:
      return {};
  }
}

int Row() {
  WindowState* w = Top();
  return w ? w->rect.row : 0;
}
int Col() {
  WindowState* w = Top();
  return w ? w->rect.col : 0;
}
int Rows() {
  WindowState* w = Top();
  return w ? w->rect.rows : 0;
}
int Cols() {
  WindowState* w = Top();
  return w ? w->rect.cols : 0;
}
int Row(int field) {
  WindowState* w = Top();
  return ValidField(w, field) ? FieldPos(*w, field).first : 0;
}
int Col(int field) {
  WindowState* w = Top();
  return ValidField(w, field) ? FieldPos(*w, field).second : 0;
}
int Rows(int field) {
  WindowState* w = Top();
  if (!ValidField(w, field)) return 0;
  const Item& it = FieldItem(*w, field);
  return (it.kind == ItemKind::Point || it.kind == ItemKind::MultiLine) ? it.rows : 1;
}
int Cols(int field) {
  WindowState* w = Top();
  return ValidField(w, field) ? FieldWidth(*w, field) : 0;
}

// ------------------------------------------------------------------ alerts ---

bool Alert(int key) { return Alert(key, key); }

bool Alert(int low, int high) {
  auto& a = Svc().alerts;
  if (low > high) std::swap(low, high);
  // Arming what is armed already takes no entry (the accept step arms its
  // keys on every pass).
  for (auto [lo, hi] : a)
    if (lo <= low && high <= hi) return true;
  if (a.size() >= 16) return false;
  a.emplace_back(low, high);
  return true;
}

void Alert() { Svc().alerts.clear(); }

bool Alerted(int key) {
  for (auto [lo, hi] : Svc().alerts)
    if (key >= lo && key <= hi) return true;
  return false;
}

bool InsertMode() { return Svc().insert; }
void SetInsertMode(bool on) { Svc().insert = on; }

// -------------------------------------------------------------------- help ---

std::string HelpId(int field) {
  WindowState* w = Top();
  if (!w) return {};
  if (ValidField(w, field) && !FieldItem(*w, field).help.empty()) return FieldItem(*w, field).help;
  return w->def->help;
}

void Help() { Help(NextField()); }
void Help(int field) { ShowHelpTopic(HelpId(field)); }

void ShowHelpTopic(std::string_view topic) {
  auto hook = Svc().helpHook;  // copy: the help window may replace it
  if (hook)
    hook(std::string(topic));
  else
    Beep();
}

void SetMessageLine(const Var& v) { Svc().messageVar = v; }

void Window::OnListKey(std::function<void(int key)> hook) {
  for (const auto& w : Svc().stack)
    if (w->id == id_) w->listKeyHook = std::move(hook);
}

void SetHelpHook(std::function<void(const std::string& topic)> hook) {
  Svc().helpHook = std::move(hook);
}

// ---------------------------------------------------------- direct drawing ---

void Show(int row, int col, std::string_view text) {
  auto [r0, c0] = Origin();
  PutText(r0 + row - 1, c0 + col - 1, text, Svc().hue);
  SetArea(r0 + row - 1, c0 + col - 1, static_cast<int>(text.size()));
}

void Show(int row, int col, const Var& v, std::string_view picture) {
  auto p = Picture::Parse(picture);
  Show(row, col, p ? FormatValue(*p, v) : v.text());
}

void Blank(int row, int col, int rows, int cols) {
  auto [r0, c0] = Origin();
  for (int r = 0; r < rows; ++r)
    PutText(r0 + row - 1 + r, c0 + col - 1,
            std::string(static_cast<std::size_t>(std::max(cols, 0)), ' '), Svc().hue);
  SetArea(r0 + row - 1, c0 + col - 1, cols);
}

void Colour(int row, int col, int rows, int cols) { Colour(row, col, rows, cols, Svc().hue); }

void Colour(int row, int col, int rows, int cols, int hue) {
  auto [r0, c0] = Origin();
  for (int r = 0; r < rows; ++r) PutAttr(r0 + row - 1 + r, c0 + col - 1, cols, hue & 0xFF);
  SetArea(r0 + row - 1, c0 + col - 1, cols);
}

void Scroll(int row, int col, int rows, int cols, int count) {
  auto [r0, c0] = Origin();
  int top = r0 + row - 1, left = c0 + col - 1;
  SetArea(top, left, cols);
  if (rows <= 0 || cols <= 0 || count == 0) return;
  int n = std::min(std::abs(count), rows);
  Cell blank{' ', static_cast<std::uint8_t>(Svc().hue)};
  auto cell = [&](int r, int c) -> Cell {
    return VirtualScreen::inside(r, c) ? Vs().at(r, c) : blank;
  };
  auto set = [&](int r, int c, Cell v) {
    if (VirtualScreen::inside(r, c)) Vs().at(r, c) = v;
  };
  if (count > 0) {
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        set(top + r, left + c, r + n < rows ? cell(top + r + n, left + c) : blank);
  } else {
    for (int r = rows - 1; r >= 0; --r)
      for (int c = 0; c < cols; ++c)
        set(top + r, left + c, r - n >= 0 ? cell(top + r - n, left + c) : blank);
  }
}

void SetHue(int hue) { Svc().hue = hue & 0xFF; }
void SetHue(int fore, int back) { Svc().hue = ((back & 0x0F) << 4) | (fore & 0x0F); }
int Hue() { return Svc().hue; }
int ForeHue() { return Svc().hue & 0x0F; }
int BackHue() { return (Svc().hue >> 4) & 0x0F; }

int WindowHue() {
  WindowState* w = Top();
  return w ? w->hue : 0x07;
}
void ResetHue() { Svc().hue = WindowHue(); }

int HueAt(int row, int col) {
  auto [r0, c0] = Origin();
  int r = r0 + row - 1, c = c0 + col - 1;
  return VirtualScreen::inside(r, c) ? Vs().at(r, c).attr : 0;
}

void SetCursor(int row, int col) {
  auto [r0, c0] = Origin();
  Vs().cursorRow = std::clamp(r0 + row - 1, 1, kRows);
  Vs().cursorCol = std::clamp(c0 + col - 1, 1, kCols);
  Vs().cursorVisible = true;
}

void HideCursor() { Vs().cursorVisible = false; }

void Beep(int, int) { term::Current().Bell(); }

int ReverseHue(int hue) { return ((hue & 0x07) << 4) | ((hue >> 4) & 0x07) | (hue & 0x88); }

}  // namespace skelmar::screen
