// A fixture for the shell's tests: the headless screen service with a fresh
// set of globals, the mouse and hot-key layer started and the idle hook
// installed, in a fresh current directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/screen/keyboard.h"
#include "screen_fixture.h"
#include "ui/globals.h"
#include "ui/hit_map.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "test_dir.h"

namespace skelmar::testing {

class ShellFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    ResetMouseLayer();
    MOUSERESET();
    screen::SetIdleHook(MOUSEIDLE);
  }
  void TearDown() override {
    ResetMouseLayer();
    ResetGlobals();
    ScreenFixture::TearDown();
  }

  // A region of a hit map.
  static HitRegion R(int row, int col, int field, int item, int height, int width) {
    return HitRegion{static_cast<std::uint8_t>(row),    static_cast<std::uint8_t>(col),
                     static_cast<std::uint8_t>(field),  static_cast<std::uint8_t>(item),
                     static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width)};
  }

  testutil::TempDir dir;
};

}  // namespace skelmar::testing
