// The viewer's small dialogs: search (MTVFIND), jump (MTVJMP), copies
// (MTVCOPY), and the search progress window.
//
// Each dialog edits its variables in place and leaves DialogCancelled 0 when
// it was confirmed (Enter through its last field, or Ok), 1 when it was
// cancelled (Esc at the top, Cancel, Ctrl-Esc).
#pragma once

#include <cstdint>

#include "platform/files/fixed.h"
#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar::viewer {

// The search settings: 25 characters of text, the case flag ("X":
// case-sensitive, blank: not) and the direction ("F" or "B").
struct SearchSettings {
  FixedString<25> text = Blank25();
  char caseFlag = ' ';
  char direction = 'F';

 private:
  static FixedString<25> Blank25() {
    FixedString<25> s;
    s.clear();
    return s;
  }
};

void MTVFIND(FixedString<25>& text, char& caseFlag, char& direction);
// line: the top line, edited in place (the viewer clamps it afterwards).
void MTVJMP(std::int32_t& line);
// ReportPage: the number of copies (1 on entry).
void MTVCOPY();

// The windows (for tests and the help text).
const screen::ScreenDef& FindScreen();
const screen::ScreenDef& JumpScreen();
const screen::ScreenDef& CopiesScreen();
HitMap FindHitMap();
HitMap JumpHitMap();
HitMap CopiesHitMap();

// The search progress window: "Searching line:" with the line reached.
const screen::ScreenDef& SearchProgressScreen();
// The variable the progress window shows.
std::int32_t& SearchProgressLine();

}  // namespace skelmar::viewer
