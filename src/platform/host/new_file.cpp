#include "platform/host/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/write_all.h"

namespace skelmar::host {

namespace {

// A temporary file beside a new one, gone with this unless it was put in place.
class Staged {
 public:
  explicit Staged(const std::string& path) : name_(path + ".partial-XXXXXX") {
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ < 0) name_.clear();
  }
  ~Staged() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Closes the file; false with errno set when its bytes may be lost.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  void Placed() { name_.clear(); }

 private:
  std::string name_;
  int fd_ = -1;
};

}  // namespace

int WriteNewFile(const std::string& path, std::string_view bytes) {
  Staged staged(path);
  if (staged.fd() < 0) return errno;
  // The permissions a newly created file gets (mkstemp gives 0600).
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(staged.fd(), 0666 & ~mask);
  if (const int e = WriteAll(staged.fd(), bytes); e != 0) return e;
  if (::fsync(staged.fd()) != 0 || !staged.Close()) return errno;
  // Renamed only where no file is; a file system that cannot say so gets a
  // hard link, which never replaces a file either (the temporary name goes).
  if (::renameat2(AT_FDCWD, staged.name().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    staged.Placed();
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::link(staged.name().c_str(), path.c_str()) == 0 ? 0 : errno;
}

}  // namespace skelmar::host
