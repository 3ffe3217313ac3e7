#include "platform/host/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/write_all.h"

namespace skelmar::host {

namespace {

bool BaudConstant(int baud, speed_t* out) {
  switch (baud) {
    case 9600: *out = B9600; return true;
    case 19200: *out = B19200; return true;
    case 38400: *out = B38400; return true;
    case 57600: *out = B57600; return true;
    case 115200: *out = B115200; return true;
    default: return false;
  }
}

}  // namespace

SerialPort::~SerialPort() { Close(); }

void SerialPort::Close() {
  if (fd_ < 0) return;
  ::ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
  pending_.clear();
}

bool SerialPort::Open(const std::string& path, int baud, std::string* why) {
  Close();
  speed_t speed;
  if (!BaudConstant(baud, &speed)) {
    *why = "unsupported baud rate " + std::to_string(baud);
    return false;
  }
  // Not blocking on the modem lines while opening, and never the
  // controlling terminal of this program.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // EBUSY: another open holds it exclusively.
    *why = errno == EBUSY ? "in use by another program" : std::strerror(errno);
    return false;
  }
  auto fail = [&](const std::string& what) {
    *why = what;
    ::close(fd);
    return false;
  };
  if (!::isatty(fd)) return fail("not a serial port");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return fail(errno == EWOULDBLOCK ? "in use by another run of the program"
                                     : std::string(std::strerror(errno)));
  if (::ioctl(fd, TIOCEXCL) != 0) return fail(std::strerror(errno));
  termios t{};
  if (::tcgetattr(fd, &t) != 0) return fail(std::strerror(errno));
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cflag &= ~(CSTOPB | CRTSCTS);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0 ||
      ::tcsetattr(fd, TCSANOW, &t) != 0)
    return fail(std::strerror(errno));
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(std::strerror(errno));
  ::tcflush(fd, TCIOFLUSH);
  fd_ = fd;
  pending_.clear();
  return true;
}

bool SerialPort::Send(const std::string& line, std::string* why) {
  if (fd_ < 0) {
    *why = "the port is not open";
    return false;
  }
  std::string out = line + "\r";
  std::string_view rest = out;
  if (int e = WriteAll(fd_, rest); e != 0) {
    *why = e == EIO ? "the device went away" : std::strerror(e);
    return false;
  }
  return true;
}

bool SerialPort::ReadLine(int timeoutMs, std::string* answer, std::string* why) {
  if (fd_ < 0) {
    *why = "the port is not open";
    return false;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string& got = pending_;
  for (;;) {
    for (std::size_t i = 0; i < got.size(); ++i) {
      if (got[i] == '\r' || got[i] == '\n') {
        if (i == 0) {  // the LF of a CR LF, or a blank line
          got.erase(0, 1);
          i = static_cast<std::size_t>(-1);
          continue;
        }
        *answer = got.substr(0, i);
        got.erase(0, i + 1);
        return true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      *why = "no answer";
      return false;
    }
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(left));
    if (r < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      return false;
    }
    if (r == 0) continue;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (!(p.revents & POLLIN)) {
        *why = "the device went away";
        return false;
      }
    }
    char buf[256];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      *why = errno == EIO ? "the device went away" : std::strerror(errno);
      return false;
    }
    if (n == 0) {
      *why = "the device went away";
      return false;
    }
    got.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace skelmar::host
