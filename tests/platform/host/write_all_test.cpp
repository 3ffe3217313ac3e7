#include "platform/host/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace skelmar::host {
namespace {

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe2(fd, O_NONBLOCK | O_CLOEXEC), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  std::string Drain() const {
    std::string got;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd[0], buf, sizeof buf)) > 0;)
      got.append(buf, static_cast<std::size_t>(n));
    return got;
  }
};

TEST(WriteAll, AFullDescriptorKeepsWhatIsLeftAndGoesOnFromThere) {
  Pipe p;
  std::string sent(1 << 20, 'x');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
  std::string_view rest = sent, got;
  std::string received;
  int rounds = 0;
  int err;
  while ((err = WriteAll(p.fd[1], rest)) == EAGAIN) {
    ASSERT_FALSE(rest.empty());
    received += p.Drain();
    ASSERT_LT(++rounds, 10000);
  }
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(rest.empty());
  received += p.Drain();
  EXPECT_EQ(received, sent);
  EXPECT_GT(rounds, 0);  // the pipe held less than the whole
}

TEST(WriteAll, AFailedWriteGivesItsError) {
  EXPECT_EQ(WriteAll(-1, std::string_view("abc")), EBADF);
  EXPECT_EQ(WriteAll(-1, std::string_view()), 0);  // nothing to write
}

}  // namespace
}  // namespace skelmar::host
