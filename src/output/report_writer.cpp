#include "output/report_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file.h"
#include "platform/host/printer_port.h"
#include "platform/host/write_all.h"
#include "platform/text/ascii.h"
#include "ui/globals.h"

namespace skelmar::output {

// ------------------------------------------------------------ pieces ---

Piece Lit(std::string_view text) { return Piece{std::string(text), false, {}}; }
// The count becomes an unsigned size, so n must not be negative.
Piece Blanks(int n) { return Piece{std::string(static_cast<std::size_t>(n), ' '), false, {}}; }
Piece Code(int byte, int count) {
  return Piece{std::string(static_cast<std::size_t>(count), static_cast<char>(byte)), false, {}};
}
const Piece CR = Code(13);
const Piece LF = Code(10);
const Piece FF = Code(12);

namespace {

// The blanks reserve the field's width in the image, so that Image can take the offsets of later
// pieces from the image's length.
Piece FieldPiece(Field::Kind kind, screen::Var source, int width, screen::Picture picture) {
  Piece p;
  p.isField = true;
  p.bytes.assign(static_cast<std::size_t>(width), ' ');
  p.field.kind = kind;
  p.field.width = width;
  p.field.source = source;
  p.field.picture = picture;
  return p;
}

std::int64_t Pow10(int n) {
  std::int64_t p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// A number variable's value x 10^decimals of the picture (half away from zero).
std::int64_t ScaledFor(const screen::Picture& pic, const screen::Var& v) {
  if (!v.isNumber()) return 0;
  std::int64_t x = v.value();
  const int dv = v.decimals();
  // Half the divisor is added on the side of the sign because integer division cuts toward zero.
  // With 3 decimals in the variable and 2 in the picture, 12345 gives (12345 + 5) / 10 = 1235, and
  // -12345 gives -1235.
  if (dv > pic.decimals) {
    const std::int64_t p = Pow10(dv - pic.decimals);
    return (x >= 0 ? x + p / 2 : x - p / 2) / p;
  }
  return x * Pow10(pic.decimals - dv);
}

// The text of one field as it prints now.
std::string FieldText(const Field& f) {
  switch (f.kind) {
    case Field::Kind::Copy: {
      std::string t = f.source.text();
      t.resize(static_cast<std::size_t>(f.width), ' ');
      return t;
    }
    case Field::Kind::Number: {
      const std::int64_t scaled = ScaledFor(f.picture, f.source);
      // A growing number is first formatted 24 wide, then cut back. In a field 3 wide, 1234 has 4
      // characters after the blanks and prints whole, while 7 keeps the last 3 characters, two
      // blanks and the digit. The count includes a sign or a decimal point.
      if (f.grows) {
        screen::Picture wide = f.picture;
        wide.width = 24;
        auto full = screen::FormatNumber(wide, scaled);
        std::string t = full ? *full : std::string(24, '#');
        std::size_t lead = t.find_first_not_of(' ');
        if (lead == std::string::npos) lead = t.size();
        const std::size_t digits = t.size() - lead;
        const auto width = static_cast<std::size_t>(f.width);
        return digits > width ? t.substr(lead) : t.substr(t.size() - width);
      }
      return FormatNumberField(f.picture, scaled);
    }
    case Field::Kind::Date:
      return screen::FormatValue(f.picture, f.source);
  }
  return std::string(static_cast<std::size_t>(f.width), ' ');
}

}  // namespace

Piece Copy(screen::Var source, int width) {
  return FieldPiece(Field::Kind::Copy, source, width, {});
}
Piece Number(screen::Var source, std::string_view picture) {
  const screen::Picture pic = screen::Picture::Of(picture);
  return FieldPiece(Field::Kind::Number, source, pic.width, pic);
}
Piece Date(screen::Var source) {
  const screen::Picture pic = screen::Picture::Of("@d1");
  return FieldPiece(Field::Kind::Date, source, pic.width, pic);
}

std::string FormatNumberField(const screen::Picture& picture, std::int64_t scaled) {
  auto text = screen::FormatNumber(picture, scaled);
  return text ? *text : std::string(static_cast<std::size_t>(picture.width), '#');
}

// --------------------------------------------------------- structures ---

Structure Image(std::initializer_list<Piece> pieces) {
  Structure s;
  for (const Piece& p : pieces) {
    // The offset is the image's length before the piece's own blanks are added, so Lit("N:")
    // followed by a field puts that field at offset 2. Fields therefore stand in rising order
    // without overlap, which FillInto relies on.
    if (p.isField) {
      Field f = p.field;
      f.offset = static_cast<int>(s.image.size());
      s.fields.push_back(f);
    }
    s.image += p.bytes;
  }
  for (char c : s.image)
    if (c == '\n') ++s.lines;
  return s;
}

// Copies the literal bytes between fields from the image and puts each field's current text in its
// place. The output can be longer than the image when a number grows, so positions in one do not
// hold for the other.
void Structure::FillInto(std::string& out,
                         std::vector<std::pair<std::size_t, std::size_t>>* controls) {
  out.clear();
  if (controls) controls->clear();
  std::size_t pos = 0;
  for (const Field& f : fields) {
    const auto offset = static_cast<std::size_t>(f.offset);
    out.append(image, pos, offset - pos);
    // The text has to be at least the field's width: the image takes exactly that many bytes of
    // it, and a shorter text would shrink the image and shift the offsets of later fields.
    std::string text = FieldText(f);
    // The image keeps the last value printed in its range.
    image.replace(offset, static_cast<std::size_t>(f.width), text, 0,
                  static_cast<std::size_t>(f.width));
    // The range is measured in out before the text is appended, so it stays right after an earlier
    // field has grown.
    if (controls && f.control) controls->emplace_back(out.size(), out.size() + text.size());
    out += text;
    pos = offset + static_cast<std::size_t>(f.width);
  }
  out.append(image, pos, std::string::npos);
}

std::string Structure::Fill() {
  std::string out;
  FillInto(out, nullptr);
  return out;
}

// ------------------------------------------------ output in place ---

namespace {

OutputWait gOutputWait;

// What an output written in place that takes nothing is found to be.
std::string StalledText(int fd, const struct stat& st, const std::string& name) {
  if (S_ISFIFO(st.st_mode)) return "the reader takes nothing: FIFO " + name;
  if (::isatty(fd)) return "the terminal takes nothing: " + name;
  return "the device takes nothing: " + name;
}

// One stretch of waiting for an output that takes nothing: through the wait
// in use, or else up to kOutputPatienceMs of real time, each wait a poll()
// of the output for room (forRoom) or a short pause.
class OutputPatience {
 public:
  OutputPatience(int fd, bool forRoom) : fd_(fd), forRoom_(forRoom) {}
  // True to try again.
  bool Wait(const std::string& found) {
    const bool fresh = !waiting_;
    waiting_ = true;
    if (gOutputWait) return gOutputWait(found, fresh);
    using std::chrono::milliseconds;
    const auto now = std::chrono::steady_clock::now();
    if (fresh) since_ = now;
    const auto waited = std::chrono::duration_cast<milliseconds>(now - since_).count();
    if (waited >= kOutputPatienceMs) return false;
    const int ms =
        static_cast<int>(std::min<long long>(kOutputPatienceMs - waited, forRoom_ ? 100 : 10));
    pollfd p{fd_, POLLOUT, 0};
    ::poll(forRoom_ ? &p : nullptr, forRoom_ ? 1 : 0, ms);
    return true;
  }
  // Something was taken: the next wait starts a new stretch.
  void Progress() { waiting_ = false; }

 private:
  int fd_;
  bool forRoom_;
  bool waiting_ = false;
  std::chrono::steady_clock::time_point since_{};
};

}  // namespace

void SetOutputWait(OutputWait wait) { gOutputWait = std::move(wait); }

int WriteOutput(int fd, std::string_view bytes, const std::string& name, std::string* detail) {
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
    // A file on a disk: the write takes what the disk can hold, or fails.
    const int err = host::WriteAll(fd, bytes);
    if (err != 0) *detail = files::MapErrno(err).detail;
    return err;
  }
  // The descriptor does not block for these writes; its flags go back after
  // them, also when a wait throws.
  struct Flags {
    int fd, flags;
    ~Flags() {
      if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
    }
  } restore{fd, ::fcntl(fd, F_GETFL)};
  if (restore.flags >= 0) ::fcntl(fd, F_SETFL, restore.flags | O_NONBLOCK);
  OutputPatience patience(fd, true);
  for (;;) {
    const std::size_t before = bytes.size();
    const int err = host::WriteAll(fd, bytes);
    if (bytes.size() < before) patience.Progress();
    if (err == 0) return 0;
    if (err != EAGAIN && err != EWOULDBLOCK) {
      *detail = files::MapErrno(err).detail;
      return err;
    }
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & POLLOUT) != 0) continue;  // room again
    const std::string found = StalledText(fd, st, name);
    if (!patience.Wait(found)) {
      *detail = found;
      return ETIMEDOUT;
    }
  }
}

bool DrainOutput(int fd, const std::string& name, std::string* detail) {
  if (!::isatty(fd)) return true;
  struct stat st{};
  ::fstat(fd, &st);
  OutputPatience patience(fd, false);
  int queued = 0, before = -1;
  while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
    if (before >= 0 && queued < before) patience.Progress();
    before = queued;
    const std::string found = StalledText(fd, st, name);
    if (!patience.Wait(found)) {
      *detail = found;
      ::tcflush(fd, TCOFLUSH);
      return false;
    }
  }
  return true;
}

// -------------------------------------------------------------- sinks ---

// Where an open report's bytes go.
class Sink {
 public:
  virtual ~Sink() = default;
  // False, with error filled in, when the bytes could not be written.
  virtual bool Write(std::string_view bytes, bool control) = 0;
  virtual bool Close() = 0;
  int code = 0;
  std::string error;
};

namespace {

// A file (or a character device that is not the printer) written through a
// buffer. A terminal is switched to raw mode while the report is open, and
// its output goes out before its modes go back.
class FileSink final : public Sink {
 public:
  FileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
    buf_.reserve(kBuffer);
    if (::isatty(fd_) && ::tcgetattr(fd_, &saved_) == 0) {
      termios raw = saved_;
      ::cfmakeraw(&raw);
      // At once: output a held terminal still queues would make a drain wait
      // here for ever (what is queued was processed as it was written).
      raw_ = ::tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
  }
  ~FileSink() override { Close(); }

  // True may mean only that the bytes are buffered. After the first failure everything more is
  // refused, so no later bytes follow a gap.
  bool Write(std::string_view bytes, bool) override {
    if (fd_ < 0 || code != 0) return false;
    buf_.append(bytes);
    return buf_.size() < kBuffer || Flush();
  }

  bool Close() override {
    if (fd_ < 0) return code == 0;
    Flush();
    if (raw_) {
      std::string why;
      if (code == 0 && !DrainOutput(fd_, name_, &why)) Failed(files::kAccessDenied, why);
      // What a terminal given up on still holds is dropped, not waited for.
      if (code != 0) ::tcflush(fd_, TCOFLUSH);
      ::tcsetattr(fd_, code == 0 ? TCSADRAIN : TCSANOW, &saved_);
    }
    if (::close(fd_) != 0 && code == 0) Failed(errno);
    fd_ = -1;
    return code == 0;
  }

 private:
  static constexpr std::size_t kBuffer = 64 * 1024;

  bool Flush() {
    std::string why;
    const int err = WriteOutput(fd_, buf_, name_, &why);
    buf_.clear();
    if (err == ETIMEDOUT)
      Failed(files::kAccessDenied, why);
    else if (err != 0)
      Failed(err);
    return err == 0;
  }

  void Failed(int err) {
    const files::MappedError m = files::MapErrno(err);
    Failed(m.code, m.detail);
  }
  void Failed(int c, const std::string& why) {
    code = c;
    error = why;
  }

  int fd_;
  std::string name_;
  std::string buf_;
  bool raw_ = false;
  termios saved_{};
};

// The printer port: one printer job per opening.
class PrinterSink final : public Sink {
 public:
  explicit PrinterSink(int port) : job_(port) {}

  bool Write(std::string_view bytes, bool control) override {
    if (job_.Write(bytes, control)) return true;
    Failed();
    return false;
  }
  bool Close() override {
    if (job_.End()) return true;
    Failed();
    return false;
  }
  const host::PrinterJob& job() const { return job_; }

 private:
  void Failed() {
    code = files::kAccessDenied;
    error = job_.Error();
  }
  host::PrinterJob job_;
};

// A descriptor of this process other than `except` open on the file of st.
bool OpenInProcess(const struct stat& mine, int except) {
  // Character devices are let through so that a report can go to the terminal the program itself
  // is using.
  if (S_ISCHR(mine.st_mode)) return false;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  const int dirFd = ::dirfd(dir);
  bool found = false;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    const long other = std::strtol(e->d_name, &end, 10);
    // Skips the entries that are not numbers ("." and ".."), the caller's own descriptor and the
    // one reading this directory.
    if (end == e->d_name || *end != '\0' || other == except || other == dirFd) continue;
    struct stat st{};
    // Device and inode are compared rather than names, so a link or another path to the same file
    // is also found.
    if (::fstat(static_cast<int>(other), &st) == 0 && st.st_dev == mine.st_dev &&
        st.st_ino == mine.st_ino) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Another descriptor of this process open on the same file as fd.
bool OpenElsewhere(int fd) {
  struct stat mine{};
  return ::fstat(fd, &mine) == 0 && OpenInProcess(mine, fd);
}

}  // namespace

bool FileOpenInProgram(const std::string& path) {
  struct stat st{};
  // No descriptor is -1, so none is left out of the search.
  return ::stat(path.c_str(), &st) == 0 && OpenInProcess(st, -1);
}

int OpenOutputFile(const std::string& name, int* code, std::string* detail) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  struct stat st{};
  if (fd < 0) {
    const int err = errno;
    if (err == ENXIO && ::stat(name.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
      *code = files::kAccessDenied;
      *detail = "no reader on the FIFO";
    } else {
      const files::MappedError m = files::MapErrno(err);
      *code = m.code;
      *detail = m.detail;
    }
    return -1;
  }
  auto refuse = [&](int c, std::string d) {
    ::close(fd);
    *code = c;
    *detail = std::move(d);
    return -1;
  };
  if (::fstat(fd, &st) != 0 || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    const files::MappedError m = files::MapErrno(errno);
    return refuse(m.code, m.detail);
  }
  if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode))
    return refuse(files::kAccessDenied, "not a file, a FIFO or a character device");
  // Emptied only once it is known not to be a file the program has open: a
  // record file named as the report file is never wiped.
  if (S_ISREG(st.st_mode) && OpenElsewhere(fd))
    return refuse(kDeviceAlreadyOpen, "the file is already open in the program");
  if (S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    const files::MappedError m = files::MapErrno(errno);
    return refuse(m.code, m.detail);
  }
  return fd;
}

int PrinterPortOf(std::string_view device) {
  const std::string d(text::TrimRight(device));
  if (d.size() < 4 || (d[0] != 'L' && d[0] != 'l') || (d[1] != 'P' && d[1] != 'p') ||
      (d[2] != 'T' && d[2] != 't'))
    return 0;
  int port = 0;
  for (std::size_t i = 3; i < d.size(); ++i) {
    if (d[i] < '0' || d[i] > '9' || port > 99) return 0;
    port = port * 10 + (d[i] - '0');
  }
  return port;
}

// ------------------------------------------------------------- report ---

Report::Report(int bodyLength, Structure* header, Structure* footer, std::int32_t* lineCounter,
               std::int32_t* pageCounter, const std::string* device)
    : bodyLength_(bodyLength),
      header_(header),
      footer_(footer),
      line_(lineCounter),
      page_(pageCounter),
      device_(device) {}

// Defined here because unique_ptr needs the complete Sink to delete it. Destroying an open report
// prints no footer.
Report::~Report() = default;

void Report::Fail(int code, const std::string& detail) {
  // The report keeps its first error, the cause, while the service's error code follows the
  // latest.
  if (error_ == 0) {
    error_ = code;
    errorDetail_ = detail;
  }
  files::SetError(code, detail);
}

void Report::OpenDevice() {
  const std::string name = device_ ? std::string(text::TrimRight(*device_)) : std::string();
  const int port = device_ == nullptr ? PrinterPort : PrinterPortOf(name);
  if (port != 0 && descriptor_ < 0) {
    target_ = "LPT" + std::to_string(port);
    auto printer = std::make_unique<PrinterSink>(port);
    if (printer->job().failed()) Fail(files::kAccessDenied, printer->job().Error());
    sink_ = std::move(printer);
    return;
  }
  target_ = name;
  if (descriptor_ >= 0) {
    // The caller's file, through a copy of its descriptor.
    const int fd = ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
    struct stat st{};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                    (::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0))) {
      sink_ = std::make_unique<FileSink>(fd, name);
      return;
    }
    const files::MappedError m = files::MapErrno(errno);
    if (fd >= 0) ::close(fd);
    Fail(m.code, m.detail);
  } else {
    int code = 0;
    std::string detail;
    const int fd = OpenOutputFile(name, &code, &detail);
    if (fd >= 0) {
      sink_ = std::make_unique<FileSink>(fd, name);
      return;
    }
    Fail(code, detail);
  }
  // Nothing is sent elsewhere: the report stays open on nothing and failed()
  // says why.
  struct Nowhere final : Sink {
    bool Write(std::string_view, bool) override { return false; }
    bool Close() override { return true; }
  };
  sink_ = std::make_unique<Nowhere>();
}

void Report::Open() {
  if (sink_) return;
  error_ = 0;
  errorDetail_.clear();
  files::SetError(0);
  linesOnPage_ = 0;
  OpenDevice();
  // The counters are set before NewPage, which raises the page to 1 before the header is filled,
  // so the first header can print page 1.
  if (line_) *line_ = 1;
  if (page_) *page_ = 0;
  NewPage();
}

bool Report::Write(Structure& s, std::string_view prefix) {
  if (failed()) return false;
  std::string& out = scratch_;
  s.FillInto(out, &controls_);
  bool ok = true;
  if (!prefix.empty()) ok = sink_->Write(prefix, false);
  if (ok && controls_.empty()) {
    ok = sink_->Write(out, false);
  } else if (ok) {
    std::size_t pos = 0;
    // Splits the output so that control strings reach the sink marked as such: 30 bytes with a
    // control range [10, 14) go out as 0-10, 10-14 and 14-30.
    for (const auto& [begin, end] : controls_) {
      if (ok && begin > pos) ok = sink_->Write(std::string_view(out).substr(pos, begin - pos), false);
      if (ok && end > begin) ok = sink_->Write(std::string_view(out).substr(begin, end - begin), true);
      pos = end;
    }
    if (ok && pos < out.size()) ok = sink_->Write(std::string_view(out).substr(pos), false);
  }
  if (!ok) Fail(sink_->code ? sink_->code : files::kAccessDenied, sink_->error);
  return ok;
}

void Report::NewPage() {
  if (inNewPage_) return;
  inNewPage_ = true;
  // Printing the header of a closed report comes here first. Open calls NewPage again, the guard
  // returns at once, and the header is then printed once, by this outer call.
  if (header_ && !sink_) Open();
  if (page_) ++*page_;
  if (line_) *line_ = 1;
  if (header_ && Write(*header_) && line_) *line_ = header_->lines + 1;
  // Header lines count in the caller's line counter but not against the body length. No form feed
  // is sent here; one has to be part of the header's or footer's image.
  linesOnPage_ = 0;
  inNewPage_ = false;
}

void Report::Footer() {
  if (inFooter_ || footer_ == nullptr) return;
  inFooter_ = true;
  if (!sink_) Open();
  // With a body of 60 and 57 lines on the page, 3 LF bytes bring the footer to its place. A 2-line
  // footer then leaves linesOnPage_ at 62, past the body, which tells Detail not to print it
  // again.
  const int fill =
      bodyLength_ != 0 && linesOnPage_ <= bodyLength_ ? bodyLength_ - linesOnPage_ : 0;
  std::string prefix(1, '\r');
  prefix.append(static_cast<std::size_t>(fill), '\n');
  if (Write(*footer_, prefix)) {
    if (line_) *line_ += fill + footer_->lines;
    linesOnPage_ += fill + footer_->lines;
  }
  inFooter_ = false;
}

void Report::Detail(Structure& s) {
  if (!sink_) Open();
  // With a body of 60 and 59 lines used, a 2-line detail would reach 61, so the page is ended
  // first.
  if (bodyLength_ != 0 && s.lines > 0 && linesOnPage_ + s.lines > bodyLength_) {
    if (linesOnPage_ <= bodyLength_) Footer();
    if (failed()) return;
    NewPage();
    if (failed()) return;
  }
  if (!Write(s)) return;
  if (line_) *line_ += s.lines;
  linesOnPage_ += s.lines;
}

void Report::Print(Structure& s) {
  // Structures are recognised by address: a copy of the header would print as a detail.
  if (&s == header_) {
    NewPage();
  } else if (&s == footer_) {
    Footer();
  } else {
    Detail(s);
  }
}

void Report::Close() {
  if (!sink_) return;
  Footer();
  // The sink is closed before it is released because the last buffered bytes may fail only now.
  // The error stays readable after the report is closed.
  if (!sink_->Close() && !failed())
    Fail(sink_->code ? sink_->code : files::kAccessDenied, sink_->error);
  sink_.reset();
}

bool ProbeDevice(int bodyLength, const std::string* device) {
  Structure carriageReturn = Image({CR});
  Report probe(bodyLength, nullptr, nullptr, nullptr, nullptr, device);
  probe.Print(carriageReturn);
  // The CR may still be in the buffer until this call, so failed() is meaningful only after it. An
  // existing regular file that passes the probe is left holding just that CR.
  probe.Close();
  return !probe.failed();
}

}  // namespace skelmar::output
