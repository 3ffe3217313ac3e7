// The idle hook: it waits through the back end instead of spinning, shows
// the minimum memory on its key, and follows the check boxes and menus.
#include "ui/idle.h"

#include "platform/screen/keys.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/shell_fixture.h"

namespace skelmar {
namespace {

using namespace screen;

// Counts the waits and remembers whether a frame showed a text.
class CountingBackend : public term::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  term::InputEvent Wait(int timeoutCs) override {
    ++waits;
    return HeadlessBackend::Wait(timeoutCs);
  }
  void Present(const VirtualScreen& vs) override {
    HeadlessBackend::Present(vs);
    if (!watch.empty() && vs.text().find(watch) != std::string::npos) seen = true;
  }
  int waits = 0;
  std::string watch;
  bool seen = false;
};

class IdleTest : public testing::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    term::Install(&counting);
  }
  CountingBackend counting{&clock};
};

TEST_F(IdleTest, WaitsThroughTheBackEndWithoutSpinning) {
  counting.pause(1000).key('a');  // ten seconds of nothing, then a key
  const std::uint32_t start = clock.TimeOfDay();
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(clock.TimeOfDay() - start, 1000u);
  // About two waits a second (one with the idle wait, one quick look for a
  // key), never thousands.
  EXPECT_LE(counting.waits, 2 * (1000 / kIdleWaitCs) + 4);
  EXPECT_EQ(static_cast<std::uint32_t>(LastKeyTime), clock.TimeOfDay());
}

TEST_F(IdleTest, MemoryKeyShowsTheLowestFreeMemory) {
  InAccept = 1;  // the idle hook then keeps the minimum
  counting.watch = "Minimum Memory = ";
  counting.key(keys::CtrlF(12)).key(keys::Enter).key('a');
  EXPECT_EQ(ReadKey(), 'a');
  InAccept = 0;
  EXPECT_TRUE(counting.seen);
  EXPECT_LE(LowestFreeMemory, 999999);
  EXPECT_GT(LowestFreeMemory, 0);
  EXPECT_EQ(ShiftHoldCount, 0);
}

TEST_F(IdleTest, MemoryIsCappedToItsPicture) {
  const std::int32_t m = MEMORY();
  EXPECT_GT(m, 0);
  EXPECT_LE(m, 999999);
}

TEST_F(IdleTest, ArmsSpaceOnACheckBox) {
  const ScreenDef def = Screen(5, 30).At(3, 3).Items({Entry(1, 1, "@s5", CommandWord)});
  Window w(def);
  HitMap map = {{1, 1, 1, 1, 1, 1}};
  INITTOGGLE(map);
  ASSERT_TRUE(IsCheckBox(1));
  InAccept = 1;
  counting.key('a');
  EXPECT_EQ(ReadKey(), 'a');
  InAccept = 0;
  EXPECT_TRUE(Alerted(' '));
}

}  // namespace
}  // namespace skelmar
