// A fixture for the maintenance screens (service codes, printers, user field
// labels, the Utilities menu): the headless screen fixture with the mouse and
// hot-key layer and the idle hook started, and the record files created in a
// fresh current directory. Run() plays the key script against a procedure
// until it returns (true) or the script ends while it waits (false); the
// screen as it was last shown is then in shown().
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen/screen.h"
#include "screen_fixture.h"
#include "ui/globals.h"
#include "ui/idle.h"
#include "ui/mouse_layer.h"
#include "utilities/util_menu.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar::testing {

// The escape character followed by text: a printer control sequence.
inline std::string Esc(const std::string& rest) { return "\x1B" + rest; }

// The four control sequences of a printer.
struct Codes {
  std::string on, off, lines8, lines6;
};

class UtilitiesFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ResetGlobals();
    ResetMouseLayer();
    ResetUtilMenu();
    MOUSERESET();
    screen::SetIdleHook(MOUSEIDLE);
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS, &PRTCTL}) {
      f->Create();
      ASSERT_EQ(files::ErrorCode(), 0) << f->def().label << ": " << files::Error();
    }
  }
  void TearDown() override {
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS, &PRTCTL}) f->Close();
    ResetMouseLayer();
    ScreenFixture::TearDown();
  }

  // The windows without a position of their own open next to the screen area
  // used last: with this one they open at screen row 2, column 10.
  static void Anchor() { screen::Blank(1, 5, 1, 5); }
  static constexpr int kTop = 2, kLeft = 10;

  bool Run(const std::function<void()>& procedure) {
    try {
      procedure();
      return true;
    } catch (const term::ScriptEnded&) {
      return false;
    }
  }

  int ShownAttr(int row, int col) const { return shown().at(row, col).attr; }
  unsigned char ShownChar(int row, int col) const { return shown().at(row, col).ch; }
  // Screen row and column where text was last shown; (0, 0) when it was not.
  std::pair<int, int> Find(const std::string& text) const {
    for (int r = 1; r <= 25; ++r) {
      std::size_t c = shown().rowText(r).find(text);
      if (c != std::string::npos) return {r, static_cast<int>(c) + 1};
    }
    return {0, 0};
  }
  bool OnScreen(const std::string& text) const { return Find(text).first != 0; }

  static void AddService(const std::string& desc, const std::string& code) {
    SERLIST.Clear();
    SER.SERV = desc;
    SER.ABVR = code;
    SERLIST.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  static void AddPrinter(const std::string& name, const Codes& c) {
    PRTCTL.Clear();
    PRT.PRINTERNAME = name;
    PRT.CPRESSON = c.on;
    PRT.CPRESSOFF = c.off;
    PRT.LINES8 = c.lines8;
    PRT.LINES6 = c.lines6;
    PRTCTL.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  // The services stored, in description order, as "description/code".
  static std::vector<std::string> Services() {
    std::vector<std::string> v;
    SERLIST.Clear(files::Fill::Lowest);
    SERLIST.Set(SerlistRecord::SLIST);
    while (!SERLIST.Eof()) {
      SERLIST.Next();
      if (files::ErrorCode() != 0) break;
      v.push_back(SER.SERV.str() + "/" + SER.ABVR.str());
    }
    return v;
  }
  // The settings record as stored.
  static DefaultsRecord Settings() {
    DEFAULTS.Get(1);
    EXPECT_EQ(files::ErrorCode(), 0) << files::Error();
    return DEF;
  }

  skelmar::testutil::TempDir dir_;
};

}  // namespace skelmar::testing
