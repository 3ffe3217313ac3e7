#include "platform/term/key_decoder.h"

#include <algorithm>

#include "platform/screen/keys.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace skelmar::term {

namespace {

// clang-format off
// Keys that every terminal can send, standing in for keys that many cannot:
// without an extended keyboard protocol a terminal sends Ctrl-Enter as Enter
// (or nothing) and Ctrl-Esc as Esc (or nothing), and a laptop has no keypad.
// The decoder delivers the code on the right for the key on the left.
constexpr PlainKey kPlainKeys[] = {
  //  press      acts as       what it does                              code
  {"Ctrl-O", "Ctrl-Enter", "Ok: completes the form or dialog",   keys::CtrlEnter},
  {"Ctrl-X", "Ctrl-Esc",   "leaves the window at once",          keys::CtrlEsc},
  {"Ctrl-K", "keypad *",   "keypad * (inserts a blank, copies)", keys::KeypadStar},
};
constexpr int kPlainFrom[] = {keys::Ctrl('O'), keys::Ctrl('X'), keys::Ctrl('K')};
// clang-format on
static_assert(std::size(kPlainKeys) == std::size(kPlainFrom));

// Longest sequence kept while waiting for its end; a longer one is dropped.
constexpr std::size_t kMaxSequence = 64;
constexpr int kMaxParams = 8;
constexpr int kMaxSub = 4;
constexpr long kMaxNumber = 1'000'000;

// Modifier bits of the xterm / kitty parameter (the parameter is 1 + bits).
struct Mods {
  bool shift = false, alt = false, ctrl = false;
  static Mods From(long param, bool altPrefix = false) {
    Mods m;
    long bits = param > 1 ? param - 1 : 0;
    m.shift = bits & 1;
    m.alt = (bits & 2) || altPrefix;
    m.ctrl = bits & 4;
    return m;
  }
};

// The modifier parameter with Alt added (for an Alt prefix, ESC ESC [ ...).
int WithAlt(long param) { return static_cast<int>(((param > 1 ? param - 1 : 0) | 2) + 1); }

bool IsLetter(long c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(long c) { return c >= '0' && c <= '9'; }

// A cursor or editing key with its Ctrl form (0: none; the plain key then).
struct NavKey {
  int plain, ctrl;
};
constexpr NavKey kUp{keys::Up, 0}, kDown{keys::Down, 0}, kLeft{keys::Left, keys::CtrlLeft},
    kRight{keys::Right, keys::CtrlRight}, kHome{keys::Home, keys::CtrlHome},
    kEnd{keys::End, keys::CtrlEnd}, kPgUp{keys::PgUp, keys::CtrlPgUp},
    kPgDn{keys::PgDn, keys::CtrlPgDn}, kIns{keys::Ins, 0}, kDel{keys::Del, 0};

int Nav(NavKey k, Mods m) { return (m.ctrl && k.ctrl) ? k.ctrl : k.plain; }

int FKey(int n, Mods m) {
  if (m.alt) return keys::AltF(n);
  if (m.ctrl) return keys::CtrlF(n);
  if (m.shift) return keys::ShiftF(n);
  return keys::F(n);
}

}  // namespace

std::span<const PlainKey> PlainKeys() { return kPlainKeys; }

// A parsed control sequence: ESC [ private? params intermediate? final.
struct KeyDecoder::Csi {
  char priv = 0;  // '<', '=', '>' or '?' when the parameters start with one
  char inter = 0;
  char final = 0;
  int count = 0;                  // parameters given (an empty one counts)
  long p[kMaxParams][kMaxSub]{};  // -1: left empty
  int sub[kMaxParams]{};          // sub-parameters of each (at least 1)
  bool overflow = false;          // more parameters or sub-parameters than kept

  long Param(int i, long dflt) const { return (i < count && p[i][0] >= 0) ? p[i][0] : dflt; }
  long Sub(int i, int j, long dflt) const {
    return (i < count && j < sub[i] && p[i][j] >= 0) ? p[i][j] : dflt;
  }

  void Parse(std::string_view params) {
    if (params.empty()) return;
    count = 1;
    sub[0] = 1;
    p[0][0] = -1;
    int i = 0, j = 0;
    for (char c : params) {
      if (c == ';') {
        if (i + 1 >= kMaxParams) {
          overflow = true;
          return;
        }
        ++i;
        j = 0;
        count = i + 1;
        sub[i] = 1;
        p[i][0] = -1;
      } else if (c == ':') {
        if (j + 1 >= kMaxSub) {
          overflow = true;
          return;
        }
        ++j;
        sub[i] = j + 1;
        p[i][j] = -1;
      } else if (c >= '0' && c <= '9') {
        long v = p[i][j] < 0 ? 0 : p[i][j];
        v = std::min(kMaxNumber, v * 10 + (c - '0'));
        p[i][j] = v;
      } else {
        overflow = true;  // a private marker in the middle
        return;
      }
    }
  }
};

void KeyDecoder::Feed(std::string_view bytes) {
  buf_.append(bytes);
  Process(false);
}

void KeyDecoder::Flush() {
  Process(true);
  discarding_ = false;
}

bool KeyDecoder::Next(InputEvent& event) {
  if (events_.empty()) return false;
  event = events_.front();
  events_.pop_front();
  return true;
}

void KeyDecoder::AddSequence(std::string_view bytes, int code) {
  if (bytes.size() < 2 || bytes[0] != '\x1b') return;
  for (auto& e : extra_)
    if (e.first == bytes) return;  // the first one registered wins
  extra_.emplace_back(std::string(bytes), code);
}

void KeyDecoder::Reset() {
  buf_.clear();
  events_.clear();
  discarding_ = false;
}

void KeyDecoder::Key(int code) {
  for (std::size_t i = 0; i < std::size(kPlainFrom); ++i)
    if (code == kPlainFrom[i]) code = kPlainKeys[i].code;
  // Codes below 32 belong to the mouse and hot-key layer; none of them may
  // ever come from the keyboard.
  if (code < 32) return;
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key = code;
  events_.push_back(ev);
}

void KeyDecoder::Unknown(std::string_view seq) {
  for (const auto& e : extra_)
    if (e.first == seq) {
      Key(e.second);
      return;
    }
}

void KeyDecoder::Process(bool final) {
  std::size_t pos = 0;
  while (pos < buf_.size()) {
    if (discarding_) {
      unsigned char b = static_cast<unsigned char>(buf_[pos]);
      if (b >= 0x20 && b <= 0x3F) {
        ++pos;
        continue;
      }
      discarding_ = false;
      if (b >= 0x40 && b <= 0x7E) ++pos;  // the final byte of the dropped sequence
      continue;
    }
    std::string_view s(buf_.data() + pos, buf_.size() - pos);
    std::size_t len = 0;
    if (ParseOne(s, final, len) == Step::NeedMore) break;
    pos += std::max<std::size_t>(len, 1);
  }
  buf_.erase(0, pos);
}

// clang-format off
void KeyDecoder::Control(unsigned char b) {
  switch (b) {
    case 0x00: Key(keys::CtrlSpace); return;
    case 0x08: Key(options_.ctrlHIsBackspace ? keys::Backspace : keys::CtrlBackspace); return;
    case 0x09: Key(keys::Tab); return;
    case 0x0D: Key(keys::Enter); return;
    case 0x7F: Key(keys::Backspace); return;
    default: break;
  }
  if (b >= 0x01 && b <= 0x1A) Key(keys::Ctrl(static_cast<char>('A' + b - 1)));
  // 0x1C .. 0x1F (Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_) have no code: dropped.
}
// clang-format on

KeyDecoder::Step KeyDecoder::ParseOne(std::string_view s, bool final, std::size_t& len) {
  unsigned char b = static_cast<unsigned char>(s[0]);
  if (b == 0x1B) return ParseEsc(s, final, len);
  len = 1;
  if (b < 0x20 || b == 0x7F) {
    Control(b);
    return Step::Done;
  }
  if (b < 0x80) {
    Key(b);
    return Step::Done;
  }
  // UTF-8, read strictly; a character cut short waits for the rest unless
  // the pause has come (then it is dropped), a broken one is dropped and the
  // byte that broke it decoded anew.
  const text::Utf8Char c = text::DecodeUtf8(s, 0);
  if (!c.ok && c.cut && !final) return Step::NeedMore;
  len = c.size;
  if (!c.ok) return Step::Done;
  const char32_t cp = c.cp;
  int byte = text::UnicodeToCp437(cp);
  // The glyphs of the control range (a heart is 0x03) are not typed: their
  // codes are not characters but the mouse layer's and the Ctrl keys'. A
  // character the code page lacks arrives as such, so a field can refuse it.
  if (byte >= 0x20) Key(byte);
  else if (byte < 0 && cp >= 0xA0) Key(keys::NotInCodePage);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::ParseEsc(std::string_view s, bool final, std::size_t& len) {
  len = 1;
  if (s.size() == 1) {
    if (!final) return Step::NeedMore;
    Key(keys::Esc);
    return Step::Done;
  }
  char c = s[1];
  if (c == '[') return ParseCsi(s, 2, false, final, len);
  if (c == 'O') return ParseSs3(s, 2, false, final, len);
  if (c == '\x1b') {
    // ESC ESC [ ... is a key with Alt in terminals that prefix Alt so (rxvt).
    if (s.size() == 2) {
      if (!final) return Step::NeedMore;
      Key(keys::Esc);  // the second Esc is decoded next
      return Step::Done;
    }
    if (s[2] == '[') return ParseCsi(s, 3, true, final, len);
    if (s[2] == 'O') return ParseSs3(s, 3, true, final, len);
    Key(keys::Esc);
    return Step::Done;
  }
  if (IsLetter(c) || IsDigit(c)) {
    Key(keys::Alt(c));
    len = 2;
    return Step::Done;
  }
  // Esc followed by anything else (Alt with a key that has no Alt code, or
  // Esc typed just before another key): Esc, then that key.
  Key(keys::Esc);
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::ParseCsi(std::string_view s, std::size_t i, bool alt, bool final,
                                      std::size_t& len) {
  auto incomplete = [&]() {
    if (!final) return Step::NeedMore;
    len = s.size();  // cut short by the pause: dropped
    return Step::Done;
  };
  if (i >= s.size()) return incomplete();

  if (s[i] == '[') {  // Linux console: ESC [ [ A .. E are F1 .. F5
    if (i + 1 >= s.size()) return incomplete();
    char d = s[i + 1];
    if (d < 0x20 || d > 0x7E) {
      len = i + 1;
      return Step::Done;
    }
    len = i + 2;
    if (d >= 'A' && d <= 'E')
      Key(FKey(d - 'A' + 1, Mods::From(1, alt)));
    else
      Unknown(s.substr(0, len));
    return Step::Done;
  }
  if (s[i] == 'M') {  // X10 mouse: ESC [ M and three bytes
    if (i + 4 > s.size()) return incomplete();
    len = i + 4;
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]) - 32; };
    LegacyMouse(at(i + 1), at(i + 2), at(i + 3));
    return Step::Done;
  }

  std::size_t j = i;
  char priv = 0;
  if (s[j] == '<' || s[j] == '=' || s[j] == '>' || s[j] == '?') priv = s[j++];
  std::size_t paramStart = j;
  while (j < s.size() && s[j] >= 0x30 && s[j] <= 0x3F) ++j;
  std::size_t paramEnd = j;
  char inter = 0;
  bool rxvtShift = false;
  if (j < s.size() && s[j] == '$' && priv == 0 && paramEnd > paramStart) {
    rxvtShift = true;  // rxvt ends Shift forms with '$' (ESC [ 2 $)
  } else {
    while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x2F) inter = s[j++];
  }
  if (j > kMaxSequence) {
    // Far too long for a key: dropped up to its end. Decided by length alone,
    // so that the result does not depend on how the bytes were split up.
    len = kMaxSequence;
    discarding_ = true;
    return Step::Done;
  }
  if (j >= s.size()) return incomplete();
  unsigned char f = static_cast<unsigned char>(s[j]);
  if (!rxvtShift && (f < 0x40 || f > 0x7E)) {
    len = j;  // broken off by a byte that cannot be in it: drop, decode that byte anew
    return Step::Done;
  }
  len = j + 1;
  Csi csi;
  csi.priv = priv;
  csi.inter = inter;
  csi.final = static_cast<char>(f);
  csi.Parse(s.substr(paramStart, paramEnd - paramStart));
  if (!Interpret(csi, alt)) Unknown(s.substr(0, len));
  return Step::Done;
}

KeyDecoder::Step KeyDecoder::ParseSs3(std::string_view s, std::size_t i, bool alt, bool final,
                                      std::size_t& len) {
  if (i >= s.size()) {
    if (!final) return Step::NeedMore;
    // ESC O alone is Alt-O; ESC ESC O is Esc, then Alt-O.
    if (alt) {
      Key(keys::Esc);
      len = 1;
    } else {
      Key(keys::Alt('O'));
      len = 2;
    }
    return Step::Done;
  }
  std::size_t j = i;
  long mods = 1;
  while (j < s.size() && j - i < 8 && (IsDigit(s[j]) || s[j] == ';')) {
    if (s[j] == ';')
      mods = 0;
    else
      mods = std::min(kMaxNumber, mods * (j == i ? 0 : 10) + (s[j] - '0'));
    ++j;
  }
  if (j >= s.size()) {
    if (!final) return Step::NeedMore;
    len = s.size();
    return Step::Done;
  }
  unsigned char f = static_cast<unsigned char>(s[j]);
  if (f < 0x40 || f > 0x7E) {
    if (j == i) {  // ESC O and a byte that ends no sequence: Alt-O, then that byte
      if (alt) {
        Key(keys::Esc);
        len = 1;
      } else {
        Key(keys::Alt('O'));
        len = 2;
      }
    } else {
      len = j;
    }
    return Step::Done;
  }
  len = j + 1;
  if (!Ss3Key(static_cast<char>(f), mods, alt)) Unknown(s.substr(0, len));
  return Step::Done;
}

// clang-format off
bool KeyDecoder::Ss3Key(char final, int mods, bool alt) {
  Mods m = Mods::From(mods, alt);
  switch (final) {
    case 'A': Key(Nav(kUp, m)); return true;
    case 'B': Key(Nav(kDown, m)); return true;
    case 'C': Key(Nav(kRight, m)); return true;
    case 'D': Key(Nav(kLeft, m)); return true;
    case 'H': Key(Nav(kHome, m)); return true;
    case 'F': Key(Nav(kEnd, m)); return true;
    case 'P': case 'Q': case 'R': case 'S': Key(FKey(final - 'P' + 1, m)); return true;
    // rxvt: Ctrl with the cursor keys
    case 'a': Key(keys::Up); return true;
    case 'b': Key(keys::Down); return true;
    case 'c': Key(keys::CtrlRight); return true;
    case 'd': Key(keys::CtrlLeft); return true;
    // the keypad in application mode
    case 'j': Key(keys::KeypadStar); return true;
    case 'm': Key(m.shift ? keys::ShiftKeypadMinus : keys::KeypadMinus); return true;
    case 'k': Key(m.shift ? keys::ShiftKeypadPlus : keys::KeypadPlus); return true;
    case 'M': return CodepointKey(13, mods);
    case 'l': Key(','); return true;
    case 'n': Key('.'); return true;
    case 'o': Key('/'); return true;
    case 'X': Key('='); return true;
    case 'E': return true;  // keypad 5 without NumLock: nothing
    default: break;
  }
  if (final >= 'p' && final <= 'y') {
    Key('0' + (final - 'p'));
    return true;
  }
  return false;
}
// clang-format on

// clang-format off
bool KeyDecoder::TildeKey(int n, int mods) {
  Mods m = Mods::From(mods);
  switch (n) {
    case 1: case 7: Key(Nav(kHome, m)); return true;
    case 2: Key(Nav(kIns, m)); return true;
    case 3: Key(Nav(kDel, m)); return true;
    case 4: case 8: Key(Nav(kEnd, m)); return true;
    case 5: Key(Nav(kPgUp, m)); return true;
    case 6: Key(Nav(kPgDn, m)); return true;
    case 11: case 12: case 13: case 14: case 15: Key(FKey(n - 10, m)); return true;
    case 17: case 18: case 19: case 20: case 21: Key(FKey(n - 11, m)); return true;
    case 23: case 24: Key(FKey(n - 12, m)); return true;
    default: break;
  }
  // rxvt and the Linux console: F13 .. F20 are Shift-F3 .. Shift-F10.
  m.shift = true;
  switch (n) {
    case 25: case 26: Key(FKey(n - 22, m)); return true;
    case 28: case 29: Key(FKey(n - 23, m)); return true;
    case 31: case 32: case 33: case 34: Key(FKey(n - 24, m)); return true;
    case 200: case 201: return true;  // bracketed paste marks: the text between is typed
    default: return false;
  }
}
// clang-format on

// clang-format off
bool KeyDecoder::CodepointKey(long cp, int mods) {
  Mods m = Mods::From(mods);
  switch (cp) {
    case 13: case 57414:  // Enter, keypad Enter
      Key(m.ctrl ? keys::CtrlEnter : m.shift ? keys::ShiftEnter : keys::Enter);
      return true;
    case 27:
      Key(m.ctrl ? keys::CtrlEsc : m.shift ? keys::ShiftEsc : keys::Esc);
      return true;
    case 127: case 8:
      Key(m.ctrl ? keys::CtrlBackspace : m.shift ? keys::ShiftBackspace : keys::Backspace);
      return true;
    case 9:
      Key(m.shift ? keys::ShiftTab : keys::Tab);
      return true;
    case 32:
      if (m.ctrl) Key(keys::CtrlSpace);
      else if (m.shift) Key(keys::ShiftSpace);
      else if (!m.alt) Key(' ');
      return true;
    // kitty's codes for the keypad and the keys of the editing block
    case 57399: case 57400: case 57401: case 57402: case 57403:
    case 57404: case 57405: case 57406: case 57407: case 57408:
      Key(static_cast<int>('0' + (cp - 57399)));
      return true;
    case 57409: Key('.'); return true;
    case 57410: Key('/'); return true;
    case 57411: Key(keys::KeypadStar); return true;
    case 57412: Key(m.shift ? keys::ShiftKeypadMinus : keys::KeypadMinus); return true;
    case 57413: Key(m.shift ? keys::ShiftKeypadPlus : keys::KeypadPlus); return true;
    case 57415: Key('='); return true;
    case 57416: Key(','); return true;
    case 57417: Key(Nav(kLeft, m)); return true;
    case 57418: Key(Nav(kRight, m)); return true;
    case 57419: Key(Nav(kUp, m)); return true;
    case 57420: Key(Nav(kDown, m)); return true;
    case 57421: Key(Nav(kPgUp, m)); return true;
    case 57422: Key(Nav(kPgDn, m)); return true;
    case 57423: Key(Nav(kHome, m)); return true;
    case 57424: Key(Nav(kEnd, m)); return true;
    case 57425: Key(Nav(kIns, m)); return true;
    case 57426: Key(Nav(kDel, m)); return true;
    case 57427: return true;  // keypad 5 (Begin)
    default: break;
  }
  if (IsLetter(cp)) {
    char c = static_cast<char>(cp);
    if (m.alt) Key(keys::Alt(c));
    else if (m.ctrl) Key(keys::Ctrl(c));
    else if (m.shift && c >= 'a') Key(c - 'a' + 'A');
    else Key(c);
    return true;
  }
  if (IsDigit(cp)) {
    if (m.alt) Key(keys::Alt(static_cast<char>(cp)));
    else if (!m.ctrl) Key(static_cast<int>(cp));
    return true;  // Ctrl with a digit has no code
  }
  if (cp < 32 || cp >= 0x110000) return false;
  // Any other character; with Ctrl or Alt it has no code and is dropped.
  if (!m.ctrl && !m.alt) {
    int byte = text::UnicodeToCp437(static_cast<char32_t>(cp));
    if (byte >= 0x20) Key(byte);
    else if (byte < 0 && cp >= 0xA0) Key(keys::NotInCodePage);
  }
  return true;
}
// clang-format on

bool KeyDecoder::SgrMouse(const Csi& csi) {
  if (csi.count < 3 || csi.overflow) return false;
  long b = csi.Param(0, 0), x = csi.Param(1, 0), y = csi.Param(2, 0);
  if (x < 1 || y < 1) return true;
  MouseEvent ev;
  ev.col = static_cast<int>(std::min(x, 10000L));
  ev.row = static_cast<int>(std::min(y, 10000L));
  ev.shift = b & 4;
  ev.alt = b & 8;
  ev.ctrl = b & 16;
  int low = static_cast<int>(b & 3);
  bool release = csi.final == 'm';
  if (b & 128) return true;  // buttons 8 .. 11: nothing
  if (b & 64) {
    if (release || low > 1) return true;  // horizontal wheel: nothing
    ev.kind = low == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
    ev.button = 0;
  } else if (b & 32) {
    ev.kind = MouseEvent::Kind::Move;
    ev.button = low == 3 ? 0 : low + 1;
  } else if (release) {
    ev.kind = MouseEvent::Kind::Release;
    ev.button = low == 3 ? 0 : low + 1;
  } else {
    if (low == 3) return true;
    ev.kind = MouseEvent::Kind::Press;
    ev.button = low + 1;
  }
  InputEvent ie;
  ie.kind = InputEvent::Kind::Mouse;
  ie.mouse = ev;
  events_.push_back(ie);
  return true;
}

bool KeyDecoder::LegacyMouse(int b, int x, int y) {
  if (b < 0 || x < 1 || y < 1) return true;
  MouseEvent ev;
  ev.col = x;
  ev.row = y;
  ev.shift = b & 4;
  ev.alt = b & 8;
  ev.ctrl = b & 16;
  int low = b & 3;
  if (b & 64) {
    if (low > 1) return true;
    ev.kind = low == 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
    ev.button = 0;
  } else if (b & 32) {
    ev.kind = MouseEvent::Kind::Move;
    ev.button = low == 3 ? 0 : low + 1;
  } else if (low == 3) {
    ev.kind = MouseEvent::Kind::Release;  // the old form does not say which button
    ev.button = 0;
  } else {
    ev.kind = MouseEvent::Kind::Press;
    ev.button = low + 1;
  }
  InputEvent ie;
  ie.kind = InputEvent::Kind::Mouse;
  ie.mouse = ev;
  events_.push_back(ie);
  return true;
}

// clang-format off
bool KeyDecoder::Interpret(const Csi& csi, bool alt) {
  if (csi.priv == '<') {
    if (csi.final == 'M' || csi.final == 'm') return SgrMouse(csi);
    return true;
  }
  if (csi.priv != 0 || csi.overflow) return true;  // replies to queries: nothing
  long first = csi.Param(0, 1);
  int mods = static_cast<int>(csi.Param(1, 1));
  if (alt) mods = WithAlt(mods);
  Mods m = Mods::From(mods);
  switch (csi.final) {
    case '$':  // rxvt: Shift
      return csi.inter == 0 && TildeKey(static_cast<int>(first), 2);
    case '^':  // rxvt: Ctrl
      return csi.inter == 0 && TildeKey(static_cast<int>(first), 5);
    case '@':  // rxvt: Ctrl and Shift
      return csi.inter == 0 && TildeKey(static_cast<int>(first), 6);
    default: break;
  }
  if (csi.inter != 0) return true;
  switch (csi.final) {
    case 'A': Key(Nav(kUp, m)); return true;
    case 'B': Key(Nav(kDown, m)); return true;
    case 'C': Key(Nav(kRight, m)); return true;
    case 'D': Key(Nav(kLeft, m)); return true;
    case 'H': Key(Nav(kHome, m)); return true;
    case 'F': Key(Nav(kEnd, m)); return true;
    case 'E': return true;  // keypad 5
    case 'P': case 'Q': case 'R': case 'S': Key(FKey(csi.final - 'P' + 1, m)); return true;
    case 'Z': Key(keys::ShiftTab); return true;
    // rxvt: Shift with the cursor keys
    case 'a': Key(keys::Up); return true;
    case 'b': Key(keys::Down); return true;
    case 'c': Key(keys::Right); return true;
    case 'd': Key(keys::Left); return true;
    case 'j': case 'k': case 'm':
      return csi.count == 2 && Ss3Key(csi.final, mods, false);
    case '~':
      if (first == 27 && csi.count >= 3)  // xterm modifyOtherKeys: 27 ; mods ; char
        return CodepointKey(csi.Param(2, 0), mods);
      return TildeKey(static_cast<int>(first), mods);
    case 'u': {  // CSI u / kitty: char[:alternates] ; mods[:event] ; text
      if (csi.Sub(1, 1, 1) == 3) return true;  // a key release
      int um = static_cast<int>(csi.Sub(1, 0, 1));
      if (alt) um = WithAlt(um);
      return CodepointKey(csi.Sub(0, 0, 0), um);
    }
    case 'M':  // urxvt mouse: ESC [ b ; x ; y M
      if (csi.count == 3)
        return LegacyMouse(static_cast<int>(csi.Param(0, 0)) - 32,
                           static_cast<int>(csi.Param(1, 0)), static_cast<int>(csi.Param(2, 0)));
      return false;
    case 'I': case 'O': return true;  // focus in and out
    default: return false;
  }
}
// clang-format on

std::vector<InputEvent> DecodeBytes(std::string_view bytes, KeyDecoder::Options options) {
  KeyDecoder d(options);
  d.Feed(bytes);
  d.Flush();
  std::vector<InputEvent> out;
  InputEvent ev;
  while (d.Next(ev)) out.push_back(ev);
  return out;
}

}  // namespace skelmar::term
