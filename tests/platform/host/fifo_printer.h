// A FIFO named as the printer, for one test, with a reader of the test's own
// that takes what is there only when told to (the pipe holds one page, so a
// report of a few kilobytes fills it).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace skelmar::testing {

struct FifoPrinter {
  std::string path;
  int reader = -1;
  explicit FifoPrinter(const std::string& dir) : path(dir + "/printer.fifo") {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  }
  ~FifoPrinter() {
    if (reader >= 0) ::close(reader);
  }
  FifoPrinter(const FifoPrinter&) = delete;
  FifoPrinter& operator=(const FifoPrinter&) = delete;

  void StartReading() {
    reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
  }
  // Whatever the pipe holds now.
  std::string Take() {
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(reader, buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    return got;
  }
};

}  // namespace skelmar::testing
