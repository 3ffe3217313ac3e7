/*
 * Exercises the key input path with scripted events from the fixture's back end: stuffed keys,
 * aliases, the idle hook, the mouse queue, termination and suspension. ReadKey and Ask take keys
 * one at a time, while mouse events are collected through TakeMouseEvent.
 */
#include "platform/screen/keyboard.h"

#include <gtest/gtest.h>

#include <csignal>

#include "screen_fixture.h"

namespace skelmar::screen {
namespace {

using skelmar::testing::ScreenFixture;
namespace k = skelmar::keys;

class ScreenKeyboard : public ScreenFixture {};

TEST_F(ScreenKeyboard, StuffedKeysComeFirstAliasesApplyAndTakenKeysAreCounted) {
  backend.key('b');
  StuffKey('a');
  // The alias is set after 'b' was scripted and still applies, so translation happens when keys
  // are taken, not when they are scripted.
  Alias('b', k::Down);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(ReadKey(), k::Down);
  EXPECT_EQ(KeyCode(), k::Down);
  // Stuffed and typed keys both count.
  EXPECT_EQ(KeysTaken(), 2u);
  RemoveAlias('b');
  backend.key('b');
  EXPECT_EQ(Ask(), 'b');
}

TEST_F(ScreenKeyboard, TheIdleHookRunsWhileReadKeyWaitsAndPresentsComeBeforeEveryWait) {
  int idle = 0;
  // The hook does the waiting itself in slices of at most 10, so ReadKey calls it again until a
  // key has arrived.
  SetIdleHook([&] {
    ++idle;
    PumpInput(10);
  });
  backend.pause(25).key('x');
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(idle, 3);  // 10 + 10 + (5 and the key)
  EXPECT_GE(backend.presents(), 3);
}

TEST_F(ScreenKeyboard, MouseEventsQueueApartFromKeys) {
  backend.click(5, 7).key('k');
  EXPECT_TRUE(PumpInput(-1));
  EXPECT_TRUE(PumpInput(-1));
  term::MouseEvent ev;
  ASSERT_TRUE(TakeMouseEvent(ev));
  EXPECT_EQ(ev.kind, term::MouseEvent::Kind::Press);
  EXPECT_EQ(ev.row, 5);
  EXPECT_EQ(ev.col, 7);
  ASSERT_TRUE(TakeMouseEvent(ev));
  EXPECT_EQ(ev.kind, term::MouseEvent::Kind::Release);
  EXPECT_FALSE(TakeMouseEvent(ev));
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(ReadKey(), 'k');
}

// Answers every wait at once with Terminate, whatever the timeout, and draws nothing.
struct EndingBackend : term::Backend {
  void Present(const VirtualScreen&) override {}
  term::InputEvent Wait(int) override {
    term::InputEvent ev;
    ev.kind = term::InputEvent::Kind::Terminate;
    return ev;
  }
};

TEST_F(ScreenKeyboard, ASignalFromTheBackEndEndsAnyWait) {
  struct SignalBackend : EndingBackend {
    term::InputEvent Wait(int t) override {
      term::InputEvent ev = EndingBackend::Wait(t);
      // The signal number travels in the event's key member and comes out as
      // ProgramTerminated::signal.
      ev.key = SIGQUIT;
      return ev;
    }
  } ending;
  term::Install(&ending);
  try {
    ReadKey();
    ADD_FAILURE() << "no ProgramTerminated";
  } catch (const ProgramTerminated& t) {
    EXPECT_EQ(t.signal, SIGQUIT);  // the program ends by the same signal
  }
  // `ending` is local to this test, so the fixture's back end must be installed again before it
  // goes out of scope.
  term::Install(&backend);
}

// Ctrl-Z suspends through the back end and is not delivered, unless the
// screen has armed it as its own key.
TEST_F(ScreenKeyboard, CtrlZSuspendsUnlessTheScreenArmedIt) {
  backend.key(keys::Ctrl('Z')).key('a');
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_EQ(backend.suspends(), 1);
  // The Ctrl-Z that suspended is not counted as taken; only 'a' is.
  EXPECT_EQ(KeysTaken(), 1u);
  Alert(keys::Ctrl('Z'));
  backend.key(keys::Ctrl('Z'));
  EXPECT_EQ(ReadKey(), keys::Ctrl('Z'));
  EXPECT_EQ(backend.suspends(), 1);
}

}  // namespace
}  // namespace skelmar::screen
