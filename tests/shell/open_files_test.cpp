// Damage met while the program runs: told, rebuilt, and the read goes on.
#include "shell/open_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/test_damage.h"
#include "platform/screen/keys.h"
#include "program_fixture.h"
#include "store/records.h"
#include "ui/bailout.h"
#include "ui/globals.h"

namespace skelmar::testing {
namespace {

class OpenFiles : public ProgramFixture {
 protected:
  // SCANDATA with n records named N0000.., closed cleanly.
  void MakeScandata(int n) {
    backend.key(keys::CtrlEsc);
    Run();
    OPEN1FILE(SCANDATA);
    SCANDATA.BeginBatch();
    for (int i = 0; i < n; ++i) {
      SCANDATA.Clear();
      char name[16];
      std::snprintf(name, sizeof name, "N%04d", i);
      SCA.NAME = name;
      SCANDATA.Add();
    }
    SCANDATA.EndBatch();
    G_CLOSEFILES();
    Restart();
    SkipFileOpening = 0;  // as the mouse layer leaves it at start-up
  }
};

// A damaged page of the name key of a cleanly closed file: the first read
// that reaches it shows the STOP naming the file with SQLite's words; Enter
// rebuilds the file and the read goes on, so the list is never cut short.
TEST_F(OpenFiles, DamagedKeyPageIsToldAndRebuiltNeverAShortList) {
  const int n = 2000;
  MakeScandata(n);
  ASSERT_NE(testutil::DamageMiddleLeaf("SCANDATA.DAT", "BY_NAME"), 0);
  G_OPENFILES();
  ASSERT_EQ(files::ErrorCode(), 0) << files::ErrorDetail();
  ASSERT_EQ(SCANDATA.Records(), static_cast<std::uint32_t>(n));
  backend.keepHistory();
  backend.key(keys::Enter);
  SCANDATA.Set(SCA.BY_NAME);
  std::vector<std::string> names;
  while (!SCANDATA.Eof()) {
    SCANDATA.Next();
    ASSERT_EQ(files::ErrorCode(), 0) << files::ErrorDetail();
    names.push_back(SCA.NAME.str());
  }
  ASSERT_EQ(names.size(), static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "N%04d", i);
    ASSERT_EQ(names[i], name);
  }
  bool told = false, words = false, rebuilding = false;
  for (const auto& vs : backend.history()) {
    if (vs.rowText(12).find("'SCANDATA is damaged: Enter rebuilds it'") != std::string::npos)
      told = true;
    if (vs.rowText(13).find("database disk image is malformed") != std::string::npos) words = true;
    if (vs.rowText(25).find("REBUILDING KEY  FILES FOR: SCANDATA") != std::string::npos)
      rebuilding = true;
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(words);
  EXPECT_TRUE(rebuilding);
  G_CLOSEFILES();
}

// Esc in that STOP ends the program.
TEST_F(OpenFiles, EscAtDamageEndsTheProgram) {
  MakeScandata(2000);
  ASSERT_NE(testutil::DamageMiddleLeaf("SCANDATA.DAT", "BY_NAME"), 0);
  G_OPENFILES();
  backend.key(keys::Esc);
  SCANDATA.Set(SCA.BY_NAME);
  EXPECT_THROW(
      {
        while (!SCANDATA.Eof()) SCANDATA.Next();
      },
      ProgramStop);
  G_CLOSEFILES();
}

}  // namespace
}  // namespace skelmar::testing
