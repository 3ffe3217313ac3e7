// The printer port on Linux. Printer port 1 is the printer that the
// environment variable SKELMAR_PRINTER names, read at each use:
//
//   cups:QUEUE      the CUPS queue QUEUE; one raw job per report
//                   (application/vnd.cups-raw), the bytes unchanged
//   cups            the same on the CUPS default destination
//   cups-text:QUEUE one text/plain job per report: code page 437 converted to
//                   UTF-8, carriage returns and the printer control strings
//                   left out, form feeds kept as page breaks
//   /dev/usb/lp0    (any character device) written raw; a terminal device is
//                   switched to raw mode for the job and back after it; a
//                   path under /dev/ that does not exist is a device not there
//   a FIFO          written raw to whatever reads it; no reader: not ready
//   any other path  a plain file the printer's bytes are appended to
//   unset           the CUPS default destination when a CUPS server answers,
//                   else /dev/usb/lp0 when it exists, else no printer
//
// A path is never waited on in open() (a FIFO nobody reads, a device waiting
// for its printer), and a write never blocks: a printer that takes nothing is
// waited for through the PrinterWait in use (below), so the program always
// keeps its keyboard. Nothing here runs a shell or another program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace skelmar::host {

struct PrinterChoice {
  enum class Kind { CupsRaw, CupsText, Device, Fifo, File, None };
  Kind kind = Kind::None;
  std::string name;    // the queue (CUPS) or the path (device, file)
  std::string reason;  // Kind::None: why there is no printer
  bool queue() const { return kind == Kind::CupsRaw || kind == Kind::CupsText; }
};

// What printer port `port` stands for now. Only port 1 has a printer.
PrinterChoice ChoosePrinter(int port = 1);

struct PrinterStatus {
  bool ready = false;
  std::string detail;  // not ready: what was found ("queue Office is stopped", "no such device")
};

// The ready test. A queue: it exists, is not stopped and accepts jobs. A
// character device: LPGETSTATUS shows it not busy, selected, with paper and
// without error. A FIFO: something reads it ("no reader on FIFO PATH"). A
// file: it can be opened for appending.
PrinterStatus PrinterReady(int port = 1);

// Waiting for a printer path that takes nothing (a full FIFO nobody empties,
// a device that accepts no byte, a FIFO that lost its reader between the
// check and the job). Called again and again while that lasts, with what was
// found ("the reader takes nothing: FIFO /x") and fresh true on the first
// call of each such stretch; it waits a short while itself (it may ask the
// user) and returns true to try again, false to give the job up (the write
// then fails with what was found). It may throw: the job's descriptor is
// given back as the exception passes.
using PrinterWait = std::function<bool(const std::string& found, bool fresh)>;

// The wait in use: the interactive program puts the printer-not-ready window
// here. Without one (a command-line verb) a job waits up to
// kPrinterPatienceMs of real time and then fails.
void SetPrinterWait(PrinterWait wait);
constexpr int kPrinterPatienceMs = 20000;

// One job on the printer: bytes written in order, sent as one job to a queue.
// A queue gets its job only when there is something to send (the job is
// created at the first write). End finishes the job; the destructor ends an
// unfinished one without waiting for the printer. A failure is kept: Error()
// says what the system said (or what was found when the wait gave up), and
// later writes do nothing.
class PrinterJob {
 public:
  explicit PrinterJob(int port = 1, std::string title = "Skelmar report");
  ~PrinterJob();
  PrinterJob(const PrinterJob&) = delete;
  PrinterJob& operator=(const PrinterJob&) = delete;

  // control: the bytes are a printer control string (a text queue leaves
  // them out).
  bool Write(std::string_view bytes, bool control = false);
  bool End();
  bool failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  const PrinterChoice& choice() const { return choice_; }

  struct Impl;

 private:
  bool OpenPath();
  std::string Stalled() const;
  void DrainTerminal();
  bool Finish(bool mayWait);

  PrinterChoice choice_;
  std::string title_;
  std::string error_;
  std::unique_ptr<Impl> impl_;
};

// What a text queue receives for report bytes: code page 437 as UTF-8, line
// feeds and form feeds kept, carriage returns and other control bytes left out.
std::string TextJobBytes(std::string_view bytes);

}  // namespace skelmar::host
