#include "viewer/viewer_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/destination.h"
#include "output/report_pause.h"
#include "output/report_writer.h"
#include "platform/host/printer_port.h"
#include "platform/host/write_all.h"
#include "ui/globals.h"

namespace skelmar::viewer {

namespace {

// A text file written through a buffer; the first failure is kept and ends
// the writing.
class FileOutput : public LineOutput {
 public:
  explicit FileOutput(int fd) : fd_(fd) {}
  ~FileOutput() override { Close(); }

  void Write(std::string_view line) override {
    if (!error_.empty()) return;
    buffer_.append(line);
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt) Flush();
  }

  bool Close() override {
    if (fd_ < 0) return error_.empty();
    Flush();
    if (::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
    fd_ = -1;
    return error_.empty();
  }

  std::string Error() const override { return error_; }

 private:
  static constexpr std::size_t kFlushAt = 64 * 1024;

  void Flush() {
    if (error_.empty()) {
      // The descriptor blocks: EAGAIN is a write that took nothing.
      const int err = host::WriteAll(fd_, buffer_);
      if (err != 0) error_ = err == EAGAIN ? "nothing could be written" : std::strerror(err);
    }
    buffer_.clear();
  }

  int fd_;
  std::string buffer_;
  std::string error_;
};

// The printer: one job per output.
class PrinterOutput : public LineOutput {
 public:
  explicit PrinterOutput(int port) : job_(port) {}
  void Write(std::string_view line) override {
    std::string bytes(line);
    bytes += "\r\n";
    job_.Write(bytes);
  }
  bool Close() override { return job_.End() && !job_.failed(); }
  std::string Error() const override { return job_.Error(); }

 private:
  host::PrinterJob job_;
};

OutputServices Defaults() {
  OutputServices s;
  s.printerReady = [] { return output::MTVRDY() == 1; };
  s.chooseFile = [](std::string& path) {
    if (output::MTVASK(true) != 1) return false;
    path = ReportDevice;
    return true;
  };
  s.openProgress = [] { return std::shared_ptr<void>(std::make_shared<output::ProgressWindow>()); };
  s.pause = [] { return output::REPORTPAUSE() == 1; };
  s.create = [](const std::string& device, std::string* error) -> std::unique_ptr<LineOutput> {
    if (const int port = output::PrinterPortOf(device)) return std::make_unique<PrinterOutput>(port);
    return CreateFileOutput(device, error);
  };
  return s;
}

OutputServices& Current() {
  static OutputServices s = Defaults();
  return s;
}

}  // namespace

std::unique_ptr<LineOutput> CreateFileOutput(const std::string& path, std::string* error) {
  // Opened as a report's file is: a file the program has open (a record file,
  // a report) is never emptied, as saving onto SCANDATA.DAT would destroy the
  // list; a FIFO or a device is written in place, a FIFO nobody reads refused
  // at once.
  int code = 0;
  std::string why;
  const int fd = output::OpenOutputFile(path, &code, &why);
  if (fd < 0) {
    if (error) *error = why;
    return nullptr;
  }
  return std::make_unique<FileOutput>(fd);
}

const OutputServices& Services() { return Current(); }

void SetOutputServices(OutputServices services) {
  const OutputServices d = Defaults();
  if (!services.printerReady) services.printerReady = d.printerReady;
  if (!services.chooseFile) services.chooseFile = d.chooseFile;
  if (!services.openProgress) services.openProgress = d.openProgress;
  if (!services.pause) services.pause = d.pause;
  if (!services.create) services.create = d.create;
  Current() = std::move(services);
}

}  // namespace skelmar::viewer
