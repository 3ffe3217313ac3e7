// A name with accents typed in the frequency form: shown back, stored in the
// file as UTF-8, and read back into the record buffer as the code page 437
// bytes that were typed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "command_output.h"
#include "frequencies/addbank.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "store/records.h"
#include "ui/globals.h"
#include "ui/shell_fixture.h"

namespace skelmar::testing {
namespace {

using testutil::CommandOutput;

class TypedAccents : public ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    for (KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) {
      f->Create();
      ASSERT_EQ(files::ErrorCode(), 0) << files::ErrorDetail();
    }
  }
  void TearDown() override {
    for (KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Close();
    ShellFixture::TearDown();
  }
};

TEST_F(TypedAccents, NameWithAccentsIsUtf8InTheFileAndCodePage437InTheBuffer) {
  const std::string name = "Caf\x82 Ni\xa4o";  // "Caf\u00e9 Ni\u00f1o"
  backend.keys(name).key(keys::Enter).keys("154.43").key(keys::Enter);
  backend.key(keys::Enter).key(keys::Enter).key(keys::Enter).keys("nm");
  backend.keepHistory();
  backend.key(keys::CtrlEnter);
  SCANDATA.Clear();
  FormAction = 1;
  ADDBANK();
  ASSERT_EQ(FormAction, 0);
  // Shown back in the Name field as typed.
  bool shown = false;
  for (const auto& vs : backend.history())
    if (vs.rowText(6).substr(14, name.size()) == name) shown = true;
  EXPECT_TRUE(shown);
  SCANDATA.Close();
  EXPECT_EQ(CommandOutput("sqlite3 SCANDATA.DAT \"SELECT NAME, hex(NAME) FROM records\""),
            "Caf\xC3\xA9 Ni\xC3\xB1o|436166C3A9204E69C3B16F\n");
  SCANDATA.Open();
  SCANDATA.Clear();
  SCANDATA.Get(1);
  ASSERT_EQ(files::ErrorCode(), 0);
  EXPECT_EQ(SCA.NAME.str(), name);
}

}  // namespace
}  // namespace skelmar::testing
