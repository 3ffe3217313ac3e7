/*
 * Moves buffered bytes to a file descriptor. Flush hands the buffer to the concrete sink's Put,
 * and both Puts here go through WriteAll, which leaves the system's message in error_. A FileSink
 * has to be ended with Commit: destruction alone removes the temporary file and drops whatever is
 * still buffered.
 */
#include "exchange/sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace skelmar::exchange {

namespace {

bool WriteAll(int fd, std::string_view bytes, std::string* error) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      *error = std::strerror(errno);
      return false;
    }
    // write may take fewer bytes than offered, so the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool Sink::Flush() {
  // A failure is final: no later bytes reach Put, so the output never resumes after a gap.
  if (failed_) return false;
  if (!buf_.empty() && !Put(buf_)) failed_ = true;
  buf_.clear();
  return !failed_;
}

FileSink::FileSink(std::string path) : path_(std::move(path)) {
  temp_ = path_ + ".partial-XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    temp_.clear();
    return;
  }
  // The permissions a newly created file would get (mkstemp gives 0600).
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd_, 0666 & ~mask);
}

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool FileSink::Put(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes, &error_); }

bool FileSink::Commit() {
  if (fd_ < 0) return false;
  bool good = Flush();
  if (good && ::fsync(fd_) != 0) {
    error_ = std::strerror(errno);
    good = false;
  }
  if (::close(fd_) != 0 && good) {
    error_ = std::strerror(errno);
    good = false;
  }
  fd_ = -1;
  if (good && ::rename(temp_.c_str(), path_.c_str()) != 0) {
    error_ = std::strerror(errno);
    good = false;
  }
  // An empty temp_ leaves the destructor nothing to unlink.
  if (good) temp_.clear();
  return good;
}

bool DescriptorSink::Put(std::string_view bytes) { return WriteAll(fd_, bytes, &error_); }

}  // namespace skelmar::exchange
