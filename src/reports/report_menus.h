// The report menus: "Reports" on the menu bar of the frequency browses and
// the second-level pull-downs it leads to. Each opens at MenuRow, MenuCol
// (moved onto the screen when it would not fit) with a drop shadow, starts
// with its bar on the entry chosen last time in this run, and stays drawn,
// with the chosen entry marked, while that entry runs: a second level opens
// beside it, a report runs with the menus beneath its own windows. Left and
// Right open the neighbouring pull-down of the menu bar.
#pragma once

#include <string>
#include <vector>

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void REPORTS();    // Bank Report, Name Report, State, SerVice, Frequency Reports
void BANKREPT();   // Standard Report, Pocket Size
void STATEREPT();  // All States, Select State
void SERVREPTS();  // All Services, Selected Service, Service Codes
void FREQREPS();   // All Frequencies, Seleted Frequency

// One report menu as its layout table gives it: the window's size, and each
// entry with its hot letter and where that letter stands (window row, column).
struct ReportMenuEntry {
  const char* text;
  char hot;
  int hotRow, hotCol;
};
struct ReportMenuLayout {
  const char* help;  // help topic of the menu
  int rows, cols;
  std::vector<ReportMenuEntry> entries;
};

enum class ReportMenu { Reports, Bank, State, Service, Frequency };
const ReportMenuLayout& ReportMenuLayoutOf(ReportMenu menu);
const screen::ScreenDef& ReportMenuScreen(ReportMenu menu);
HitMap ReportMenuHitMap(ReportMenu menu);

// The entry each menu chose last (0: none yet in this run), and their reset
// for a fresh run (tests).
int ReportMenuRemembered(ReportMenu menu);
void ResetReportMenus();

}  // namespace skelmar
