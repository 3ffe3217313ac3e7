#include "platform/host/spool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skelmar::host {
namespace {

// Messages come back in order, byte for byte, past the point where they go
// to the temporary file (an empty one and one holding a zero byte too).
TEST(Spool, MessagesComeBackInOrderAcrossTheTemporaryFile) {
  std::vector<std::string> said;
  for (int i = 0; i < 3000; ++i)
    said.push_back("line " + std::to_string(i) + std::string(500, 'x'));
  said[10].clear();
  said[2500] = std::string("a\0b", 3);
  Spool spool;
  for (const std::string& s : said) spool.Add(s);
  EXPECT_EQ(spool.count(), said.size());
  std::vector<std::string> got;
  spool.Each([&](const std::string& s) { got.push_back(s); });
  EXPECT_TRUE(got == said);
}

}  // namespace
}  // namespace skelmar::host
