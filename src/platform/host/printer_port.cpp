#include "platform/host/printer_port.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/host/write_all.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"

namespace skelmar::host {

namespace {

constexpr const char* kDefaultDevice = "/dev/usb/lp0";

std::string SystemSays(int err) { return std::strerror(err); }

// What the print server said about the last request on a queue. When no
// server answers, libcups keeps the socket's error ("Bad file descriptor"),
// which tells the user nothing.
std::string CupsSays(const std::string& queue) {
  if (cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
    return "queue " + queue + ": no print server answers";
  return "queue " + queue + ": " + cupsLastErrorString();
}

bool IsCharDevice(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

bool IsFifo(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

PrinterWait gWait;

// Opens a printer path for writing without waiting in open(): a FIFO that
// nobody reads fails at once with ENXIO, a device does not wait for its
// printer. O_NONBLOCK is cleared again once the path is open. -1 with errno
// as open left it.
int OpenWithoutWaiting(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string NoReader(const std::string& path) { return "no reader on FIFO " + path; }

// The name of the CUPS default destination, or "" when no server answers
// with one.
std::string CupsDefault() {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest == nullptr) return {};
  std::string name = dest->name;
  cupsFreeDests(1, dest);
  return name;
}

PrinterChoice Queue(PrinterChoice::Kind kind, std::string queue) {
  PrinterChoice c;
  c.kind = kind;
  c.name = std::move(queue);
  if (c.name.empty()) {
    c.name = CupsDefault();
    if (c.name.empty()) {
      c.kind = PrinterChoice::Kind::None;
      c.reason = "no CUPS default destination";
    }
  }
  return c;
}

PrinterStatus QueueStatus(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr,
                kWanted);
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  PrinterStatus s;
  if (response == nullptr || ippGetStatusCode(response) > IPP_STATUS_OK_CONFLICTING) {
    const ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
      s.detail = "no such queue " + queue;
    else
      s.detail = CupsSays(queue);
    ippDelete(response);
    return s;
  }
  ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* accepting =
      ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  if (state != nullptr && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
    s.detail = "queue " + queue + " is stopped";
  else if (accepting != nullptr && !ippGetBoolean(accepting, 0))
    s.detail = "queue " + queue + " does not accept jobs";
  else
    s.ready = true;
  ippDelete(response);
  return s;
}

PrinterStatus DeviceStatus(const std::string& path) {
  PrinterStatus s;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    s.detail = errno == ENOENT || errno == ENXIO || errno == ENODEV
                   ? "no such device " + path
                   : path + ": " + SystemSays(errno);
    return s;
  }
  int status = 0;
  if (::ioctl(fd, LPGETSTATUS, &status) != 0) {
    s.detail = "no printer status from " + path + " (" + SystemSays(errno) + ")";
  } else if ((status & LP_PBUSY) == 0) {  // the busy line is inverted
    s.detail = "the printer at " + path + " is busy";
  } else if (status & LP_POUTPA) {
    s.detail = "the printer at " + path + " is out of paper";
  } else if ((status & LP_PERRORP) == 0) {  // inverted as well
    s.detail = "the printer at " + path + " reports an error";
  } else if ((status & LP_PSELECD) == 0) {
    s.detail = "the printer at " + path + " is not selected (off line)";
  } else {
    s.ready = true;
  }
  ::close(fd);
  return s;
}

// A file, or a FIFO (one that appeared in its place, too).
PrinterStatus FileStatus(const std::string& path, int flags) {
  PrinterStatus s;
  const int fd = OpenWithoutWaiting(path, flags);
  if (fd < 0) {
    s.detail = errno == ENXIO && IsFifo(path) ? NoReader(path) : path + ": " + SystemSays(errno);
    return s;
  }
  ::close(fd);
  s.ready = true;
  return s;
}

}  // namespace

PrinterChoice ChoosePrinter(int port) {
  PrinterChoice c;
  if (port != 1) {
    c.reason = "no printer on port " + std::to_string(port);
    return c;
  }
  const char* env = std::getenv("SKELMAR_PRINTER");
  const std::string v = env ? env : "";
  if (env == nullptr || v.empty()) {
    std::string queue = CupsDefault();
    if (!queue.empty()) {
      c.kind = PrinterChoice::Kind::CupsRaw;
      c.name = queue;
    } else if (IsCharDevice(kDefaultDevice)) {
      c.kind = PrinterChoice::Kind::Device;
      c.name = kDefaultDevice;
    } else {
      // Short enough for the line of the "Printer not ready" window (42).
      c.reason = "no SKELMAR_PRINTER, CUPS or " + std::string(kDefaultDevice);
    }
    return c;
  }
  if (v == "cups") return Queue(PrinterChoice::Kind::CupsRaw, {});
  if (v.rfind("cups:", 0) == 0) return Queue(PrinterChoice::Kind::CupsRaw, v.substr(5));
  if (v.rfind("cups-text:", 0) == 0) return Queue(PrinterChoice::Kind::CupsText, v.substr(10));
  c.name = v;
  // A device path that names nothing is a printer that is not there, never
  // a file to be made under /dev.
  struct stat st{};
  const bool exists = ::stat(v.c_str(), &st) == 0;
  if (exists && S_ISFIFO(st.st_mode))
    c.kind = PrinterChoice::Kind::Fifo;
  else if ((exists && S_ISCHR(st.st_mode)) || (!exists && v.rfind("/dev/", 0) == 0))
    c.kind = PrinterChoice::Kind::Device;
  else
    c.kind = PrinterChoice::Kind::File;
  return c;
}

PrinterStatus PrinterReady(int port) {
  const PrinterChoice c = ChoosePrinter(port);
  switch (c.kind) {
    case PrinterChoice::Kind::CupsRaw:
    case PrinterChoice::Kind::CupsText:
      return QueueStatus(c.name);
    case PrinterChoice::Kind::Device:
      return DeviceStatus(c.name);
    case PrinterChoice::Kind::Fifo:
      return FileStatus(c.name, O_WRONLY);
    case PrinterChoice::Kind::File:
      return FileStatus(c.name, O_WRONLY | O_APPEND | O_CREAT);
    case PrinterChoice::Kind::None:
      break;
  }
  return PrinterStatus{false, c.reason};
}

void SetPrinterWait(PrinterWait wait) { gWait = std::move(wait); }

std::string TextJobBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    const auto b = static_cast<std::uint8_t>(ch);
    if (b == '\n' || b == '\f')
      out.push_back(ch);
    else if (b >= 32)
      text::AppendUtf8(out, text::Cp437ToUnicode(b));
  }
  return out;
}

struct PrinterJob::Impl {
  int fd = -1;
  bool rawTerminal = false;
  termios saved{};
  int job = 0;  // CUPS job id once created
  std::string pending;

  // Unwinding past an unfinished job: the modes go back without waiting for
  // the printer.
  ~Impl() {
    if (fd >= 0) {
      if (rawTerminal) ::tcsetattr(fd, TCSANOW, &saved);
      ::close(fd);
    }
  }
};

PrinterJob::PrinterJob(int port, std::string title)
    : choice_(ChoosePrinter(port)), title_(std::move(title)), impl_(std::make_unique<Impl>()) {
  if (choice_.kind == PrinterChoice::Kind::None) error_ = choice_.reason;
}

PrinterJob::~PrinterJob() { Finish(false); }

namespace {

// One stretch of waiting for a printer that takes nothing: through the wait
// in use, or else up to kPrinterPatienceMs of real time in short sleeps.
class Patience {
 public:
  // True to try again.
  bool Wait(const std::string& found) {
    const bool fresh = !waiting_;
    waiting_ = true;
    if (gWait) return gWait(found, fresh);
    const auto now = std::chrono::steady_clock::now();
    if (fresh) since_ = now;
    if (now - since_ >= std::chrono::milliseconds(kPrinterPatienceMs)) return false;
    ::poll(nullptr, 0, 10);
    return true;
  }
  // The printer took something: the next wait starts a new stretch.
  void Progress() { waiting_ = false; }

 private:
  bool waiting_ = false;
  std::chrono::steady_clock::time_point since_{};
};

// Writes all of bytes without ever blocking: the descriptor is non-blocking
// for the writes and given its flags back after them (also when a wait
// throws); a printer that takes nothing is waited for. False with error set
// when a write fails (name and the system's words) or the wait gives up
// (what was found).
bool WriteAll(int fd, std::string_view bytes, const std::string& name, const std::string& stalled,
              std::string& error) {
  struct Flags {
    int fd, flags;
    ~Flags() {
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
    }
  } restore{fd, ::fcntl(fd, F_GETFL)};
  if (restore.flags >= 0) ::fcntl(fd, F_SETFL, restore.flags | O_NONBLOCK);
  Patience patience;
  for (;;) {
    const std::size_t before = bytes.size();
    const int err = host::WriteAll(fd, bytes);
    if (bytes.size() < before) patience.Progress();
    if (err == 0) return true;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      error = name + ": " + SystemSays(err);
      return false;
    }
    if (!patience.Wait(stalled)) {
      error = stalled;
      return false;
    }
  }
}

constexpr std::size_t kQueueChunk = 64 * 1024;

// Creates the job on the queue and opens its one document (text or raw, as
// chosen). False when either step fails; job is then the job created (0:
// none), which End cancels.
bool StartQueueJob(const PrinterChoice& c, const std::string& title, int& job) {
  job = cupsCreateJob(CUPS_HTTP_DEFAULT, c.name.c_str(), title.c_str(), 0, nullptr);
  const char* format = c.kind == PrinterChoice::Kind::CupsText ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
  return job != 0 && cupsStartDocument(CUPS_HTTP_DEFAULT, c.name.c_str(), job, title.c_str(),
                                       format, 1) == HTTP_STATUS_CONTINUE;
}

}  // namespace

bool PrinterJob::Write(std::string_view bytes, bool control) {
  if (failed()) return false;
  Impl& im = *impl_;
  switch (choice_.kind) {
    case PrinterChoice::Kind::None:
      return false;
    case PrinterChoice::Kind::Device:
    case PrinterChoice::Kind::Fifo:
    case PrinterChoice::Kind::File: {
      if (im.fd < 0 && !OpenPath()) return false;
      WriteAll(im.fd, bytes, choice_.name, Stalled(), error_);
      return !failed();
    }
    case PrinterChoice::Kind::CupsRaw:
    case PrinterChoice::Kind::CupsText:
      break;
  }
  const bool text = choice_.kind == PrinterChoice::Kind::CupsText;
  if (text && control) return true;
  if (text)
    im.pending += TextJobBytes(bytes);
  else
    im.pending.append(bytes);
  if (im.pending.size() < kQueueChunk) return true;
  if (im.job == 0 && !StartQueueJob(choice_, title_, im.job)) {
    error_ = CupsSays(choice_.name);
    im.job = im.job == 0 ? -1 : im.job;
    return false;
  }
  if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, im.pending.data(), im.pending.size()) !=
      HTTP_STATUS_CONTINUE) {
    error_ = CupsSays(choice_.name);
    return false;
  }
  im.pending.clear();
  return true;
}

std::string PrinterJob::Stalled() const {
  switch (choice_.kind) {
    // The path last: the window cuts what does not fit on its two lines.
    case PrinterChoice::Kind::Fifo:
      return "the reader takes nothing: FIFO " + choice_.name;
    case PrinterChoice::Kind::Device:
      return "the printer takes nothing: " + choice_.name;
    default:
      return "nothing taken: " + choice_.name;
  }
}

bool PrinterJob::OpenPath() {
  Impl& im = *impl_;
  const int flags =
      choice_.kind == PrinterChoice::Kind::File ? O_WRONLY | O_APPEND | O_CREAT : O_WRONLY;
  // A FIFO without a reader (one that lost it between the check and the
  // job, or whose reader opens it anew for each job) is waited for.
  Patience patience;
  for (;;) {
    im.fd = OpenWithoutWaiting(choice_.name, flags);
    if (im.fd >= 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    if (err == ENXIO && IsFifo(choice_.name)) {
      if (patience.Wait(NoReader(choice_.name))) continue;
      error_ = NoReader(choice_.name);
      return false;
    }
    error_ = choice_.name + ": " + SystemSays(err);
    return false;
  }
  if (choice_.kind == PrinterChoice::Kind::Device && ::tcgetattr(im.fd, &im.saved) == 0) {
    termios raw = im.saved;
    ::cfmakeraw(&raw);
    im.rawTerminal = ::tcsetattr(im.fd, TCSADRAIN, &raw) == 0;
  }
  return true;
}

// A terminal device has its output go out before its modes go back; a
// printer that stops taking it is waited for like a write.
void PrinterJob::DrainTerminal() {
  Impl& im = *impl_;
  Patience patience;
  int queued = 0, before = -1;
  while (::ioctl(im.fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
    if (before >= 0 && queued < before) patience.Progress();
    before = queued;
    if (!patience.Wait(Stalled())) {
      error_ = Stalled();
      return;
    }
  }
}

bool PrinterJob::End() { return Finish(true); }

bool PrinterJob::Finish(bool mayWait) {
  Impl& im = *impl_;
  if (choice_.queue()) {
    if (!failed() && (im.job > 0 || !im.pending.empty())) {
      // Whatever is still held goes out first (a short report is sent whole here).
      if (im.job == 0 && !StartQueueJob(choice_, title_, im.job))
        error_ = CupsSays(choice_.name);
      if (!failed() && !im.pending.empty() &&
          cupsWriteRequestData(CUPS_HTTP_DEFAULT, im.pending.data(), im.pending.size()) !=
              HTTP_STATUS_CONTINUE)
        error_ = CupsSays(choice_.name);
      if (!failed() && cupsFinishDocument(CUPS_HTTP_DEFAULT, choice_.name.c_str()) != IPP_STATUS_OK)
        error_ = CupsSays(choice_.name);
    }
    // A job that failed half-way is not left to print what it got.
    if (failed() && im.job > 0) cupsCancelJob2(CUPS_HTTP_DEFAULT, choice_.name.c_str(), im.job, 0);
    im.pending.clear();
    im.job = -1;  // ended: later writes start no new job
    if (!failed()) error_.clear();
    return !failed();
  }
  if (im.fd >= 0) {
    if (im.rawTerminal) {
      if (mayWait && !failed()) DrainTerminal();
      // What a printer given up on still holds is dropped, not waited for.
      if (failed()) ::tcflush(im.fd, TCOFLUSH);
      ::tcsetattr(im.fd, failed() || !mayWait ? TCSANOW : TCSADRAIN, &im.saved);
    }
    im.rawTerminal = false;
    if (::close(im.fd) != 0 && !failed()) error_ = choice_.name + ": " + SystemSays(errno);
    im.fd = -1;
  }
  return !failed();
}

}  // namespace skelmar::host
