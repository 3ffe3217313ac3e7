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
#pragma once

#include "platform/screen/definition.h"
#include "platform/screen/screen.h"
#include "ui/hit_map.h"

namespace skelmar::output {

class ProgressWindow {
 public:
  ProgressWindow();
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
