#include "viewer/viewer_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/destination.h"
#include "output/report_pause.h"
#include "output/report_writer.h"
#include "platform/host/printer_port.h"
#include "ui/globals.h"

namespace skelmar::viewer {

namespace {

// A text file written through a buffer; the first failure is kept and ends
// the writing. A FIFO or a device that stops taking the lines is waited for
// as a report's file is (output::WriteOutput).
class FileOutput : public LineOutput {
 public:
  FileOutput(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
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
    if (error_.empty() && output::WriteOutput(fd_, buffer_, name_, &error_) != 0 && error_.empty())
      error_ = "nothing could be written";
    buffer_.clear();
  }

  int fd_;
  std::string name_;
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
  return std::make_unique<FileOutput>(fd, path);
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
