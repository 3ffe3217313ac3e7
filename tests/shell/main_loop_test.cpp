// The main loop runs the browse ViewOrder names until one returns with 0.
#include "shell/main_loop.h"

#include <vector>

#include "ui/shell_fixture.h"

namespace skelmar {
namespace {

std::vector<int> gRuns;

class MainLoopTest : public testing::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    for (int i = 1; i <= 5; ++i) saved_[i] = BrowseFor(i);
  }
  void TearDown() override {
    for (int i = 1; i <= 5; ++i) SetBrowseProcedure(i, saved_[i]);
    ShellFixture::TearDown();
  }
  BrowseProcedure saved_[6] = {};
};

TEST_F(MainLoopTest, RunsTheOrdersAskedForUntilZero) {
  gRuns.clear();
  clock.SetToday(70000);
  // Name asks for State, State for State again, then ends.
  SetBrowseProcedure(1, [] {
    gRuns.push_back(1);
    ViewOrder = 3;
  });
  SetBrowseProcedure(3, [] {
    gRuns.push_back(3);
    ViewOrder = gRuns.size() < 3 ? 3 : 0;
  });
  ViewOrder = 0;
  MTMAIN();
  EXPECT_EQ(gRuns, (std::vector<int>{1, 3, 3}));
  EXPECT_EQ(TodayDate, 70000);
  EXPECT_EQ(ViewOrder, 0);
}

TEST_F(MainLoopTest, AnOrderWithoutABrowseEnds) {
  SetBrowseProcedure(1, nullptr);
  MTMAIN();  // returns at once
  EXPECT_EQ(ViewOrder, 1);
}

}  // namespace
}  // namespace skelmar
