// Where a report goes: the destination dialog MTVASK with its file-name
// dialog, overwrite warning and invalid-name window, the printer-ready check
// MTVRDY, the probe of the chosen destination, and the STOP box for a report
// that could not be written.
//
// A report procedure runs them in this order (the run frame in src/reports/):
//
//   ReportTarget = "Sc";
//   if (!MTVASK()) return;                  // cancelled: nothing written
//   ProgressWindow progress;                // report_pause.h
//   ...clear the record buffer...
//   ProbeDestination(59);                   // 77 for the pocket report
//   Report report(...);                     // report_writer.h
//   report.Open();   ...   while (...) { if (REPORTPAUSE()) break; ... }
//   report.Close();
//   if (ShowReportFailure(report)) ...      // STOP named the file; not shown
//
// MTVASK sets ReportTarget ("Sc", "Pr", "Fi") and ReportDevice:
//   Screen   a new temporary file TempDirectory + "RPT" + 4 digits + ".TMP",
//            created here exclusively (mode 0600), so no other file is ever
//            written through that name; the viewer deletes it.
//   Printer  "LPT" + PrinterPort, once MTVRDY says the printer is ready (or
//            the user chose "Ignore error").
//   File     the full path of the file the user named (case kept, never cut):
//            a regular file after the overwrite question (then deleted, the
//            report writes it anew), or a FIFO or character device, taken
//            without it and written in place. A directory or any other kind
//            is refused in the invalid-name window, which says what it is.
// The viewer's save asks for the file only: MTVASK(true).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "output/report_writer.h"
#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar::output {

// 1 go on, 0 cancelled (ReportDevice untouched when cancelled in the first
// window).
int MTVASK(bool fileOnly = false);

// 1 the printer is ready (or the user ignores the error), 0 cancelled.
int MTVRDY();

// The wait for a printer that takes nothing while a report or the viewer
// prints to it (the interactive program hands it to host::SetPrinterWait).
// It waits a short while on the keyboard (the program's clock runs
// meanwhile); after host::kPrinterPatienceMs without a byte taken, or at
// once when a key is pressed, the printer-not-ready window says what was
// found (a typed character only opens it; Esc typed meanwhile cancels in
// it). Ok: wait again. "Ignore error": go on waiting without the time
// limit (a key still brings the window). Cancel or Esc: false, the job is
// given up.
bool WaitForPrinter(const std::string& found, bool fresh);

// The same wait for a FIFO or a character device named as the report's file
// (or the viewer's save) that takes nothing, with the output-not-ready
// window, which has the same buttons (the interactive program hands it to
// SetOutputWait, report_writer.h).
bool WaitForOutputFile(const std::string& found, bool fresh);

// The probe: the destination opened by a report without header or footer,
// one CR printed, closed again. A printer that is a CUPS queue gets no job of
// one CR (it could eject a blank page): the ready check stood in for it.
// False when the destination could not be written (the report's own opening
// then fails the same way and says so).
bool ProbeDestination(int bodyLength);

// The temporary file MTVASK made for a screen report, opened for writing
// without going by a link: its descriptor when name is a regular file of this
// user with one link (the file made, not a link or another file put in its
// place meanwhile), else -1 with *why set. The caller closes it.
int OpenTempFile(const std::string& name, std::string* why);

// The holder of a screen report's temporary file: the file is deleted when
// the holder goes, at the end of the report's run or when the viewer closes,
// and so on every way the program ends while it is held (an ending signal,
// Esc in a STOP box, Quit): each unwinds the stack through the holder before
// the files are closed. Only the file held is deleted, never what its name
// has come to lead to meanwhile.
class TempReportFile {
 public:
  TempReportFile() = default;
  // Holds the regular file named name (nothing when name is anything else,
  // a link included); with fd given, only when that is the file open there.
  explicit TempReportFile(std::string name, int fd = -1);
  ~TempReportFile() { Remove(); }
  TempReportFile(const TempReportFile&) = delete;
  TempReportFile& operator=(const TempReportFile&) = delete;

  // Deletes the file now (the holder holds nothing afterwards).
  void Remove();

 private:
  std::string name_;
  bool held_ = false;
  unsigned long long dev_ = 0, ino_ = 0;
};

// A report that failed (could not be created, a write failed): the STOP box
// names the file and says what the system said. True when it failed.
bool ShowReportFailure(const Report& report);

// File names the dialog takes: letters, digits, # $ % & ' ( ) ! - . : @ _ `
// { } and "/" between directories. Blank, "+", "*" and anything else are
// refused (the invalid-name window).
bool ValidFileName(std::string_view name);

// The four digits of the next temporary name (1000 to 9999, random); tests
// set a sequence of their own. An empty function restores the random one.
void SetTempNumberSource(std::function<int()> source);

// The screens, as declared (for tests and help).
const screen::ScreenDef& SendToScreen();
const screen::ScreenDef& FileNameScreen();
const screen::ScreenDef& OverwriteScreen();
const screen::ScreenDef& InvalidNameScreen();
const screen::ScreenDef& NotReadyScreen();
const screen::ScreenDef& OutputNotReadyScreen();
HitMap SendToHitMap();
HitMap FileNameHitMap();
HitMap OverwriteHitMap();
HitMap NotReadyHitMap();

}  // namespace skelmar::output
