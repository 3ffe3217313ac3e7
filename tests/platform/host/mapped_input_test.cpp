#include "platform/host/mapped_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "test_dir.h"

namespace skelmar::host {
namespace {

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
  return s;
}

// A file is read whole whichever way it comes: a regular file mapped, a pipe
// copied first; pages given back stay readable; an empty file is empty; a
// missing one says what the system said.
TEST(MappedInput, EveryKindOfInputGivesItsBytes) {
  testutil::TempDir dir;
  const std::string big = Pattern(5 << 20);
  std::ofstream("big.txt", std::ios::binary) << big;
  {
    MappedInput in;
    std::string why;
    ASSERT_TRUE(in.Open("big.txt", &why)) << why;
    in.DoneBefore(4 << 20);
    EXPECT_TRUE(in.bytes() == big);
  }
  {
    int fd[2];
    ASSERT_EQ(::pipe2(fd, O_CLOEXEC), 0);
    const std::string small = "NAME,FREQ\nPolice,460.875\n";
    ASSERT_EQ(::write(fd[1], small.data(), small.size()), static_cast<ssize_t>(small.size()));
    ::close(fd[1]);
    MappedInput in;
    std::string why;
    ASSERT_TRUE(in.Open("/dev/fd/" + std::to_string(fd[0]), &why)) << why;
    ::close(fd[0]);
    EXPECT_EQ(in.bytes(), small);
  }
  {
    std::ofstream("empty.txt");
    MappedInput in;
    std::string why;
    ASSERT_TRUE(in.Open("empty.txt", &why)) << why;
    EXPECT_TRUE(in.bytes().empty());
  }
  MappedInput in;
  std::string why;
  EXPECT_FALSE(in.Open("missing.txt", &why));
  EXPECT_EQ(why, "No such file or directory");
}

}  // namespace
}  // namespace skelmar::host
