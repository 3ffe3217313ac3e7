#include "output/report_pause.h"

#include <cstdint>
#include <string>

#include "platform/host/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/text/ascii.h"
#include "ui/globals.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar::output {

namespace {

constexpr int kOptions = 3;  // shadow column and row
constexpr int kButtonRow = 6, kStopCol = 6, kStopWidth = 13, kPauseCol = 27;
constexpr int kLetterHue = 0x74;  // red on light grey
constexpr int kCounterHue = 0x71;
constexpr std::uint32_t kDayCs = 8640000;

const char* const kPauseButton = " Pause Report ";
const char* const kContinueButton = "   Continue   ";
const char* const kPausedMessage = "       Report Paused         ";
const char* const kPausedMessage2 = "Press Any Key to continue - ESC to Quit";

// The texts the window shows (its display items), and those of the open
// window's kind.
std::string gButton, gMessage, gMessage2;
std::string gTitle, gFirst, gSecond;
ProgressTexts gTexts;

// When the terminal was looked at last, and the counters last drawn.
struct Poll {
  bool first = true;
  std::uint32_t calls = 0;
  std::uint32_t last = 0;
  std::int32_t page = -1, line = -1;
};
Poll gPoll;

void Running() {
  gButton = kPauseButton;
  gMessage = gTexts.running;
  gMessage2.clear();
}

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(11, 45).At(9, 19).Hue(0x4F);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 10, 44),
      Display(2, 16, 15, gTitle).Hue(0xCE),
      Display(4, 11, 5, gFirst),
      Display(4, 16, "@n4", ReportPage).Hue(kCounterHue),
      Display(4, 27, 5, gSecond),
      Display(4, 32, "@n4", ReportLine).Hue(kCounterHue),
      Text(kButtonRow, kStopCol, " Stop Report ").Hue(0x70),
      Display(kButtonRow, kPauseCol, 14, gButton).Hue(0x70),
      Display(8, 9, 29, gMessage),
      Display(9, 4, 39, gMessage2),
      SeeThrough(1, 45, 11, 1),
      SeeThrough(11, 1, 1, 45),
  });
  // clang-format on
  return def;
}

// The first call looks at the terminal; after it, one call in
// kPauseClockEvery reads the clock, and the terminal is looked at again when
// kPausePollCs have passed.
bool PollDue() {
  if (gTexts.everyCall) return true;
  if (gPoll.first) {
    gPoll.first = false;
    gPoll.last = host::CurrentClock().TimeOfDay();
    return true;
  }
  if (++gPoll.calls % kPauseClockEvery != 0) return false;
  const std::uint32_t t = host::CurrentClock().TimeOfDay();
  const std::uint32_t elapsed = t >= gPoll.last ? t - gPoll.last : t + kDayCs - gPoll.last;
  if (elapsed < static_cast<std::uint32_t>(kPausePollCs)) return false;
  gPoll.last = t;
  return true;
}

void ShowCounters() {
  if (ReportPage == gPoll.page && ReportLine == gPoll.line) return;
  gPoll.page = ReportPage;
  gPoll.line = ReportLine;
  screen::SetHue(kCounterHue);
  screen::Show(4, 16, screen::Var(ReportPage), "@n4");
  screen::Show(4, 32, screen::Var(ReportLine), "@n4");
  screen::ResetHue();
}

// The key just taken came from a click on " Stop Report " (either word).
bool StopClicked() {
  const std::string word = text::UpperAscii(text::TrimLeft(CommandWord.str()));
  if (word.rfind("STOP", 0) == 0) return true;
  const int row = screen::Row() + kButtonRow - 1, col = screen::Col() + kStopCol - 1;
  return word == "REPORT" && MouseRow == row && MouseCol >= col && MouseCol < col + kStopWidth;
}

int TakeKey() {
  CommandWord.clear();
  return screen::ReadKey();
}

void ShowTexts(int letterCol) {
  screen::DisplayItems();
  screen::Colour(kButtonRow, letterCol, 1, 1, kLetterHue);
}

}  // namespace

const screen::ScreenDef& ProgressScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap ProgressHitMap() {
  // clang-format off
  return {
      // row        col        field             item height width
      {kButtonRow, kStopCol,  regions::kButton,  0,   1,    kStopWidth},   // Stop Report
      {kButtonRow, kPauseCol, regions::kButton,  0,   1,    14},           // Pause Report
  };
  // clang-format on
}

ProgressWindow::ProgressWindow(const ProgressTexts& texts) {
  gTexts = texts;
  gTitle = texts.title;
  gFirst = texts.first;
  gSecond = texts.second;
  Running();
  gPoll = Poll{};
  HitMap hitMap = ProgressHitMap();
  window_ = OPENSCREEN(ProgressScreen(), kOptions, hitMap);
  ShowTexts(kPauseCol + 1);
  MOUSESHOW();
}

ProgressWindow::~ProgressWindow() {
  MOUSEHIDE();
  gTexts = ProgressTexts{};
}

int REPORTPAUSE() {
  ShowCounters();
  if (!PollDue()) return 0;
  const std::int32_t free = MEMORY();
  if (free < LowestFreeMemory) LowestFreeMemory = free;
  MOUSESHOW();
  // Clicks taken from the terminal at the last look become keys; this look
  // sends the screen and takes what the terminal has now.
  CHECKBUTTON();
  if (!screen::KeyWaiting()) return 0;
  if (gTexts.escStops && (screen::PeekKey() == keys::Esc || screen::PeekKey() == keys::CtrlEsc)) {
    TakeKey();
    return 1;
  }

  MOUSEHIDE();
  gButton = kContinueButton;
  gMessage = kPausedMessage;
  gMessage2 = kPausedMessage2;
  ShowTexts(kPauseCol + 3);
  TakeKey();
  if (StopClicked()) return 1;
  MOUSESHOW();
  const int key = TakeKey();
  if (StopClicked() || key == keys::Esc || key == keys::CtrlEsc) return 1;
  Running();
  ShowTexts(kPauseCol + 1);
  MOUSESHOW();
  return 0;
}

}  // namespace skelmar::output
