#include "platform/term/ncurses_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/write_all.h"
#include "platform/screen/keys.h"
#include "platform/term/narrow_glyph.h"
#include "platform/term/key_decoder.h"
#include "platform/term/signals.h"
#include "platform/text/cp437.h"

// curses defines many short macros (erase, clear, move, refresh ...) that would
// clash with the standard library; the functions serve as well.
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

namespace skelmar::term {

namespace {

using Clock = std::chrono::steady_clock;

// How long a terminal asked to resize itself has to answer.
constexpr int kSizeAnswerMs = 200;

// What the back end switches on in the terminal, and how it is switched off.
// modifyOtherKeys level 1 makes xterm and tmux send Ctrl-Enter, Ctrl-Esc,
// Ctrl-Backspace and Shift-Tab as distinct sequences; the kitty protocol
// (progressive enhancement flag 1) does the same in kitty, foot, WezTerm and
// the like. Mouse: button presses and releases, motion while a button is held,
// SGR coordinates.
constexpr std::string_view kKeysOn = "\x1b[>4;1m\x1b[>1u";
constexpr std::string_view kKeysOff = "\x1b[<u\x1b[>4m";
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

// State shared with the signal handlers and the fatal-error path. Only one
// back end holds the terminal at a time.
int gSigPipe[2] = {-1, -1};
NcursesBackend* gActive = nullptr;
char gEmergency[512];
std::size_t gEmergencyLen = 0;
int gTtyFd = -1;
struct termios gSavedTermios;
bool gHaveTermios = false;

// The signals the back end handles while it holds the terminal: every ending
// signal (signals.h), the size change, the suspension and the return from it.
std::vector<int> HandledSignals() {
  std::vector<int> v = EndingSignals();
  v.insert(v.end(), {SIGWINCH, SIGTSTP, SIGCONT});
  return v;
}
struct sigaction gOldActions[NSIG];
bool gHaveOld[NSIG] = {};

// The pipe carries the signal's number. A fault the program raised itself
// cannot wait for the main loop: the terminal is restored here and the signal
// ends the program (see signals.h).
void OnSignal(int sig, siginfo_t* info, void*) {
  int saved = errno;
  const bool fromOutside = info != nullptr && info->si_code <= 0 && info->si_pid != ::getpid();
  if (IsFaultSignal(sig) && !fromOutside) {
    RestoreTerminalFromSignal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // a real fault ends the program when the handler returns to it
    errno = saved;
    return;
  }
  if (sig == SIGPIPE && !fromOutside) {
    errno = saved;  // the program's own write to a closed pipe: the write fails with EPIPE
    return;
  }
  if (gSigPipe[1] >= 0) {
    char c = static_cast<char>(sig);
    ssize_t n = ::write(gSigPipe[1], &c, 1);
    (void)n;  // a full pipe already holds a note of a signal
  }
  errno = saved;
}

void AppendCap(std::string& out, const char* name) {
  char* s = tigetstr(name);
  if (s != nullptr && s != reinterpret_cast<char*>(-1)) out += s;
}

// Code page 437 colour numbers (blue = 1, red = 4) to curses ones (red = 1,
// blue = 4).
constexpr short kVgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// The notes of the signal pipe, all that are there: the first ending signal
// goes to endSignal (unless one is there already), the others are reported.
struct SignalNotes {
  bool resized = false, suspend = false, resumed = false;
};
SignalNotes ReadSignalNotes(int& endSignal) {
  SignalNotes got;
  char notes[64];
  ssize_t n;
  while ((n = ::read(gSigPipe[0], notes, sizeof notes)) > 0)
    for (ssize_t i = 0; i < n; ++i) {
      const int sig = static_cast<unsigned char>(notes[i]);
      if (sig == SIGWINCH)
        got.resized = true;
      else if (sig == SIGCONT)
        got.resumed = true;
      else if (sig == SIGTSTP)
        got.suspend = true;
      else if (endSignal < 0)
        endSignal = sig;
    }
  return got;
}

std::string TooSmallMessage(int cols, int rows) {
  return "Skelmar needs a terminal of at least 80 x 25; this one is " + std::to_string(cols) +
         " x " + std::to_string(rows) + ". Please enlarge it, or press q, Esc or Ctrl-C to quit.";
}

// Perceived lightness of a colour of the 16 (VGA palette), 0 .. 255.
int Lightness(int colour) {
  static constexpr int kRgb[16][3] = {
      {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},  {170, 0, 0},   {170, 0, 170},
      {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},  {85, 255, 85}, {85, 255, 255},
      {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255}};
  const int* c = kRgb[colour & 15];
  return (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000;
}

int MonochromeAttrs(std::uint8_t attr) {
  const int fg = attr & 0x0F;
  const int bg = ((attr >> 4) & 0x07) | ((attr & 0x80) ? 0x08 : 0);
  int a = A_NORMAL;
  if (Lightness(bg) > Lightness(fg)) a |= A_REVERSE;
  if ((fg & 8) || (fg & 7) == 4) a |= A_BOLD;
  return a;
}

struct NcursesBackend::Impl {
  // How one attribute byte is drawn.
  struct Look {
    attr_t attrs = A_NORMAL;
    short pair = 0;
    bool blank = false;  // black on black where no pair for it is left: draw a blank
  };

  SCREEN* scr = nullptr;
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  int inFd = -1;
  int outFd = -1;
  bool catchSignals = true;
  bool mouse = true;
  bool extendedKeys = true;
  bool active = false;
  int endSignal =
      -1;  // >= 0: the program must end (0: the user asked to, where nothing else works)
  bool tooSmall = false;
  bool utf8 = true;     // the locale's character set is UTF-8: the glyphs themselves
  bool colours = true;  // false: NO_COLOR, or a terminal without colours
  int rows = 0, cols = 0;

  KeyDecoder decoder;
  Clock::time_point lastByte{};

  screen::VirtualScreen wanted;  // what the program last presented
  screen::VirtualScreen shown;   // what the terminal shows
  bool shownValid = false;       // false: the terminal shows something else
  int cursorState = -1;          // as last given to curs_set
  Look looks[256];

  bool Init(const Options& o, std::string* error);
  void SetUpColours();
  void SwitchModes(bool on);
  void BuildEmergency();
  void ReadSize();
  void Redraw();
  void Draw();
  void ShowTooSmall();
  void AskForSize();
  void Suspend();
  void Resume();
  bool Deliver(InputEvent& ev);
  void Shutdown();
};

bool NcursesBackend::Impl::Init(const Options& o, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  in = o.in ? o.in : stdin;
  out = o.out ? o.out : stdout;
  inFd = fileno(in);
  outFd = fileno(out);
  catchSignals = o.catchSignals;
  mouse = o.mouse;
  extendedKeys = o.extendedKeys;
  if (inFd < 0 || outFd < 0) return fail("no terminal to use");

  // Only the character type follows the user's locale: numbers and dates are
  // the program's own business. The glyphs need UTF-8; another character set
  // gets the terminal's line drawing and ASCII (Cp437ToNarrow).
  std::setlocale(LC_CTYPE, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* noColor = std::getenv("NO_COLOR");
  colours = noColor == nullptr || *noColor == '\0';

  // A terminal that cannot place the cursor cannot show the screen: refused
  // before anything is written to it.
  {
    const char* type = o.termType ? o.termType : std::getenv("TERM");
    const std::string name = type ? type : "";
    int status = 0;
    if (name.empty()) return fail("TERM is not set");
    if (setupterm(name.c_str(), outFd, &status) != OK)
      return fail("the terminal type \"" + name + "\" is unknown");
    char* cup = tigetstr("cup");
    const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != '\0' &&
                             tigetflag("hc") <= 0;
    del_curterm(cur_term);
    if (!addressable) return fail("the terminal \"" + name + "\" cannot move the cursor");
  }

  if (catchSignals) {
    if (::pipe(gSigPipe) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
    for (int fd : gSigPipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    // Installed before ncurses starts, so that it leaves these signals to us.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int sig : HandledSignals()) gHaveOld[sig] = ::sigaction(sig, &sa, &gOldActions[sig]) == 0;
  }

  gHaveTermios = ::tcgetattr(outFd, &gSavedTermios) == 0;
  gTtyFd = outFd;

  std::fflush(out);
  use_tioctl(TRUE);  // the window size from the terminal, not from $LINES/$COLUMNS
  scr = newterm(o.termType, out, in);
  if (scr == nullptr) {
    Shutdown();
    return fail("cannot use the terminal type \"" +
                std::string(o.termType ? o.termType : (getenv("TERM") ? getenv("TERM") : "")) +
                "\"");
  }
  set_term(scr);
  active = true;
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  // The decoder reads the bytes itself; keypad mode is still switched on so
  // that the keypad sends its application sequences (keypad * as ESC O j).
  keypad(stdscr, TRUE);
  set_escdelay(KeyDecoder::kEscTimeoutMs);
  SetUpColours();
  curs_set(0);
  cursorState = 0;

  // A terminal whose Backspace key sends Ctrl-H.
  char* kbs = tigetstr("kbs");
  if (kbs != nullptr && kbs != reinterpret_cast<char*>(-1) && std::strcmp(kbs, "\b") == 0)
    decoder = KeyDecoder(KeyDecoder::Options{.ctrlHIsBackspace = true});

  // Sequences the terminal description knows and the rules might not.
  struct Cap {
    const char* name;
    int code;
  };
  // clang-format off
  static constexpr Cap kCaps[] = {
    {"kcuu1", keys::Up},   {"kcud1", keys::Down},  {"kcub1", keys::Left}, {"kcuf1", keys::Right},
    {"khome", keys::Home}, {"kend", keys::End},    {"kpp", keys::PgUp},   {"knp", keys::PgDn},
    {"kich1", keys::Ins},  {"kdch1", keys::Del},   {"kcbt", keys::ShiftTab}, {"kent", keys::Enter},
    {"kLFT5", keys::CtrlLeft}, {"kRIT5", keys::CtrlRight}, {"kHOM5", keys::CtrlHome},
    {"kEND5", keys::CtrlEnd},  {"kPRV5", keys::CtrlPgUp},  {"kNXT5", keys::CtrlPgDn},
    {"kf1", keys::F(1)}, {"kf2", keys::F(2)},   {"kf3", keys::F(3)},   {"kf4", keys::F(4)},
    {"kf5", keys::F(5)}, {"kf6", keys::F(6)},   {"kf7", keys::F(7)},   {"kf8", keys::F(8)},
    {"kf9", keys::F(9)}, {"kf10", keys::F(10)}, {"kf11", keys::F(11)}, {"kf12", keys::F(12)},
  };
  // clang-format on
  for (const Cap& c : kCaps) {
    char* s = tigetstr(c.name);
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) decoder.AddSequence(s, c.code);
  }

  BuildEmergency();
  erase();
  refresh();  // clears the terminal and empties ncurses' output buffer
  SwitchModes(true);
  ReadSize();
  if (tooSmall) AskForSize();
  if (tooSmall) ShowTooSmall();
  return true;
}

// Asks the terminal to make itself at least 80 x 25 (the xterm window
// operation, which several terminals honour) and gives it a moment to answer
// with a size change.
void NcursesBackend::Impl::AskForSize() {
  const std::string ask = "\x1b[8;" + std::to_string(std::max(rows, screen::kRows)) + ";" +
                          std::to_string(std::max(cols, screen::kCols)) + "t";
  host::WriteAll(outFd, ask);
  if (gSigPipe[0] < 0) return;
  struct pollfd p = {gSigPipe[0], POLLIN, 0};
  if (::poll(&p, 1, kSizeAnswerMs) > 0) ReadSize();  // the note stays for Wait, which redraws
}

// Attribute byte: background x 16 + foreground, +8 bright, +128 blink.
// The blink bit shows as a bright background, as on a VGA with blinking
// switched off: terminals blink unreliably, and a bright background keeps
// every one of the 256 attributes distinct. With only 8 colours a bright
// foreground is drawn bold and a bright background as the plain one; without
// colours a non-black background is drawn in reverse.
void NcursesBackend::Impl::SetUpColours() {
  int n = 0;
  if (colours && has_colors() && start_color() == OK) {
    // Pair 0, used for nothing on the screen, stays the terminal's own colours:
    // what lies beyond the 80 x 25 area then looks like the rest of the terminal.
    use_default_colors();
    if (COLORS >= 16 && COLOR_PAIRS >= 256)
      n = 16;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
      n = 8;
  }
  // Pair 0 is the terminal's own colours and cannot be set: with room to spare
  // the pairs start at 1; otherwise black on black has no pair and is drawn as
  // a blank in light grey on black.
  const int offset = (n > 0 && COLOR_PAIRS > n * n) ? 1 : 0;
  if (n > 0) {
    for (int bg = 0; bg < n; ++bg)
      for (int fg = 0; fg < n; ++fg) {
        int pair = bg * n + fg + offset;
        if (pair == 0) continue;
        short cf = static_cast<short>(kVgaToCurses[fg & 7] + (fg & 8));
        short cb = static_cast<short>(kVgaToCurses[bg & 7] + (bg & 8));
        init_pair(static_cast<short>(pair), cf, cb);
      }
  }
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F;
    int bg = ((a >> 4) & 0x07) | ((a & 0x80) ? 0x08 : 0);
    Look& look = looks[a];
    if (n == 0) {
      look.attrs = static_cast<attr_t>(MonochromeAttrs(static_cast<std::uint8_t>(a)));
      continue;
    }
    int f = fg, b = bg;
    if (n == 8) {
      if (f & 8) look.attrs |= A_BOLD;
      f &= 7;
      b &= 7;
    }
    int pair = b * n + f + offset;
    if (pair == 0) {
      pair = 7;  // light grey on black
      look.attrs = A_NORMAL;
      look.blank = true;
    }
    look.pair = static_cast<short>(pair);
  }
}

void NcursesBackend::Impl::SwitchModes(bool on) {
  std::string s;
  if (extendedKeys) s += on ? kKeysOn : kKeysOff;
  if (mouse) s += on ? kMouseOn : kMouseOff;
  host::WriteAll(outFd, s);
}

void NcursesBackend::Impl::BuildEmergency() {
  std::string s;
  if (mouse) s += kMouseOff;
  if (extendedKeys) s += kKeysOff;
  AppendCap(s, "sgr0");
  AppendCap(s, "cnorm");
  AppendCap(s, "rmkx");
  AppendCap(s, "rmcup");
  s += "\r\n";
  gEmergencyLen = std::min(s.size(), sizeof gEmergency);
  std::memcpy(gEmergency, s.data(), gEmergencyLen);
}

void NcursesBackend::Impl::ReadSize() {
  struct winsize ws;
  int r = 0, c = 0;
  if (::ioctl(outFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    r = ws.ws_row;
    c = ws.ws_col;
    if (r != LINES || c != COLS) resizeterm(r, c);
  } else {
    // No window size to ask for (the output is a file or /dev/null): the
    // screen is taken to fit.
    r = std::max(LINES, screen::kRows);
    c = std::max(COLS, screen::kCols);
    if (r != LINES || c != COLS) resizeterm(r, c);
  }
  rows = r;
  cols = c;
  tooSmall = rows < screen::kRows || cols < screen::kCols;
}

void NcursesBackend::Impl::ShowTooSmall() {
  // One line when it fits; otherwise a line for each part, each wrapped at
  // word ends, so that the sizes stay whole.
  std::vector<std::string> parts;
  std::string msg = TooSmallMessage(cols, rows);
  const std::size_t width = static_cast<std::size_t>(std::max(cols, 1));
  if (msg.size() <= width) {
    parts.push_back(msg);
  } else {
    std::size_t a = msg.find("; "), b = msg.find(". ");
    parts = {msg.substr(0, a + 1), msg.substr(a + 2, b + 1 - (a + 2)), msg.substr(b + 2)};
  }
  erase();
  int row = 0;
  for (const std::string& part : parts) {
    std::size_t pos = 0;
    while (pos < part.size() && row < rows) {
      std::size_t len = std::min(width, part.size() - pos);
      if (pos + len < part.size()) {
        std::size_t sp = part.rfind(' ', pos + len);
        if (sp != std::string::npos && sp > pos) len = sp - pos;
      }
      mvaddnstr(row++, 0, part.c_str() + pos, static_cast<int>(len));
      pos += len;
      while (pos < part.size() && part[pos] == ' ') ++pos;
    }
  }
  curs_set(0);
  cursorState = 0;
  refresh();
}

// The whole screen again: after a resize, a return from suspension, or when
// the terminal was cleared.
void NcursesBackend::Impl::Redraw() {
  erase();
  clearok(curscr, TRUE);
  shownValid = false;
  if (tooSmall) {
    ShowTooSmall();
  } else {
    Draw();
  }
}

void NcursesBackend::Impl::Draw() {
  cchar_t run[screen::kCols];
  for (int r = 1; r <= screen::kRows; ++r) {
    int c = 1;
    while (c <= screen::kCols) {
      if (shownValid && wanted.at(r, c) == shown.at(r, c)) {
        ++c;
        continue;
      }
      int start = c, n = 0;
      while (c <= screen::kCols && !(shownValid && wanted.at(r, c) == shown.at(r, c))) {
        const screen::Cell& cell = wanted.at(r, c);
        const Look& look = looks[cell.attr];
        wchar_t wc[2] = {L' ', 0};
        attr_t attrs = look.attrs;
        if (look.blank) {
        } else if (utf8) {
          wc[0] = static_cast<wchar_t>(text::Cp437ToUnicode(cell.ch));
        } else {
          const NarrowGlyph g = Cp437ToNarrow(cell.ch);
          wc[0] = static_cast<wchar_t>(static_cast<unsigned char>(g.ch));
          if (g.lineDrawing) attrs |= A_ALTCHARSET;
        }
        setcchar(&run[n++], wc, attrs, look.pair, nullptr);
        shown.at(r, c) = cell;
        ++c;
      }
      mvadd_wchnstr(r - 1, start - 1, run, n);
    }
  }
  shownValid = true;
  int want = wanted.cursorVisible ? 1 : 0;
  if (want != cursorState) {
    curs_set(want);
    cursorState = want;
  }
  // A hidden cursor stays wherever the drawing left it: no bytes to move it.
  leaveok(stdscr, want ? FALSE : TRUE);
  int cr = std::clamp(wanted.cursorRow, 1, screen::kRows);
  int cc = std::clamp(wanted.cursorCol, 1, screen::kCols);
  move(cr - 1, cc - 1);
  refresh();
}

void NcursesBackend::Impl::Suspend() {
  SwitchModes(false);
  endwin();
  struct sigaction sa, old;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGTSTP, &sa, &old);
  ::raise(SIGTSTP);  // stops here until continued
  ::sigaction(SIGTSTP, &old, nullptr);
  Resume();
  ReadSize();
  Redraw();
}

// The program's terminal modes again, after a stop.
void NcursesBackend::Impl::Resume() {
  reset_prog_mode();
  keypad(stdscr, TRUE);
  refresh();
  SwitchModes(true);
}

// Whether an event goes to the program: nothing while the terminal is too
// small to show the screen; mouse reports beyond the screen are kept to it.
bool NcursesBackend::Impl::Deliver(InputEvent& ev) {
  if (tooSmall) {
    // Nothing reaches the program; these keys end it (the message says so).
    if (ev.kind == InputEvent::Kind::Key &&
        (ev.key == keys::Esc || ev.key == 'q' || ev.key == 'Q' || ev.key == keys::Ctrl('C')))
      endSignal = 0;
    return false;
  }
  if (ev.kind != InputEvent::Kind::Mouse) return true;
  MouseEvent& m = ev.mouse;
  if (m.row > screen::kRows || m.col > screen::kCols) {
    if (m.kind != MouseEvent::Kind::Move && m.kind != MouseEvent::Kind::Release) return false;
    m.row = std::min(m.row, screen::kRows);
    m.col = std::min(m.col, screen::kCols);
  }
  return true;
}

void NcursesBackend::Impl::Shutdown() {
  if (active) {
    active = false;
    SwitchModes(false);
    curs_set(1);
    keypad(stdscr, FALSE);
    attrset(A_NORMAL);
    endwin();
    delscreen(scr);
    scr = nullptr;
  }
  if (gSigPipe[0] >= 0) {
    for (int sig : HandledSignals())
      if (gHaveOld[sig]) ::sigaction(sig, &gOldActions[sig], nullptr);
    for (int& fd : gSigPipe) {
      ::close(fd);
      fd = -1;
    }
  }
  gEmergencyLen = 0;
  gHaveTermios = false;
  gTtyFd = -1;
}

NcursesBackend::NcursesBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<NcursesBackend> NcursesBackend::Start(const Options& options, std::string* error) {
  if (gActive != nullptr) {
    if (error) *error = "the terminal is already in use";
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  if (!impl->Init(options, error)) return nullptr;
  std::unique_ptr<NcursesBackend> b(new NcursesBackend(std::move(impl)));
  gActive = b.get();
  return b;
}

NcursesBackend::~NcursesBackend() {
  Shutdown();
  if (&Current() == this) Install(nullptr);
}

void NcursesBackend::Shutdown() {
  impl_->Shutdown();
  if (gActive == this) gActive = nullptr;
}

int NcursesBackend::TakeEndingSignal() {
  Impl& m = *impl_;
  if (m.endSignal > 0) return m.endSignal;
  if (gSigPipe[0] < 0) return 0;
  ReadSignalNotes(m.endSignal);  // on the way out: only an ending signal matters
  return m.endSignal > 0 ? m.endSignal : 0;
}

int NcursesBackend::TerminalRows() const { return impl_->rows; }
int NcursesBackend::TerminalCols() const { return impl_->cols; }
bool NcursesBackend::TooSmall() const { return impl_->tooSmall; }

void NcursesBackend::Present(const screen::VirtualScreen& vs) {
  Impl& m = *impl_;
  m.wanted = vs;
  if (!m.active || m.tooSmall) return;
  m.Draw();
}

void NcursesBackend::Bell() {
  if (impl_->active) beep();
}

bool NcursesBackend::Passthrough(std::string_view bytes) {
  Impl& m = *impl_;
  if (!m.active || m.outFd < 0) return false;
  std::fflush(m.out);  // what curses has written goes first
  host::WriteAll(m.outFd, bytes);
  return true;
}

void NcursesBackend::Suspend() {
  if (impl_->active) impl_->Suspend();
}

InputEvent NcursesBackend::Wait(int timeoutCs) {
  Impl& m = *impl_;
  InputEvent ev;
  const bool timed = timeoutCs >= 0;
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(10LL * std::max(timeoutCs, 0));
  const auto escDelay = std::chrono::milliseconds(KeyDecoder::kEscTimeoutMs);
  auto msUntil = [](Clock::time_point t, Clock::time_point now) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(t - now).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
  };
  bool polled = false;
  for (;;) {
    if (m.endSignal >= 0 || !m.active) {
      ev = InputEvent{};
      ev.kind = InputEvent::Kind::Terminate;
      ev.key = m.endSignal >= 0 ? m.endSignal : SIGHUP;
      return ev;
    }
    while (m.endSignal < 0 && m.decoder.Next(ev))
      if (m.Deliver(ev)) return ev;
    if (m.endSignal >= 0) continue;

    const auto now = Clock::now();
    if (m.decoder.Pending() && now >= m.lastByte + escDelay) {
      m.decoder.Flush();  // the rest of the sequence did not come: decide now
      continue;
    }
    if (polled && timed && now >= deadline) return InputEvent{};  // a held Esc waits

    int waitMs = timed ? msUntil(deadline, now) : -1;
    if (m.decoder.Pending()) {
      int left = msUntil(m.lastByte + escDelay, now);
      if (waitMs < 0 || left < waitMs) waitMs = left;
    }
    struct pollfd fds[2] = {{m.inFd, POLLIN, 0}, {gSigPipe[0], POLLIN, 0}};
    const nfds_t nfds = gSigPipe[0] >= 0 ? 2 : 1;
    int r = ::poll(fds, nfds, waitMs);
    polled = true;
    if (r < 0) {
      if (errno != EINTR) m.endSignal = SIGHUP;
      continue;
    }
    if (r == 0) continue;

    if (nfds == 2 && (fds[1].revents & POLLIN)) {
      const auto [resized, suspend, resumed] = ReadSignalNotes(m.endSignal);
      if (m.endSignal >= 0) continue;
      if (suspend || resized || resumed) {
        if (suspend) {
          m.Suspend();
        } else {
          // Continued after a stop the program did not ask for (SIGSTOP):
          // the shell may have changed the terminal's modes meanwhile.
          if (resumed) m.Resume();
          m.ReadSize();
          m.Redraw();
        }
        ev = InputEvent{};
        ev.kind = InputEvent::Kind::Resize;
        return ev;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
      char buf[4096];
      ssize_t n = ::read(m.inFd, buf, sizeof buf);
      if (n > 0) {
        m.decoder.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        m.lastByte = Clock::now();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        m.endSignal = SIGHUP;  // the terminal has gone (hang-up)
      }
    }
  }
}

void RestoreTerminal() {
  if (gActive != nullptr) gActive->Shutdown();
}

void RestoreTerminalFromSignal() {
  if (gTtyFd < 0) return;
  host::WriteAll(gTtyFd, std::string_view(gEmergency, gEmergencyLen));
  if (gHaveTermios) ::tcsetattr(gTtyFd, TCSAFLUSH, &gSavedTermios);
}

}  // namespace skelmar::term
