// A whole run of the program in a test: a fresh temporary directory as the
// current directory, the headless back end with a test clock, every global
// and service reset. Script the keys on `backend`, call Run(), then read the
// screen as it was last shown (shown()) and the record files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "screen_fixture.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "shell/skelmar.h"
#include "test_dir.h"

namespace skelmar::testing {

class ProgramFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    ResetMouseLayer();
  }
  void TearDown() override {
    ResetMouseLayer();
    ResetGlobals();
    ScreenFixture::TearDown();
  }

  SessionEnd Run() { return RunSession(); }
  // Makes the next Run a fresh start of the program in the same directory.
  void Restart() {
    ResetGlobals();
    ResetMouseLayer();
    screen::ResetService();
  }

  // A row of the screen as last shown (1..25), 80 characters.
  std::string shownRow(int row) const { return backend.shown().rowText(row); }
  std::string shownText(int row, int col, int len) const {
    return shownRow(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(len));
  }
  int shownAttr(int row, int col) const { return backend.shown().at(row, col).attr; }

  TempDir dir;  // constructed before SetUp: the run's current directory
};

}  // namespace skelmar::testing
