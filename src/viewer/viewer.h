// MTVIEW: the report viewer. A report sent to the screen is shown full
// screen from its temporary file; the user scrolls it in every direction,
// marks lines, searches, jumps to a line, prints it (or the marked lines) in
// several copies, saves it to a file and copies it to the clipboard. Leaving
// deletes the temporary report file it was opened for, and nothing else; so
// does an end of the program while it is open (an ending signal, Esc in a
// STOP box).
//
// The screen: row 1 holds the status ("L: " top line " C: " left column),
// "Clip" (blank when no clipboard can be reached), the arrows for Left and
// Right, and the words Search, Next, preV, Jump, Print, savE, eXit, Help,
// each clickable and chosen with Alt and its hot letter. Rows 2 to 25 show 24
// lines from the left column on, 78 columns; column 78 holds the mark (a
// check mark) and column 79 the scroll bar.
//
// Keys: Esc leaves; Down / Up (and Ctrl-Left / Ctrl-Right) one line, PgDn /
// PgUp 23 lines, Home / End (and Ctrl-PgUp / Ctrl-PgDn) the first / last
// screen, Left / Right 20 columns (columns 1 to 141); Ctrl-S search, Ctrl-N
// next, Ctrl-V previous, Ctrl-J jump, Ctrl-P print, Ctrl-E save, Ctrl-C copy
// to the clipboard, Ctrl-A mark every line, Ctrl-U unmark every line; a click
// on a line marks or unmarks it; a click on the scroll bar jumps there. With
// lines marked, print, save and copy take only those; with none, all.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer_dialogs.h"

namespace skelmar::viewer {

// Shows the report named by ReportDevice when ReportTarget is "Sc".
void MTVIEW();

// The search settings, kept for the whole run.
SearchSettings& KeptSearch();

// The screen of the viewer (for tests and the help text) and its click
// regions.
const screen::ScreenDef& ViewerScreen();
HitMap ViewerHitMap();

// A name made for a temporary report file: TempDirectory, "RPT", four digits,
// ".TMP" (the only files the viewer deletes).
bool IsTemporaryReportName(const std::string& name);

// Back to the start of a run (the kept search settings blank).
void ResetViewer();

}  // namespace skelmar::viewer
