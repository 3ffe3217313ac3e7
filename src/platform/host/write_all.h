// Writing a whole buffer to a file descriptor.
#pragma once

#include <string_view>

namespace skelmar::host {

// Writes the bytes, again after a signal interrupts a write (EINTR) and on
// from where a short write stopped. `bytes` keeps what is not yet written.
// 0 when all are written, else the errno of the write that failed. EAGAIN
// (also for a write that takes nothing) on a descriptor that does not block
// and is full: call again when it drains. Safe in a signal handler.
int WriteAll(int fd, std::string_view& bytes);

// The same for a buffer the caller does not follow.
inline int WriteAll(int fd, std::string_view&& bytes) { return WriteAll(fd, bytes); }

}  // namespace skelmar::host
