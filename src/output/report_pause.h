// The progress window "Report Printing" and the pause check REPORTPAUSE that
// reports, and the viewer's print, save and copy loops, call before every
// record or line.
//
//   ProgressWindow progress;       // opened, its buttons clickable, mouse shown
//   while (...) {
//     if (REPORTPAUSE()) break;    // 1: the user stopped the report
//     ...print...
//   }                              // closed when it goes (mouse hidden)
//
// REPORTPAUSE keeps the page and line counters (ReportPage, ReportLine)
// current in the window on every call, but looks at the terminal (which
// sends it the screen, takes its input and the mouse's clicks) only on the
// first call and then at most 20 times a second: a report of a million
// records is not held up by its own window. A key or a click on
// " Pause Report " pauses the report until the next key; Esc, Ctrl-Esc or
// " Stop Report " then stops it, as " Stop Report " does at once.
//
// A run over a scanner's channels opens the same window with texts of its
// own (ProgressTexts): its counters are the channel reached and how many,
// every call looks at the terminal (each call is a command on a serial line,
// far slower than the look), and Esc stops it at once.
#pragma once

#include <string>

#include "platform/screen/definition.h"
#include "platform/screen/screen.h"
#include "ui/hit_map.h"

namespace skelmar::output {

// What the window says: its title (15 wide), the labels before the two
// counters (ReportPage and ReportLine, 5 wide) and the message while it runs
// (29 wide).
struct ProgressTexts {
  std::string title = "Report Printing";
  std::string first = "Page:";
  std::string second = "Line:";
  std::string running = "Press Any Key To Pause Report";
  bool everyCall = false;  // look at the terminal on every call
  bool escStops = false;   // Esc (or Ctrl-Esc) while it runs stops at once
};

class ProgressWindow {
 public:
  ProgressWindow() : ProgressWindow(ProgressTexts{}) {}
  explicit ProgressWindow(const ProgressTexts& texts);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  screen::Window window_;
};

// 1 stop the report, 0 go on.
int REPORTPAUSE();

// The shortest time between two looks at the terminal, in hundredths of a
// second, and how many calls pass between two readings of the clock.
inline constexpr int kPausePollCs = 5;
inline constexpr int kPauseClockEvery = 16;

const screen::ScreenDef& ProgressScreen();
HitMap ProgressHitMap();

}  // namespace skelmar::output
