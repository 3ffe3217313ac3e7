// ACCEPT: the field cursor, and the editors of entry, multi-line, menu, pause
// and point fields.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/screen/service.h"
#include "platform/text/ascii.h"

namespace skelmar::screen {

using namespace detail;

namespace {

enum class Outcome { Forward, Backward, Gone };

constexpr int kGone = -1;

bool Alive(std::uint32_t id) {
  for (const auto& w : Svc().stack)
    if (w->id == id) return true;
  return false;
}

// The next key for field n: function keys go to the hot-key hook first; F1
// that nobody took (and nobody armed) shows help. kGone when a hook closed the
// window.
int ReadFieldKey(WindowState& w, int n) {
  std::uint32_t id = w.id;
  for (;;) {
    int k = ReadKey();
    if (!Alive(id)) return kGone;
    if (k >= keys::kFirstHotKey && OfferHotKey(k)) {
      if (!Alive(id)) return kGone;
      continue;
    }
    if (k == keys::F(1) && !Alerted(k)) {
      Help(n);
      if (!Alive(id)) return kGone;
      continue;
    }
    return k;
  }
}

void SetCursorAbs(int row, int col) {
  Vs().cursorRow = std::clamp(row, 1, kRows);
  Vs().cursorCol = std::clamp(col, 1, kCols);
  Vs().cursorVisible = true;
}

int TextLength(const std::string& s) { return static_cast<int>(text::TrimRight(s).size()); }

bool IsBlankCell(const Cell& c) { return c.ch == ' ' || c.ch == 0; }

// --- What a number or date entry may hold while it is typed ---
// Each check gives nullopt when the text can stand in the field, otherwise
// the short reason shown in the window's message line.

using Refusal = std::optional<std::string>;

std::string Plural(int n, const char* one) {
  return std::to_string(n) + " " + one + (n == 1 ? "" : "s");
}

// A number entry holds what its picture shows and its variable keeps,
// exactly: no fifth decimal under @n9.4, no fifth digit before the point, no
// second point, no minus where the field holds no negative value.
Refusal NumberRefusal(const std::string& buf, const Picture& pic, const Var& var, bool negatives) {
  std::string t(text::Trim(buf));
  bool neg = false, point = false;
  int idigits = 0, fdigits = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (c == '-') {
      if (!negatives) return "no negative values";
      if (i != 0) return "a minus only in front";
      neg = true;
    } else if (c == '.') {
      if (pic.decimals == 0) return "whole numbers only";
      if (point) return "only one decimal point";
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point)
        ++fdigits;
      else
        ++idigits;
    } else if (c == ' ') {
      return "no blanks inside a number";
    } else {
      return pic.decimals > 0 ? "digits and a point only" : "digits only";
    }
  }
  if (fdigits > pic.decimals) return "at most " + Plural(pic.decimals, "decimal");
  const int room = pic.integerDigits() - (neg ? 1 : 0);
  if (idigits > room) {
    if (neg) return "at most " + Plural(room, "digit") + " after a minus";
    return "at most " + Plural(room, pic.decimals > 0 ? "integer digit" : "digit");
  }
  // What the variable keeps: its decimals and its range.
  const std::optional<std::int64_t> v = ParseNumber(pic, t);
  if (!v || !var.isNumber()) return std::nullopt;
  std::int64_t scaled = *v;
  int dec = pic.decimals;
  for (; dec > var.decimals(); --dec) {
    if (scaled % 10 != 0) return "at most " + Plural(var.decimals(), "decimal");
    scaled /= 10;
  }
  for (; dec < var.decimals(); ++dec) scaled *= 10;
  if (scaled > var.maxValue() || scaled < -var.maxValue()) {
    // The greatest value, shown in the picture's decimals.
    std::int64_t most = var.maxValue();
    for (int d = var.decimals(); d > pic.decimals; --d) most /= 10;
    for (int d = var.decimals(); d < pic.decimals; ++d) most *= 10;
    Picture wide = pic;
    wide.width = 30;
    return "at most " + std::string(text::Trim(FormatNumber(wide, most).value_or("")));
  }
  return std::nullopt;
}

Refusal DateRefusal(const std::string& buf) {
  std::string t(text::Trim(buf));
  int slashes = 0;
  for (char c : t) {
    if (c == '/')
      ++slashes;
    else if (c < '0' || c > '9')
      return "a date is mm/dd/yy";
  }
  if (slashes > 2) return "a date is mm/dd/yy";
  return std::nullopt;
}

// ------------------------------------------------------ text editor ---
// Entry fields (text, number, date) and multi-line texts share it.

class TextEditor {
 public:
  TextEditor(WindowState& w, int n) : w_(w), n_(n), it_(FieldItem(w, n)), flat_(FieldFlat(w, n)) {
    auto pos = FieldPos(w, n);
    row_ = pos.first;
    col_ = pos.second;
    multi_ = it_.kind == ItemKind::MultiLine;
    if (multi_) {
      wrap_ = it_.has(kLeftJustify);
      cap_ = std::max(1, MultiCapacity(it_));
      buf_ = MultiVarText(it_);
    } else {
      pic_ = it_.picture;
      cap_ = pic_.width;
      number_ = pic_.kind == Picture::Kind::Number;
      date_ = pic_.kind == Picture::Kind::Date;
      buf_ = EntryText(w, n);
      if (number_ || date_) buf_ = std::string(text::Trim(buf_));  // typed left to right
    }
    buf_.resize(static_cast<std::size_t>(cap_), ' ');
    if (it_.has(kUpper)) buf_ = text::UpperAscii(buf_);
    start_ = buf_;
    fresh_ = number_ || date_ || it_.has(kReplaceFirst);
  }

  Outcome Run() {
    int pending = 0;
    for (;;) {
      Draw();
      int k = pending ? pending : ReadFieldKey(w_, n_);
      pending = 0;
      if (k == kGone) return Outcome::Gone;
      // Typing into the last column leaves the cursor on it, as if after
      // it: a Backspace straight after takes that character away.
      const bool pastEnd = pastEnd_;
      pastEnd_ = false;
      ClearMessage();
      if (Alerted(k)) {
        StoreLenient();
        return Outcome::Forward;
      }
      switch (k) {
        case keys::Enter:
          if (Complete()) return Outcome::Forward;
          break;
        case keys::Down:
          if (multi_ && MoveLine(+1)) break;
          if (Complete()) return Outcome::Forward;
          break;
        case keys::Up:
          if (multi_ && MoveLine(-1)) break;
          Leave();
          return Outcome::Backward;
        case keys::Esc:
          if (buf_ != start_) {
            buf_ = start_;
            pos_ = 0;
            fresh_ = number_ || date_ || it_.has(kReplaceFirst);
            break;
          }
          Leave();
          return Outcome::Backward;
        case keys::Left:
          fresh_ = false;
          if (pos_ > 0)
            --pos_;
          else
            Beep();
          break;
        case keys::Right:
          fresh_ = false;
          if (pos_ < MaxPos()) {
            ++pos_;
          } else if (it_.has(kAutoAdvance)) {
            if (Complete()) return Outcome::Forward;
          } else {
            Beep();
          }
          break;
        case keys::Home:
          fresh_ = false;
          pos_ = 0;
          break;
        case keys::End: {
          fresh_ = false;
          int e = std::min(TextLength(buf_), MaxPos());
          pos_ = (pos_ == e) ? MaxPos() : e;
          break;
        }
        case keys::CtrlLeft:
          fresh_ = false;
          while (pos_ > 0 && buf_[Idx(pos_ - 1)] == ' ') --pos_;
          while (pos_ > 0 && buf_[Idx(pos_ - 1)] != ' ') --pos_;
          break;
        case keys::CtrlRight: {
          fresh_ = false;
          int p = pos_;
          while (p < cap_ && buf_[Idx(p)] != ' ') ++p;
          while (p < cap_ && buf_[Idx(p)] == ' ') ++p;
          if (p >= cap_) p = std::min(TextLength(buf_), MaxPos());
          pos_ = std::min(p, MaxPos());
          break;
        }
        case keys::Backspace:
          fresh_ = false;
          if (pastEnd && buf_[Idx(cap_ - 1)] != ' ') {
            std::string c = buf_;
            c[Idx(cap_ - 1)] = ' ';
            if (Accepts(c)) buf_ = c;
          } else if (pos_ > 0) {
            std::string c = buf_;
            c.erase(Idx(pos_ - 1), 1);
            c += ' ';
            if (Accepts(c)) {
              buf_ = c;
              --pos_;
            }
          } else {
            Beep();
          }
          break;
        case keys::Del: {
          fresh_ = false;
          std::string c = buf_;
          c.erase(Idx(pos_), 1);
          c += ' ';
          if (Accepts(c)) buf_ = c;
          break;
        }
        case keys::Ins:
          SetInsertMode(!InsertMode());
          break;
        case keys::CtrlHome:
          fresh_ = false;
          buf_.assign(static_cast<std::size_t>(cap_), ' ');
          pos_ = 0;
          break;
        case keys::CtrlEnd:
          fresh_ = false;
          for (int i = pos_; i < cap_; ++i) buf_[Idx(i)] = ' ';
          break;
        case keys::KeypadStar:
          fresh_ = false;
          if (buf_.back() == ' ') {
            std::string c = buf_;
            c.insert(Idx(pos_), 1, ' ');
            c.pop_back();
            if (Accepts(c)) buf_ = c;
          } else {
            Beep();
          }
          break;
        default:
          if (k == keys::Ctrl('V')) {
            int code = ReadCharCode(pending);
            if (code == kGone) return Outcome::Gone;
            if (code > 0 && Type(code)) return Outcome::Forward;
          } else if (k >= 32 && k <= 255) {
            if (Type(k)) return Outcome::Forward;
          } else if (k == keys::NotInCodePage) {
            Refuse("not a code page 437 character");
          } else {
            Beep();
          }
          break;
      }
    }
  }

  // Complete mode: the field as it stands completes as if Enter were pressed.
  // False when its required test fails or its text cannot be stored.
  bool CompleteNow() { return Complete(/*quiet=*/true); }

 private:
  static std::size_t Idx(int i) { return static_cast<std::size_t>(i); }
  int MaxPos() const {
    if (multi_ && wrap_) return std::min(TextLength(buf_), cap_ - 1);
    return cap_ - 1;
  }

  bool EditInsert() const {
    if (it_.has(kInsertMode)) return true;
    if (it_.has(kOverwriteMode)) return false;
    return InsertMode();
  }

  // Why the candidate text cannot stand in the field; nullopt when it can.
  Refusal Check(const std::string& c) const {
    if (number_) return NumberRefusal(c, pic_, it_.var, Negatives());
    if (date_) return DateRefusal(c);
    if (multi_ && wrap_) {
      std::vector<std::pair<int, int>> lines;
      if (!LayoutLines(c, it_.rows, it_.cols, true, lines)) return "the text is full";
    }
    return std::nullopt;
  }
  bool Negatives() const { return it_.var.holdsNegative() && !it_.has(kNoNegative); }

  // Whether the candidate text can stand in the field; when it cannot, the
  // field refuses it aloud.
  bool Accepts(const std::string& c) {
    const Refusal why = Check(c);
    if (!why) return true;
    Refuse(*why);
    return false;
  }

  // A beep, and the reason in the window's message line until the next key.
  void Refuse(const std::string& why) {
    Beep();
    if (!why.empty() && ShowMessageLine(w_, why)) messageShown_ = true;
  }
  void ClearMessage() {
    if (!messageShown_) return;
    messageShown_ = false;
    ShowMessageLine(w_, "");
  }

  // Types one character; true when that completed the field (auto-advance).
  bool Type(int code) {
    char ch = static_cast<char>(code);
    if (it_.has(kUpper)) ch = text::UpperAscii(ch);
    std::string c = fresh_ ? std::string(static_cast<std::size_t>(cap_), ' ') : buf_;
    int p = fresh_ ? 0 : pos_;
    if (EditInsert()) {
      if (c.back() != ' ') {
        // Full: a number says what it cannot hold, any field that it is full.
        c.insert(Idx(p), 1, ch);
        const Refusal why = number_ ? Check(c) : std::nullopt;
        Refuse(why ? *why : "the field is full");
        return false;
      }
      c.insert(Idx(p), 1, ch);
      c.pop_back();
    } else {
      c[Idx(p)] = ch;
    }
    if (!Accepts(c)) return false;
    fresh_ = false;
    buf_ = c;
    pos_ = p + 1;
    if (pos_ >= cap_) {
      pos_ = cap_ - 1;
      pastEnd_ = true;
      if (it_.has(kAutoAdvance)) return Complete();
    }
    return false;
  }

  // Ctrl-V: up to three decimal digits give a character code 1-255. A key
  // that is not a digit ends the code early and is then handled as typed
  // (returned in `pending`). 0 when nothing is to be typed.
  int ReadCharCode(int& pending) {
    int code = 0, digits = 0;
    while (digits < 3) {
      int k = ReadFieldKey(w_, n_);
      if (k == kGone) return kGone;
      if (k < '0' || k > '9') {
        pending = k;
        break;
      }
      code = code * 10 + (k - '0');
      ++digits;
    }
    if (digits == 0) return 0;
    if (code < 1 || code > 255) {
      Beep();
      return 0;
    }
    return code;
  }

  // Cursor position on the screen.
  std::pair<int, int> CursorCell() const {
    if (!multi_) return {row_, col_ + pos_};
    if (!wrap_) return {row_ + pos_ / it_.cols, col_ + pos_ % it_.cols};
    std::vector<std::pair<int, int>> lines;
    LayoutLines(buf_, it_.rows, it_.cols, true, lines);
    int line = 0, colIn = pos_;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      auto [s, l] = lines[i];
      bool nextStartsHere = i + 1 < lines.size() && lines[i + 1].first == pos_;
      if (pos_ >= s && pos_ <= s + l && !nextStartsHere) {
        line = static_cast<int>(i);
        colIn = pos_ - s;
        break;
      }
      line = static_cast<int>(i) + 1;
      colIn = 0;
    }
    if (colIn >= it_.cols) {
      if (line + 1 < it_.rows) {
        ++line;
        colIn = 0;
      } else {
        colIn = it_.cols - 1;
      }
    }
    line = std::min(line, it_.rows - 1);
    return {row_ + line, col_ + colIn};
  }

  // Multi-line: the cursor to the line above / below at the same column;
  // false when there is none (the field is then left that way).
  bool MoveLine(int dir) {
    fresh_ = false;
    if (!wrap_) {
      int p = pos_ + dir * it_.cols;
      if (p < 0 || p >= cap_) return false;
      pos_ = p;
      return true;
    }
    std::vector<std::pair<int, int>> lines;
    LayoutLines(buf_, it_.rows, it_.cols, true, lines);
    auto [r, c] = CursorCell();
    int line = r - row_, colIn = c - col_;
    int target = line + dir;
    if (target < 0 || target >= static_cast<int>(lines.size())) return false;
    auto [s, l] = lines[static_cast<std::size_t>(target)];
    pos_ = std::min(s + std::min(colIn, l), MaxPos());
    return true;
  }

  void Draw() {
    int hue = SelectedHue(w_, flat_);
    if (multi_)
      DrawMultiLine(w_, n_, buf_, hue);
    else
      PutText(row_, col_, buf_, hue);
    auto [r, c] = CursorCell();
    SetCursorAbs(r, c);
  }

  // Leaving backward: what was typed is discarded.
  void Leave() {
    HideCursor();
    DrawField(w_, n_, false);
  }

  std::string Finished() const {
    std::string t = buf_;
    if (!multi_ && !number_ && !date_ && it_.has(kLeftJustify)) {
      t = std::string(text::TrimLeft(t));
      t.resize(static_cast<std::size_t>(cap_), ' ');
    }
    return t;
  }

  bool FailsRequired(const std::string& t) const {
    if (!it_.has(kRequired)) return false;
    if (number_) {
      auto v = ParseNumber(pic_, t);
      return !v || *v == 0;
    }
    return text::IsBlank(t);
  }

  bool Store(const std::string& t) {
    if (multi_) {
      std::string v = t.substr(0, Idx(TextLength(t)));
      it_.var.setText(v);
      w_.multiText[Idx(n_ - 1)] = MultiVarText(it_);
      return true;
    }
    if (StoreEntryText(w_, n_, t)) return true;
    return t == start_;  // unchanged: the variable keeps its value
  }

  bool Complete(bool quiet = false) {
    std::string t = Finished();
    if (FailsRequired(t) || !Store(t)) {
      if (!quiet) Beep();
      return false;
    }
    HideCursor();
    DrawField(w_, n_, false);
    return true;
  }

  // An armed key: stored when it can be, never a wrong value.
  void StoreLenient() {
    Store(Finished());
    HideCursor();
    DrawField(w_, n_, false);
  }

  WindowState& w_;
  int n_;
  const Item& it_;
  int flat_;
  int row_ = 1, col_ = 1;
  bool multi_ = false, wrap_ = false, number_ = false, date_ = false;
  Picture pic_;
  int cap_ = 1;
  std::string buf_, start_;
  int pos_ = 0;
  bool fresh_ = false;         // the first character typed replaces the value
  bool pastEnd_ = false;       // the last key typed filled the last column
  bool messageShown_ = false;  // a refusal's reason is in the message line
};

// ------------------------------------------------------------ menus ---

int MenuStart(WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  int count = static_cast<int>(it.options.size());
  int k = MenuEntryOfVar(w, n);
  if (k < 1) k = w.menuChoice[static_cast<std::size_t>(n - 1)];
  if (k < 1 || k > count) k = 1;
  return k;
}

void MenuChoose(WindowState& w, int n, int k) {
  const Item& it = FieldItem(w, n);
  it.var.setText(MenuOptionValue(it, it.options[static_cast<std::size_t>(k - 1)]));
  w.menuChoice[static_cast<std::size_t>(n - 1)] = k;
  w.choice = k;
}

Outcome EditMenu(WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  int count = static_cast<int>(it.options.size());
  if (count == 0) return Outcome::Forward;
  int k = MenuStart(w, n);
  HideCursor();
  for (;;) {
    w.choice = k;
    w.menuChoice[static_cast<std::size_t>(n - 1)] = k;
    DrawMenuOption(w, n, k, true);
    int key = ReadFieldKey(w, n);
    if (key == kGone) return Outcome::Gone;
    DrawMenuOption(w, n, k, false);
    if (Alerted(key)) {
      MenuChoose(w, n, k);
      return Outcome::Forward;
    }
    switch (key) {
      case keys::Enter:
        MenuChoose(w, n, k);
        return Outcome::Forward;
      case keys::Up:
      case keys::Left:
        if (count == 1) return Outcome::Backward;
        k = k > 1 ? k - 1 : count;
        break;
      case keys::Down:
      case keys::Right:
        if (count == 1) {
          MenuChoose(w, n, k);
          return Outcome::Forward;
        }
        k = k < count ? k + 1 : 1;
        break;
      case keys::Home:
        k = 1;
        break;
      case keys::End:
        k = count;
        break;
      case keys::Esc:
        return Outcome::Backward;
      default: {
        int hit = 0;
        if (key > 32 && key <= 255) {
          char c = static_cast<char>(key);
          auto lower = [](char x) {
            return (x >= 'A' && x <= 'Z') ? static_cast<char>(x - 'A' + 'a') : x;
          };
          for (int i = 0; i < count && !hit; ++i) {
            char h = it.options[static_cast<std::size_t>(i)].hot;
            if (h && lower(h) == lower(c)) hit = i + 1;
          }
        }
        if (hit) {
          MenuChoose(w, n, hit);
          return Outcome::Forward;
        }
        Beep();
        break;
      }
    }
  }
}

// ------------------------------------------------------------ pause ---

Outcome EditPause(WindowState& w, int n) {
  HideCursor();
  DrawField(w, n, true);
  int key = ReadFieldKey(w, n);
  if (key == kGone) return Outcome::Gone;
  DrawField(w, n, false);
  if (!Alerted(key) && (key == keys::Esc || key == keys::Up)) return Outcome::Backward;
  return Outcome::Forward;
}

// ------------------------------------------------------ point (list bar) ---

class ListBar {
 public:
  ListBar(WindowState& w, int n) : w_(w), n_(n), it_(FieldItem(w, n)), flat_(FieldFlat(w, n)) {
    block_ = RepeatBlock(w, flat_);
    rows_ = Repetitions(w, flat_);
  }

  int Rows() const { return rows_; }

  bool Empty(int i) const {
    auto [r0, c0] = ItemPos(w_, flat_, i);
    for (int r = 0; r < std::max(1, it_.rows); ++r)
      for (int c = 0; c < it_.cols; ++c)
        if (VirtualScreen::inside(r0 + r, c0 + c) && !IsBlankCell(Vs().at(r0 + r, c0 + c)))
          return false;
    return true;
  }
  int FirstFilled() const {
    for (int i = 1; i <= rows_; ++i)
      if (!Empty(i)) return i;
    return 0;
  }
  int LastFilled() const {
    for (int i = rows_; i >= 1; --i)
      if (!Empty(i)) return i;
    return 0;
  }

  void SetIndex(int i) {
    if (block_) block_->index.setValue(i, 0);
    w_.choice = i;
  }
  int Index() const { return block_ ? static_cast<int>(block_->index.value()) : 1; }

  // The bar's start row: the index when it shows something, else the first
  // row that does (0: every row is empty).
  int Start() const {
    int i = Index();
    if (i >= 1 && i <= rows_ && !Empty(i)) return i;
    return FirstFilled();
  }

  Outcome Run() {
    int i = Start();
    if (i == 0) return Outcome::Forward;  // nothing to point at: ends with no key
    HideCursor();
    for (;;) {
      SetIndex(i);
      Paint(i);
      int key = ReadFieldKey(w_, n_);
      if (key == kGone) return Outcome::Gone;
      Unpaint();
      if (w_.listKeyHook) {
        const std::uint32_t id = w_.id;
        const std::function<void(int)> hook = w_.listKeyHook;  // a copy: the hook may replace it
        hook(key);
        if (!Alive(id)) return Outcome::Gone;
      }
      if (Alerted(key)) return Outcome::Forward;
      switch (key) {
        case keys::Up:
        case keys::Left: {
          int j = i - 1;
          while (j >= 1 && Empty(j)) --j;
          if (j >= 1) {
            i = j;
            break;
          }
          if (key == keys::Left) return Outcome::Backward;
          SetIndex(1);
          return Outcome::Forward;
        }
        case keys::Down:
        case keys::Right: {
          if (i == rows_) return Outcome::Forward;
          int j = i + 1;
          while (j <= rows_ && Empty(j)) ++j;
          if (j <= rows_) {
            i = j;
            break;
          }
          // Empty rows below: the bar carries on to the last row and the
          // field ends there with Down.
          SetIndex(rows_);
          SetKeyCode(keys::Down);
          return Outcome::Forward;
        }
        case keys::Home:
          i = FirstFilled();
          break;
        case keys::End:
          i = LastFilled();
          break;
        case keys::Esc:
          return Outcome::Backward;
        case keys::Enter:
        case keys::Backspace:
        case keys::PgUp:
        case keys::PgDn:
        case keys::Ins:
        case keys::Del:
        case keys::CtrlPgUp:
        case keys::CtrlPgDn:
          return Outcome::Forward;
        default:
          if (key >= 32 && key <= 255) return Outcome::Forward;
          Beep();
          break;
      }
    }
  }

 private:
  void Paint(int i) {
    auto [r0, c0] = ItemPos(w_, flat_, i);
    saved_.clear();
    paintedRow_ = r0;
    paintedCol_ = c0;
    int hue = SelectedHue(w_, flat_);
    for (int r = 0; r < std::max(1, it_.rows); ++r)
      for (int c = 0; c < it_.cols; ++c) {
        if (!VirtualScreen::inside(r0 + r, c0 + c)) {
          saved_.push_back(0);
          continue;
        }
        Cell& cell = Vs().at(r0 + r, c0 + c);
        saved_.push_back(cell.attr);
        cell.attr = static_cast<std::uint8_t>(hue);
      }
  }
  void Unpaint() {
    std::size_t k = 0;
    for (int r = 0; r < std::max(1, it_.rows); ++r)
      for (int c = 0; c < it_.cols; ++c, ++k)
        if (VirtualScreen::inside(paintedRow_ + r, paintedCol_ + c))
          Vs().at(paintedRow_ + r, paintedCol_ + c).attr = saved_[k];
  }

  WindowState& w_;
  int n_;
  const Item& it_;
  int flat_;
  const Item* block_ = nullptr;
  int rows_ = 1;
  std::vector<std::uint8_t> saved_;
  int paintedRow_ = 1, paintedCol_ = 1;
};

// ---------------------------------------------------------- the cursor ---

Outcome Edit(WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  switch (it.kind) {
    case ItemKind::Entry:
    case ItemKind::MultiLine:
      return TextEditor(w, n).Run();
    case ItemKind::Menu:
      return EditMenu(w, n);
    case ItemKind::Pause:
      return EditPause(w, n);
    case ItemKind::Point:
      return ListBar(w, n).Run();
    default:
      return Outcome::Forward;
  }
}

// Complete mode: the field completes at once; false when its own required
// test (or storing its text) fails.
bool CompleteAt(WindowState& w, int n) {
  const Item& it = FieldItem(w, n);
  switch (it.kind) {
    case ItemKind::Entry:
    case ItemKind::MultiLine:
      return TextEditor(w, n).CompleteNow();
    case ItemKind::Menu:
      if (!it.options.empty()) MenuChoose(w, n, MenuStart(w, n));
      return true;
    case ItemKind::Point: {
      ListBar bar(w, n);
      int i = bar.Start();
      if (i) bar.SetIndex(i);
      return true;
    }
    default:
      return true;
  }
}

struct AcceptScope {
  bool saved;
  AcceptScope() : saved(Svc().inAccept) { Svc().inAccept = true; }
  ~AcceptScope() { Svc().inAccept = saved; }
};

}  // namespace

void Accept() {
  WindowState* w = Top();
  if (!w) return;
  int nf = w->def->fieldCount();
  if (nf == 0) {
    w->last = 0;
    return;
  }
  AcceptScope scope;
  DrawDisplays(*w, false);
  int f = (w->next >= 1 && w->next <= nf) ? w->next : 1;
  for (;;) {
    w->redirect = 0;
    w->next = f;
    w->edited[static_cast<std::size_t>(f - 1)] = true;
    const Item& it = FieldItem(*w, f);
    Outcome o;
    if (it.kind == ItemKind::Entry && it.picture.none()) {
      o = Outcome::Forward;  // a marker: completes at once
    } else if (w->complete && CompleteAt(*w, f)) {
      o = Outcome::Forward;
    } else {
      w->complete = false;  // a required test failed: edit the field
      o = Edit(*w, f);
    }
    if (o == Outcome::Gone) return;
    auto [row, col] = FieldPos(*w, f);
    SetArea(row, col, FieldWidth(*w, f));
    if (o == Outcome::Forward) {
      w->last = f;
      if (w->complete && f == nf) w->complete = false;  // the end of the fields
      w->next = w->redirect ? w->redirect : f % nf + 1;
      w->redirect = 0;
      return;
    }
    int target = w->redirect;
    for (int j = f - 1; j >= 1 && !target; --j)
      if (w->edited[static_cast<std::size_t>(j - 1)]) target = j;
    if (!target) {
      Beep();
      target = 1;
    }
    f = target;
  }
}

}  // namespace skelmar::screen
