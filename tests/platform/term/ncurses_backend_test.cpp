#include "platform/term/ncurses_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/text/cp437.h"

namespace skelmar::term {
namespace {

// A pseudo-terminal: the back end gets the terminal side, the test plays the
// terminal emulator on the other.
class Pty {
 public:
  Pty(int cols, int rows) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    SetSize(cols, rows);
    in_ = ::fdopen(::dup(slave), "r");
    out_ = ::fdopen(slave, "w");
  }
  ~Pty() {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    CloseMaster();
  }
  bool ok() const { return in_ && out_; }
  NcursesBackend::Options Options(bool signals = false) const {
    NcursesBackend::Options o;
    o.in = in_;
    o.out = out_;
    o.termType = "xterm-256color";
    o.catchSignals = signals;
    return o;
  }
  void SetSize(int cols, int rows) {
    struct winsize ws {};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the back end has written since the last call.
  std::string Output() {
    std::string s;
    char buf[8192];
    for (;;) {
      ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) break;
      s.append(buf, static_cast<std::size_t>(n));
    }
    return s;
  }
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  int slaveFd() const { return fileno(out_); }

 private:
  int master_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
};

// The text of terminal output with its control sequences taken out.
std::string WithoutSequences(std::string_view s) {
  std::string text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b') {
      text += s[i];
      continue;
    }
    if (++i >= s.size()) break;
    if (s[i] == '[') {
      while (++i < s.size() && !(s[i] >= 0x40 && s[i] <= 0x7E)) {
      }
    } else if (s[i] == ']') {
      while (++i < s.size() && s[i] != '\a' && s[i] != '\x1b') {
      }
    } else if (s[i] == '(' || s[i] == ')') {
      ++i;
    }
  }
  return text;
}

InputEvent::Kind KindOf(const InputEvent& e) { return e.kind; }

// An environment variable set for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The glyphs need a UTF-8 locale, whatever the one the tests run in.
constexpr const char* kUtf8 = "C.UTF-8";

TEST(NcursesBackend, CellBytesNeverReachTheTerminalAsControlCharacters) {
  ScopedEnv utf8("LC_ALL", kUtf8);
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  pty.Output();
  screen::VirtualScreen vs;
  for (int i = 0; i < 256; ++i) vs.put(1 + i / 64, 1 + i % 64, static_cast<std::uint8_t>(i), 0x07);
  b->Present(vs);
  std::string text = WithoutSequences(pty.Output());
  for (unsigned char c : text) {
    bool motion = c == '\r' || c == '\n' || c == '\b';
    EXPECT_FALSE((c < 0x20 && !motion) || c == 0x7F) << "control byte " << int(c) << " written";
  }
  std::string ctrlGlyphs;
  for (int i = 1; i < 32; ++i) ctrlGlyphs += static_cast<char>(i);
  EXPECT_NE(text.find(text::Cp437ToUtf8(ctrlGlyphs)), std::string::npos);
  EXPECT_NE(text.find(text::Cp437ToUtf8("\x80\x81\x82")), std::string::npos);
  EXPECT_NE(text.find("\u2302"), std::string::npos);
}

TEST(NcursesBackend, PassthroughWritesTheBytesAsTheyStandAfterTheScreen) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  pty.Output();
  screen::VirtualScreen vs;
  vs.put(1, 1, 'Q', 0x07);
  b->Present(vs);
  const std::string escape = "\x1B]52;c;aGkK\x1B\\";
  EXPECT_TRUE(b->Passthrough(escape));
  const std::string out = pty.Output();
  const std::size_t at = out.find(escape);
  ASSERT_NE(at, std::string::npos);
  EXPECT_LT(out.find('Q'), at);  // the screen went first
  b->Shutdown();
  EXPECT_FALSE(b->Passthrough(escape));  // no terminal any more
}

TEST(NcursesBackend, OnlyChangedCellsAreWritten) {
  ScopedEnv utf8("LC_ALL", kUtf8);
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  screen::VirtualScreen vs;
  vs.fill(screen::Cell{'x', 0x1F});
  b->Present(vs);
  std::size_t full = pty.Output().size();
  b->Present(vs);
  EXPECT_EQ(pty.Output().size(), 0u);
  vs.put(12, 40, 0xDB, 0x1F);
  b->Present(vs);
  std::string one = pty.Output();
  EXPECT_NE(one.find("\u2588"), std::string::npos);
  EXPECT_EQ(one.find('x'), std::string::npos) << ::testing::PrintToString(one);
  EXPECT_LT(one.size() * 20, full) << ::testing::PrintToString(one);
}

TEST(NcursesBackend, AttributesBecomeColours) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  struct Case {
    std::uint8_t attr;
    const char* fg;
    const char* bg;
  };
  // clang-format off
  const Case cases[] = {
    {0x1F, "\x1b[97m", "\x1b[44m"},   // white on blue
    {0x4E, "\x1b[93m", "\x1b[41m"},   // yellow on red
    {0x70, "\x1b[30m", "\x1b[47m"},   // black on white
    {0x9F, "\x1b[97m", "\x1b[104m"},  // blink: a bright blue background
    {0x06, "\x1b[33m", "\x1b[40m"},   // brown on black
  };
  // clang-format on
  for (const Case& c : cases) {
    screen::VirtualScreen vs;
    vs.fill(screen::Cell{' ', 0x07});
    b->Present(vs);
    pty.Output();
    vs.put(1, 1, 'A', c.attr);
    b->Present(vs);
    std::string out = pty.Output();
    EXPECT_NE(out.find(c.fg), std::string::npos) << std::hex << int(c.attr);
    EXPECT_NE(out.find(c.bg), std::string::npos) << std::hex << int(c.attr);
  }
}

TEST(NcursesBackend, KeysThroughTheTerminal) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  EXPECT_EQ(KindOf(b->Wait(0)), InputEvent::Kind::Timeout);
  struct Case {
    std::string bytes;
    int key;
  };
  for (const Case& c :
       {Case{"\x1b[13;5u", keys::CtrlEnter}, Case{"\x03", keys::Ctrl('C')}, Case{"\x1b", keys::Esc},
        Case{"\x1b[1~", keys::Home}, Case{"\xc3\xa9", 0x82}}) {
    pty.Type(c.bytes);
    InputEvent ev = b->Wait(500);
    ASSERT_EQ(ev.kind, InputEvent::Kind::Key);
    EXPECT_EQ(ev.key, c.key);
  }
  pty.Type("\x1b[<0;81;5M\x1b[<0;3;4M");  // the first press is beyond the screen
  InputEvent ev = b->Wait(500);
  ASSERT_EQ(ev.kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(ev.mouse.col, 3);
}

TEST(NcursesBackend, HangUpEndsTheProgram) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  pty.CloseMaster();
  EXPECT_EQ(KindOf(b->Wait(-1)), InputEvent::Kind::Terminate);
  EXPECT_EQ(KindOf(b->Wait(-1)), InputEvent::Kind::Terminate);  // and stays so
}

TEST(NcursesBackend, SignalsEndTheWaitAndAreHandedBack) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGRTMIN}) {
    struct sigaction before;
    ::sigaction(sig, nullptr, &before);
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    auto b = NcursesBackend::Start(pty.Options(true));
    ASSERT_TRUE(b);
    ::raise(sig);
    if (sig == SIGUSR2) {
      EXPECT_EQ(b->TakeEndingSignal(), sig);  // also without a wait, on the way out
      EXPECT_EQ(b->TakeEndingSignal(), sig);
    }
    const InputEvent ev = b->Wait(-1);
    EXPECT_EQ(ev.kind, InputEvent::Kind::Terminate) << sig;
    EXPECT_EQ(ev.key, sig);
    b.reset();
    struct sigaction after;
    ::sigaction(sig, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << sig;
  }
}

TEST(NcursesBackend, SmallTerminalShowsAMessageUntilEnlarged) {
  Pty pty(60, 20);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options(true));
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->TooSmall());
  std::string raw = pty.Output();
  EXPECT_NE(raw.find("\x1b[8;25;80t"), std::string::npos);  // first it asks the terminal to grow
  std::string out = WithoutSequences(raw);
  EXPECT_NE(out.find("Skelmar needs a terminal of at least 80 x 25;"), std::string::npos) << out;
  EXPECT_NE(out.find("this one is 60 x 20."), std::string::npos) << out;
  EXPECT_NE(out.find("Please enlarge it, or press q, Esc or Ctrl-C to quit."), std::string::npos)
      << out;

  screen::VirtualScreen vs;
  for (char c : std::string_view("HELLO")) vs.put(25, 76 + (c == 'H' ? 0 : 1), c, 0x07);
  vs.put(25, 80, '!', 0x07);
  b->Present(vs);
  pty.Type("a");  // keys typed now go nowhere
  EXPECT_EQ(KindOf(b->Wait(10)), InputEvent::Kind::Timeout);
  EXPECT_EQ(WithoutSequences(pty.Output()).find('!'), std::string::npos);

  pty.SetSize(100, 30);
  ::raise(SIGWINCH);
  EXPECT_EQ(KindOf(b->Wait(-1)), InputEvent::Kind::Resize);
  EXPECT_FALSE(b->TooSmall());
  EXPECT_EQ(b->TerminalCols(), 100);
  EXPECT_NE(WithoutSequences(pty.Output()).find('!'), std::string::npos);

  pty.SetSize(79, 25);
  ::raise(SIGWINCH);
  EXPECT_EQ(KindOf(b->Wait(-1)), InputEvent::Kind::Resize);
  EXPECT_TRUE(b->TooSmall());
  EXPECT_NE(WithoutSequences(pty.Output()).find("this one is 79 x 25."), std::string::npos);
}

TEST(NcursesBackend, ShutdownRestoresTheTerminal) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  struct termios before;
  ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  std::string on = pty.Output();
  EXPECT_NE(on.find("\x1b[>4;1m"), std::string::npos);
  EXPECT_NE(on.find("\x1b[>1u"), std::string::npos);
  EXPECT_NE(on.find("\x1b[?1006h"), std::string::npos);
  EXPECT_NE(on.find("\x1b[?1h\x1b="), std::string::npos);    // keypad mode
  EXPECT_EQ(NcursesBackend::Start(pty.Options()), nullptr);  // one at a time

  RestoreTerminal();
  std::string off = pty.Output();
  for (const char* s : {"\x1b[>4m", "\x1b[<u", "\x1b[?1006l", "\x1b[?1002l", "\x1b[?1000l",
                        "\x1b[?1l\x1b>", "\x1b[?12l\x1b[?25h"})
    EXPECT_NE(off.find(s), std::string::npos) << "missing " << s + 1;
  struct termios after;
  ASSERT_EQ(::tcgetattr(pty.slaveFd(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  b->Shutdown();  // a second time: nothing
  EXPECT_EQ(pty.Output(), "");
  EXPECT_EQ(KindOf(b->Wait(-1)), InputEvent::Kind::Terminate);
}

TEST(NcursesBackend, FatalSignalPathRestoresTheTerminal) {
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  struct termios before;
  ASSERT_EQ(::tcgetattr(pty.slaveFd(), &before), 0);
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  pty.Output();
  RestoreTerminalFromSignal();
  std::string off = pty.Output();
  for (const char* s : {"\x1b[>4m", "\x1b[<u", "\x1b[?1000l", "\x1b[?25h", "\x1b[?1049l"})
    EXPECT_NE(off.find(s), std::string::npos) << "missing " << s + 1;
  struct termios after;
  ASSERT_EQ(::tcgetattr(pty.slaveFd(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// On the "Please enlarge it" screen q, Esc and Ctrl-C end the program; the
// terminal is asked to grow only as far as it must.
TEST(NcursesBackend, SmallTerminalEndsOnQEscOrCtrlC) {
  for (const char* key : {"q", "\x1b", "\x03"}) {
    Pty pty(100, 24);
    ASSERT_TRUE(pty.ok());
    auto b = NcursesBackend::Start(pty.Options(true));
    ASSERT_TRUE(b);
    EXPECT_NE(pty.Output().find("\x1b[8;25;100t"), std::string::npos);
    pty.Type("a");
    EXPECT_EQ(KindOf(b->Wait(5)), InputEvent::Kind::Timeout);
    pty.Type(key);
    InputEvent ev = b->Wait(-1);
    EXPECT_EQ(ev.kind, InputEvent::Kind::Terminate) << int(key[0]);
    EXPECT_EQ(ev.key, 0);
  }
}

TEST(NcursesBackend, TerminalWithoutCursorAddressingIsRefused) {
  for (const char* type : {"dumb", "no-such-terminal-type"}) {
    struct sigaction before;
    ::sigaction(SIGINT, nullptr, &before);
    Pty pty(80, 25);
    ASSERT_TRUE(pty.ok());
    NcursesBackend::Options o = pty.Options(true);
    o.termType = type;
    std::string why;
    EXPECT_EQ(NcursesBackend::Start(o, &why), nullptr) << type;
    EXPECT_NE(why.find(type), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos);
    EXPECT_EQ(pty.Output(), "") << type;  // nothing was sent to it
    struct sigaction now;
    ::sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);  // and nothing was left behind
  }
  Pty pty(80, 25);
  NcursesBackend::Options o = pty.Options();
  o.termType = "dumb";
  std::string why;
  NcursesBackend::Start(o, &why);
  EXPECT_NE(why.find("cannot move the cursor"), std::string::npos) << why;
}

// The SGR parameters of every attribute sequence in terminal output.
std::vector<std::string> SgrParameters(const std::string& out) {
  std::vector<std::string> v;
  static const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator();
       ++it)
    v.push_back((*it)[1]);
  return v;
}

bool HasColour(const std::string& params) {
  std::stringstream ss(params);
  std::string p;
  while (std::getline(ss, p, ';')) {
    if (p.empty()) continue;
    int n = std::stoi(p);
    if ((n >= 30 && n <= 49) || (n >= 90 && n <= 107)) return true;
  }
  return false;
}

bool HasParameter(const std::string& params, const std::string& want) {
  std::stringstream ss(params);
  std::string p;
  while (std::getline(ss, p, ';'))
    if (p == want) return true;
  return false;
}

TEST(NcursesBackend, NoColorDrawsReverseAndBoldInsteadOfColours) {
  ScopedEnv noColor("NO_COLOR", "1");
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  struct Case {
    std::uint8_t attr;
    bool reverse, bold;
  };
  // clang-format off
  const Case cases[] = {
    {0x70, true,  false},  // a list row: black on light grey
    {0x0F, false, true},   // the bar: white on black
    {0x1F, false, true},   // the frame: white on blue
    {0x74, true,  true},   // a hot letter: red on light grey
    {0x07, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    screen::VirtualScreen vs;
    vs.fill(screen::Cell{' ', 0x07});
    b->Present(vs);
    pty.Output();
    vs.put(1, 1, 'A', c.attr);
    b->Present(vs);
    const std::vector<std::string> sgr = SgrParameters(pty.Output());
    bool reverse = false, bold = false;
    for (const std::string& p : sgr) {
      EXPECT_FALSE(HasColour(p)) << std::hex << int(c.attr) << ": " << p;
      reverse = reverse || HasParameter(p, "7");
      bold = bold || HasParameter(p, "1");
    }
    EXPECT_EQ(reverse, c.reverse) << std::hex << int(c.attr);
    EXPECT_EQ(bold, c.bold) << std::hex << int(c.attr);
  }
}

TEST(NcursesBackend, ALocaleThatIsNotUtf8GetsLineDrawingAndAscii) {
  ScopedEnv lc("LC_ALL", "C");
  Pty pty(80, 25);
  ASSERT_TRUE(pty.ok());
  auto b = NcursesBackend::Start(pty.Options());
  ASSERT_TRUE(b);
  pty.Output();
  screen::VirtualScreen vs;
  for (int i = 0; i < 256; ++i) vs.put(1 + i / 64, 1 + i % 64, static_cast<std::uint8_t>(i), 0x07);
  b->Present(vs);
  const std::string out = pty.Output();
  b.reset();
  std::setlocale(LC_CTYPE, "");
  for (unsigned char c : out) ASSERT_LT(c, 0x80) << "a byte that is not ASCII was written";
  EXPECT_NE(out.find("\x1b(0"), std::string::npos);  // the line-drawing set
  const std::string text = WithoutSequences(out);
  EXPECT_NE(text.find("ABCDEFG"), std::string::npos);
  EXPECT_NE(text.find("CueaaaaceeeiiiAAE"), std::string::npos);  // 0x80 ..: the base letters
}

}  // namespace
}  // namespace skelmar::term
