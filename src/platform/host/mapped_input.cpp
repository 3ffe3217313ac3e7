#include "platform/host/mapped_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skelmar::host {

namespace {

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

bool Failed(std::string* why) {
  *why = std::strerror(errno);
  return false;
}

}  // namespace

bool MappedInput::Open(const std::string& path, std::string* why) {
  int fd = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed(why);
  Descriptor file{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return Failed(why);
  if (!S_ISREG(st.st_mode)) {
    // Copied whole into an unlinked temporary file, which is then mapped.
    spool_.reset(std::tmpfile());
    if (!spool_) return Failed(why);
    char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failed(why);
      if (n == 0) break;
      if (std::fwrite(buf, 1, static_cast<std::size_t>(n), spool_.get()) !=
          static_cast<std::size_t>(n))
        return Failed(why);
    }
    if (std::fflush(spool_.get()) != 0) return Failed(why);
    file.fd = ::dup(::fileno(spool_.get()));
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return Failed(why);
  }
  size_ = static_cast<std::size_t>(st.st_size);
  if (size_ == 0) return true;
  void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.fd, 0);
  if (m == MAP_FAILED) return Failed(why);
  data_ = static_cast<const char*>(m);
  ::madvise(m, size_, MADV_SEQUENTIAL);
  return true;
}

MappedInput::~MappedInput() {
  if (data_) ::munmap(const_cast<char*>(data_), size_);
}

void MappedInput::DoneBefore(std::size_t offset) {
  static const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  constexpr std::size_t kStep = std::size_t{2} << 20;
  const std::size_t upTo = offset / kPage * kPage;
  if (!data_ || upTo < released_ + kStep) return;
  ::madvise(const_cast<char*>(data_) + released_, upTo - released_, MADV_DONTNEED);
  released_ = upTo;
}

}  // namespace skelmar::host
