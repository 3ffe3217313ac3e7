// The Scanner entry of the Utilities menu: a pull-down of "Read from
// scanner", "Write to scanner" and "Compare with scanner". Each asks first
// for the scanner's port (filled in: the port used last in this run, else
// $SKELMAR_SCANNER_PORT, else the one scanner found attached by USB), then
// reads the scanner's channels in the progress window the reports use. Esc
// there stops between channels (any other key pauses); the scanner is taken
// out of programming mode however the run ends, by a signal that ends the
// program too (the end unwinds through the programming mode's guard).
//
//   Read     the 500 channels become entries of the list as
//            `skelmar scanner read --import` stores them: duplicates skipped,
//            all of them in one transaction, nothing when the read fails.
//   Write    what programming the list's banks 1 to 10 changes (channels to
//            write, to delete, unchanged, and the entries left out) is shown
//            with a Y/N question; Y (or Enter) saves the scanner's channels in
//            scanner-backup-YYYYMMDD-HHMMSS.csv in the current directory, then
//            writes the channels that differ, deletes those the list leaves
//            empty and reads them back; the end says what was done.
//   Compare  the destination window first, then a report of the channels
//            where the list and the scanner differ (compare_report.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/screen/definition.h"
#include "scanner/scanner.h"
#include "ui/hit_map.h"

namespace skelmar {

// The pull-down; opens at MenuRow, MenuCol like every pull-down.
void RunScannerMenu();

// Its three entries.
void ReadFromScanner();
void WriteToScanner();
void CompareWithScanner();

// The screens, as declared (tests, help).
const screen::ScreenDef& ScannerMenuScreen();
HitMap ScannerMenuHitMap();
const screen::ScreenDef& ScannerPortScreen();
HitMap ScannerPortHitMap();
const screen::ScreenDef& ScannerNoteScreen();  // a result, with "Ok"
HitMap ScannerNoteHitMap();
const screen::ScreenDef& ScannerAskScreen();  // the write's question, "Yes" / "No"
HitMap ScannerAskHitMap();

// For tests: the remembered entry and the port of this run forgotten; a
// watch told of every step of a run over the channels before its stop check.
void ResetScannerMenu();
void SetScannerStepWatch(std::function<void(int step, int total)> watch);

}  // namespace skelmar
