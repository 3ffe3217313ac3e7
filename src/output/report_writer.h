// The report writer: declared reports printed structure by structure to a
// file or the printer port, with the paging done here. No screen: a batch
// command prints the same bytes through it without a terminal.
//
// A structure is an image of code page 437 bytes with fields in it, declared
// as the pieces of its layout in order:
//
//   Structure detail = Image({Copy(SCA.NAME, 30), Blanks(4), Number(SCA.FREQ, "@n9.4"),
//                             Blanks(4), Copy(serviceText, 20), CR, LF, CR});
//
// Its lines are the LF bytes of the image. Fields are written into their
// ranges each time the structure prints: Copy a text variable left-aligned,
// cut or blank-padded to the width; Number a number by its picture ("@n3",
// "@n9.4": right-aligned, leading zeros blank, at least one digit before the
// point; a value wider than the picture prints as '#' across the picture's
// width, never as a cut number; with Grows() it prints in full and the line
// grows); Date by "@d1" (mm/dd/yy, blank for no date). Control() marks a
// field as a printer control string (a text printer queue leaves it out).
//
// A report has a body length (0: pages never break), an optional page header
// and page footer, optional line and page counters and an optional device
// variable (none: the printer). Its operations:
//   Open   nothing when open; else lines on page 0, open the device, line 1,
//          page 0, and the first page header.
//   Print  the page header: a new page; the page footer: the footer; anything
//          else a detail: opens the report first when closed; when it does not
//          fit the body (lines on page + its lines > body length) the footer
//          (unless the page is already past the body) and a new page come
//          first. A structure of 0 lines never breaks a page.
//   Close  when open: the page footer, then the device is closed (a printer
//          job ends), and the report is closed. It can be opened again.
// The footer is written as one CR, the blank fill (body length - lines on
// page LF bytes when the page holds no more than the body), then its image,
// so it always lands on the same line of the page. New page and footer are
// guarded against being entered again while they run.
//
// The device: its name without trailing blanks. "LPT" and a port number is
// the printer port (host/printer_port.h); anything else is opened by
// OpenOutputFile: a file created anew (emptied when it exists, but only after
// the next test), or a FIFO or character device written in place (one that
// stops taking the bytes is waited for, never blocked on: WriteOutput). A file
// the program already has open (a record file, another report, the file the
// viewer shows) is refused with error 51 and left as it was. A terminal named
// as the file is switched to raw mode while the report is open. Failures are
// kept, never sent elsewhere (a report that could not be opened writes
// nowhere): a device that cannot be opened, or a write that fails (a full
// disk, the file size limit, a FIFO or terminal given up while it took
// nothing), sets the keyed-file service's error code with what the system
// said, the counters are not advanced for what failed, and the report's
// failed() / error() / errorDetail() tell it until the next Open. Output to a
// file is buffered; a write failure may show at a later print or at Close.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/screen/picture.h"
#include "platform/screen/var.h"

namespace skelmar::output {

inline constexpr int kDeviceAlreadyOpen = 51;

struct Field {
  enum class Kind : std::uint8_t { Copy, Number, Date };
  Kind kind = Kind::Copy;
  int offset = 0;
  int width = 0;
  screen::Var source;
  screen::Picture picture;
  bool control = false;
  bool grows = false;
};

// One piece of a layout: literal bytes, or a field.
struct Piece {
  std::string bytes;  // literal, or the blanks a field starts with
  bool isField = false;
  Field field;

  // clang-format off
  Piece& Control() { field.control = true; return *this; }
  Piece& Grows()   { field.grows = true; return *this; }
  // clang-format on
};

Piece Lit(std::string_view text);
Piece Blanks(int n);
Piece Code(int byte, int count = 1);  // count x one byte of code page 437
extern const Piece CR, LF, FF;
Piece Copy(screen::Var source, int width);
Piece Number(screen::Var source, std::string_view picture);
Piece Date(screen::Var source);  // @d1

class Structure {
 public:
  Structure() = default;
  std::string image;  // the writer's buffer: fields are written into it
  int lines = 0;
  std::vector<Field> fields;

  // The bytes the structure prints now (fields filled in).
  std::string Fill();
  // The same into out (replacing what it held); with controls given, the
  // byte ranges [begin, end) of out that are printer control strings.
  void FillInto(std::string& out, std::vector<std::pair<std::size_t, std::size_t>>* controls);
};

Structure Image(std::initializer_list<Piece> pieces);

// Text of a number under a numeric picture; '#' across the width when it does
// not fit.
std::string FormatNumberField(const screen::Picture& picture, std::int64_t scaled);

class Sink;

class Report {
 public:
  Report(int bodyLength, Structure* header, Structure* footer, std::int32_t* lineCounter,
         std::int32_t* pageCounter, const std::string* device);
  ~Report();
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  void Open();
  void Print(Structure& s);
  void Close();
  // The output goes to fd, a file the caller made and keeps open, in place of
  // the device opened by name (the name still says in messages what it is):
  // Open empties it and writes from its start, Close leaves it open. A
  // temporary file is written this way, never reopened by its name.
  void WriteTo(int fd) { descriptor_ = fd; }

  bool isOpen() const { return sink_ != nullptr; }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  const std::string& errorDetail() const { return errorDetail_; }
  // Where the output goes, as the user knows it: the file name or the printer.
  const std::string& target() const { return target_; }

 private:
  void OpenDevice();
  void NewPage();
  void Footer();
  void Detail(Structure& s);
  bool Write(Structure& s, std::string_view prefix = {});
  void Fail(int code, const std::string& detail);

  int bodyLength_;
  Structure* header_;
  Structure* footer_;
  std::int32_t* line_;
  std::int32_t* page_;
  const std::string* device_;
  int descriptor_ = -1;

  std::unique_ptr<Sink> sink_;
  int linesOnPage_ = 0;
  bool inNewPage_ = false, inFooter_ = false;
  int error_ = 0;
  std::string errorDetail_;
  std::string target_;
  std::string scratch_;  // the bytes of the structure being printed
  std::vector<std::pair<std::size_t, std::size_t>> controls_;
};

// The destination opened by a report without header or footer, one CR
// printed, closed again (device null: the printer). False when it could not
// be written.
bool ProbeDevice(int bodyLength, const std::string* device);

// The port number a device name stands for ("LPT1" -> 1), or 0 for a file.
int PrinterPortOf(std::string_view device);

// True when this process has the file open (a record file, a report, the
// file the viewer shows). A character device never counts.
bool FileOpenInProgram(const std::string& path);

// Opens by its name the file a report or the viewer's save writes. A regular
// file is created, or emptied when it exists; a FIFO or a character device (a
// terminal, /dev/null, a printer's device) is written in place, never
// replaced. The opening never waits: a FIFO that nobody reads is refused at
// once ("no reader on the FIFO") instead of holding the program in open(), and
// O_NONBLOCK is cleared again before anything is written. A directory or any
// other kind (a block device, a socket) is refused, and so is a file the
// program already has open (error 51), which is left as it was. The
// descriptor, or -1 with *code and *detail set (the keyed-file service's error
// and what the system said).
int OpenOutputFile(const std::string& name, int* code, std::string* detail);

// Waiting for a FIFO or a character device written in place that takes
// nothing (a FIFO whose reader stops reading, a terminal whose output is
// held). Called again and again while that lasts, with what was found ("the
// reader takes nothing: FIFO /x") and fresh true on the first call of each
// such stretch; it waits a short while itself (it may ask the user) and
// returns true to try again, false to give the output up. The interactive
// program puts the output-not-ready window here (destination.h). Without one
// (a command-line verb) the output waits for room up to kOutputPatienceMs of
// real time and then fails.
using OutputWait = std::function<bool(const std::string& found, bool fresh)>;
void SetOutputWait(OutputWait wait);
inline constexpr int kOutputPatienceMs = 20000;

// Writes all of bytes to fd, a file OpenOutputFile opened as name. A regular
// file is written as it is. A FIFO or a character device is never waited on
// in write(): it is written without blocking, and while it takes nothing
// (poll() finds no room) it is waited for through the wait in use. 0, or the
// errno of the write that failed (ETIMEDOUT when the wait gave up) with
// *detail what the system said or what was found.
int WriteOutput(int fd, std::string_view bytes, const std::string& name, std::string* detail);

// A terminal's output still queued goes out, waited for in the same way;
// false with *detail when the wait gave up (what it still held is dropped).
// True at once for anything that is not a terminal.
bool DrainOutput(int fd, const std::string& name, std::string* detail);

}  // namespace skelmar::output
