// The ncursesw back end on a real terminal: this test binary runs itself as a
// probe program inside tmux and the tests read the pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/cp437.h"
#include "platform/term/ncurses_backend.h"
#include "tmux_harness.h"

namespace skelmar::term {
namespace {

using skelmar::testing::TmuxSession;

// Writes one cell per byte, going right from a 1-based row and column. The bytes are taken as code
// page numbers, so UTF-8 text would come out as several glyphs. Nothing wraps here: the caller
// keeps the text inside the row.
void Text(screen::VirtualScreen& vs, int row, int col, std::string_view s,
          std::uint8_t attr = 0x07) {
  for (char c : s) vs.put(row, col++, static_cast<std::uint8_t>(c), attr);
}

// Needed before a shorter text replaces a longer one, or the tail of the old reply would stay in
// the row the tests read.
void ClearRow(screen::VirtualScreen& vs, int row) {
  for (int c = 1; c <= screen::kCols; ++c) vs.put(row, c, ' ', 0x07);
}

// The probe: shows every glyph, a few colours, and what it last received.
// Q ends it. Only runs when the tests below start it.
TEST(TermProbe, DISABLED_Run) {
  // Without this guard, a plain run with disabled tests switched on would take over the terminal
  // and wait for keys.
  if (std::getenv("SKELMAR_TERM_PROBE") == nullptr) GTEST_SKIP();
  std::string error;
  auto b = NcursesBackend::Start(NcursesBackend::Options{}, &error);
  ASSERT_TRUE(b) << error;
  screen::VirtualScreen vs;
  Text(vs, 1, 1, "PROBE READY");
  // Sixty-four glyphs to a row, in rows 3 to 6: code 200 goes to row 3 + 3 = 6, column 1 + 8 = 9.
  for (int i = 0; i < 256; ++i) vs.put(3 + i / 64, 1 + i % 64, static_cast<std::uint8_t>(i), 0x07);
  Text(vs, 8, 1, "BLUE", 0x1F);
  Text(vs, 8, 10, "RED", 0x4F);
  Text(vs, 8, 20, "BLINK", 0x9F);
  int n = 0;
  std::string end = "terminate";
  for (;;) {
    // Shown before the wait, so that the first screen appears without input and the reply to an
    // event is visible before the probe blocks again.
    b->Present(vs);
    InputEvent ev = b->Wait(-1);
    if (ev.kind == InputEvent::Kind::Terminate) break;
    if (ev.kind == InputEvent::Kind::Key) {
      if (ev.key == 'Q') {
        end = "quit";
        break;
      }
      ClearRow(vs, 10);
      // Keys and mouse events share the counter, which tells a reply from an earlier one with the
      // same code. The closing full stop keeps "K25" from matching "K256".
      Text(vs, 10, 1, "#" + std::to_string(++n) + " K" + std::to_string(ev.key) + ".");
    } else if (ev.kind == InputEvent::Kind::Mouse) {
      const MouseEvent& m = ev.mouse;
      ClearRow(vs, 11);
      Text(vs, 11, 1,
           "#" + std::to_string(++n) + " M" + std::to_string(static_cast<int>(m.kind)) + "," +
               std::to_string(m.button) + "," + std::to_string(m.row) + "," +
               std::to_string(m.col) + ".");
    } else if (ev.kind == InputEvent::Kind::Resize) {
      // A resize does not advance the counter, so the numbers the tests expect stay in step.
      ClearRow(vs, 12);
      Text(vs, 12, 1,
           "RESIZE " + std::to_string(b->TerminalCols()) + "x" + std::to_string(b->TerminalRows()));
    }
  }
  // Comes before the closing line, so that the line is printed on the terminal as the back end
  // leaves it.
  b->Shutdown();
  std::printf("PROBE END %s\n", end.c_str());
  std::fflush(stdout);
  // Stays a while, so that the tests can look at the terminal it left behind
  // (tmux changes a pane's modes when its program has ended).
  for (int i = 0; i < 100 && ::getppid() != 1; ++i) ::usleep(100'000);
}

// The exec lets the probe take the place of the shell that starts it, so a signal to that process
// reaches the probe itself. Gives an empty command if the path of the binary cannot be read.
std::string ProbeCommand() {
  char self[4096];
  // readlink adds no terminator, so one byte of the buffer is kept for it.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  self[n] = '\0';
  return "exec " + TmuxSession::Quote(self) +
         " --gtest_filter=TermProbe.DISABLED_Run --gtest_also_run_disabled_tests";
}

TmuxSession::Options ProbeOptions(int cols = 80, int rows = 25) {
  TmuxSession::Options o;
  o.cols = cols;
  o.rows = rows;
  // The first variable opens the guard in the probe; the second stops a leak report at exit from
  // an address sanitizer build.
  o.env = {"SKELMAR_TERM_PROBE=1", "ASAN_OPTIONS=detect_leaks=0"};
  return o;
}

#define REQUIRE_TMUX() \
  ASSERT_TRUE(TmuxSession::Available()) << "tmux is not installed (tools/ensure-deps installs it)"

// Rows count from 1, and a row past the end gives an empty string. For "a\nb" and row 2, the
// search finds the break at 1, moves to 2 and returns "b"; with no further break, substr runs to
// the end.
std::string Line(const std::string& capture, int row) {
  std::size_t pos = 0;
  for (int r = 1; r < row && pos != std::string::npos; ++r) {
    pos = capture.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  if (pos == std::string::npos) return {};
  return capture.substr(pos, capture.find('\n', pos) - pos);
}

TEST(TermTmux, GlyphsAndColoursOnARealTerminal) {
  REQUIRE_TMUX();
  TmuxSession s(ProbeCommand(), ProbeOptions(100, 30));
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Capture();
  std::string cap = s.Capture();
  EXPECT_EQ(Line(cap, 1).substr(0, 11), "PROBE READY");  // at the top left of a larger terminal
  for (int r = 0; r < 4; ++r) {
    std::string bytes;
    for (int i = 0; i < 64; ++i) bytes += static_cast<char>(r * 64 + i);
    std::string want = text::Cp437ToUtf8(bytes);
    if (r == 3) want = want.substr(0, want.size() - 2);  // the no-break space at the end
    EXPECT_EQ(Line(cap, 3 + r).substr(0, want.size()), want) << "row " << r;
  }
  std::string esc = s.Capture(true);
  std::string blue = Line(esc, 8);
  for (const char* want : {"\x1b[97m\x1b[44mBLUE", "\x1b[97m\x1b[41mRED", "\x1b[97m\x1b[104mBLINK"})
    EXPECT_NE(blue.find(want), std::string::npos) << ::testing::PrintToString(blue);
  s.SendKeys({"Q"});
  ASSERT_TRUE(s.WaitFor("PROBE END quit"));
}

TEST(TermTmux, KeysThatNeedTheExtendedDecoding) {
  REQUIRE_TMUX();
  TmuxSession s(ProbeCommand(), ProbeOptions());
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Capture();
  struct Case {
    const char* key;
    int code;
  };
  // clang-format off
  const Case cases[] = {
    {"C-Enter", 280}, {"C-Escape", 279}, {"Escape", 256},  {"Enter", 257},   {"BTab", 276},
    {"C-Left", 285},  {"C-Right", 286},  {"Home", 261},    {"End", 268},     {"C-Home", 283},
    {"C-PPage", 284}, {"C-NPage", 288},  {"F1", 2049},     {"F12", 2060},    {"C-F1", 2561},
    {"S-F1", 3585},   {"M-a", 1089},     {"M-1", 1073},    {"C-c", 579},     {"KP*", 260},
    {"KP-", 264},     {"KP+", 267},      {"BSpace", 258},  {"C-BSpace", 281}, {"DC", 272},
    {"IC", 271},      {"Tab", 259},      {"C-o", 280},     {"C-x", 279},     {"C-k", 260},
    {"C-a", 577},
  };
  // clang-format on
  int n = 0;
  for (const Case& c : cases) {
    s.SendKeys({c.key});
    // Several keys share a code, such as C-Enter and C-o with 280, so the running number is what
    // proves that this key was answered.
    std::string want = "#" + std::to_string(++n) + " K" + std::to_string(c.code) + ".";
    EXPECT_TRUE(s.WaitFor(want, std::chrono::seconds(3))) << c.key << ": " << Line(s.Capture(), 10);
    // A wrong code still counts as a reply and the loop goes on. With no reply the two counters
    // are out of step and later cases would fail for that reason alone, so it stops.
    if (Line(s.Capture(), 10).find("#" + std::to_string(n) + " ") == std::string::npos) break;
  }
  // One character of two UTF-8 bytes must arrive as a single key, with its code page 437 number
  // 130.
  s.SendText("\u00e9");
  EXPECT_TRUE(s.WaitFor("#" + std::to_string(++n) + " K130."));
  // An SGR mouse report gives button, column, row; the probe prints kind, button, row, column, so
  // 12;7 comes back as 7,12.
  s.SendBytes("\x1b[<0;12;7M");
  EXPECT_TRUE(s.WaitFor("#" + std::to_string(++n) + " M0,1,7,12."));
  s.SendKeys({"Q"});
  ASSERT_TRUE(s.WaitFor("PROBE END quit"));
}

TEST(TermTmux, ModesAreSwitchedOffOnEveryWayOut) {
  REQUIRE_TMUX();
  // 0 stands for leaving with Q; the others are signals sent to the probe.
  for (int sig : {0, SIGTERM, SIGINT, SIGHUP}) {
    TmuxSession s(ProbeCommand(), ProbeOptions());
    ASSERT_TRUE(s.Started());
    ASSERT_TRUE(s.WaitFor("PROBE READY")) << s.Capture();
    const char* flags =
        "#{alternate_on}#{mouse_any_flag}#{mouse_sgr_flag}#{keypad_flag}"
        "#{keypad_cursor_flag}#{cursor_flag}";
    // Five modes on and the cursor hidden. After the end the string is the exact reverse, read
    // while the probe still lingers.
    EXPECT_EQ(s.Display(flags), "111110");
    if (sig == 0)
      s.SendKeys({"Q"});
    else
      ::kill(s.Pid(), sig);
    ASSERT_TRUE(s.WaitFor(sig == 0 ? "PROBE END quit" : "PROBE END terminate")) << sig;
    EXPECT_EQ(s.Display(flags), "000001") << sig;
  }
}

TEST(TermTmux, SmallTerminalWaitsToBeEnlarged) {
  REQUIRE_TMUX();
  // Below 80 x 25 the notice stands in place of the probe's screen; enlarging the pane must bring
  // both a resize event and the full screen.
  TmuxSession s(ProbeCommand(), ProbeOptions(60, 20));
  ASSERT_TRUE(s.Started());
  ASSERT_TRUE(s.WaitFor("this one is 60 x 20.")) << s.Capture();
  EXPECT_EQ(Line(s.Capture(), 1), "Skelmar needs a terminal of at least 80 x 25;");
  s.Resize(80, 25);
  EXPECT_TRUE(s.WaitFor("RESIZE 80x25")) << s.Capture();
  EXPECT_TRUE(s.WaitFor("PROBE READY"));
  s.SendKeys({"Q"});
  ASSERT_TRUE(s.WaitFor("PROBE END quit"));
}

}  // namespace
}  // namespace skelmar::term
