#include "exchange/sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/host/write_all.h"

namespace skelmar::exchange {

namespace {

// host::WriteAll with the failure in words.
bool WriteAll(int fd, std::string_view bytes, std::string* error) {
  const int err = host::WriteAll(fd, bytes);
  if (err != 0) *error = std::strerror(err);
  return err == 0;
}

// The file a name stands for: a symbolic link to a regular file gives the
// file it names (so the link stays a link), anything else the name itself.
std::string RegularTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string target = real;
  std::free(real);
  return target;
}

}  // namespace

bool Sink::Flush() {
  // A failure is final: no later bytes reach Put, so the output never resumes after a gap.
  if (failed_) return false;
  if (!buf_.empty() && !Put(buf_)) failed_ = true;
  buf_.clear();
  return !failed_;
}

// ----------------------------------------------------------- TempFile ---

TempFile::TempFile() {
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  dir_ = ec ? std::string("/tmp") : dir.string();
#ifdef O_TMPFILE
  fd_ = ::open(dir_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd_ < 0) {
    // A file system without unnamed files: the name goes at once.
    std::string name = dir_ + "/skelmar-XXXXXX";
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(name.c_str());
  }
  if (fd_ < 0) error_ = std::strerror(errno);
}

TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
}

// ----------------------------------------------------------- FileSink ---

FileSink::FileSink(std::string path) : path_(std::move(path)) {
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error_ = std::strerror(EISDIR);
      return;
    }
    // A FIFO, a device: never replaced. Opening a FIFO waits for its reader.
    dest_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (dest_ < 0) {
      error_ = std::strerror(errno);
      return;
    }
    ownsDest_ = true;
    InPlace();
    return;
  }
  target_ = RegularTarget(path_);
  temp_ = target_ + ".partial-XXXXXX";
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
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

FileSink::FileSink(int fd, std::string name) : path_(std::move(name)), dest_(fd) { InPlace(); }

void FileSink::InPlace() {
  terminal_ = ::isatty(dest_) == 1;
  staged_ = std::make_unique<TempFile>();
  if (staged_->ok()) {
    fd_ = staged_->fd();
  } else {
    error_ = "a temporary file in " + staged_->directory() + ": " + staged_->error();
    staged_.reset();
  }
}

FileSink::~FileSink() {
  if (!staged_ && fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (ownsDest_ && dest_ >= 0) ::close(dest_);
}

bool FileSink::Put(std::string_view bytes) { return fd_ >= 0 && WriteAll(fd_, bytes, &error_); }

bool FileSink::CopyInPlace() {
  if (::lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  std::string chunk(std::size_t{1} << 20, '\0');
  for (;;) {
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error_ = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    if (!WriteAll(dest_, std::string_view(chunk.data(), static_cast<std::size_t>(n)), &error_))
      return false;
  }
}

bool FileSink::Commit() {
  if (fd_ < 0) return false;
  bool good = Flush();
  if (staged_) {
    good = good && CopyInPlace();
    if (ownsDest_) {
      if (::close(dest_) != 0 && good) {
        error_ = std::strerror(errno);
        good = false;
      }
      dest_ = -1;
    }
    staged_.reset();
    fd_ = -1;
    return good;
  }
  if (good && ::fsync(fd_) != 0) {
    error_ = std::strerror(errno);
    good = false;
  }
  struct stat made {};
  if (good && ::fstat(fd_, &made) != 0) {
    error_ = std::strerror(errno);
    good = false;
  }
  if (::close(fd_) != 0 && good) {
    error_ = std::strerror(errno);
    good = false;
  }
  fd_ = -1;
  // Only the file made here is put in place: a name swapped meanwhile (a
  // link planted where the temporary file was) is not renamed over the file.
  struct stat there {};
  if (good && (::lstat(temp_.c_str(), &there) != 0 || there.st_dev != made.st_dev ||
               there.st_ino != made.st_ino)) {
    error_ = "the temporary file " + temp_ + " was replaced while it was written";
    good = false;
  }
  if (good && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    error_ = std::strerror(errno);
    good = false;
  }
  if (good) temp_.clear();
  return good;
}

}  // namespace skelmar::exchange
