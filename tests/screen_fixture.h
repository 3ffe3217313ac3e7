// A test fixture for anything that draws or reads keys: a headless back end
// playing a key script against a test clock, and a freshly reset screen
// service (no windows, blank screen in 07h, empty keyboard, no aliases,
// alerts or hooks). Script keys with `backend.key(...)` / `backend.keys("...")`
// and read the screen with text() and attr(), or compare a rectangle of it
// with a picture (pictures.h: ScreenShows, ScreenHues).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/host/clock.h"
#include "platform/screen/screen.h"
#include "platform/term/headless_backend.h"

namespace skelmar::testing {

class ScreenFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    host::InstallClock(&clock);
    term::Install(&backend);
    screen::ResetService();
  }
  void TearDown() override {
    screen::ResetService();
    term::Install(nullptr);
    host::InstallClock(nullptr);
  }

  // len characters of the virtual screen from (row, col), screen coordinates.
  static std::string text(int row, int col, int len) {
    return screen::Vs().rowText(row).substr(static_cast<std::size_t>(col - 1),
                                            static_cast<std::size_t>(len));
  }
  static int attr(int row, int col) { return screen::Vs().at(row, col).attr; }

  // The screen as the back end last showed it (after the last refresh).
  const screen::VirtualScreen& shown() const { return backend.shown(); }
  std::string Shown(int row, int col, int len) const {
    return shown().rowText(row).substr(static_cast<std::size_t>(col - 1),
                                       static_cast<std::size_t>(len));
  }

  host::TestClock clock;
  term::HeadlessBackend backend{&clock};
};

}  // namespace skelmar::testing
