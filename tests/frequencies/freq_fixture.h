// Whole runs of the program over a frequency list made by the test: the list
// is written to SCANDATA.DAT in a fresh directory, the program runs on the
// headless back end until the key script ends or the program ends, and the
// test reads the screen as it was last shown and the files afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frequencies/tagging.h"
#include "platform/screen/keys.h"
#include "program_fixture.h"
#include "ui/globals.h"
#include "shell/skelmar.h"
#include "store/records.h"

namespace skelmar::testing {

namespace k = skelmar::keys;

class FreqFixture : public ProgramFixture {
 protected:
  static constexpr int kFirstRow = 7;  // screen row of list row 1
  static constexpr int kBarHue = 0x0F;

  void SetUp() override {
    ProgramFixture::SetUp();
    SCANDATA.Create();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  void TearDown() override {
    SCANDATA.Close();
    ProgramFixture::TearDown();
  }

  // An entry of the list (written at once).
  static std::uint32_t Add(const std::string& name, int bank = 1, int channel = 1,
                           const std::string& state = "NY") {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.BANK = static_cast<std::uint8_t>(bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(channel);
    SCA.STATE = state;
    SCA.FREQ.setUnits(1465200);
    SCANDATA.Add();
    EXPECT_EQ(files::ErrorCode(), 0) << files::Error();
    return SCANDATA.Pointer();
  }
  // Entries "N0001" ... in one batch, banks 1.., channel 1..
  static void AddNumbered(int count) {
    SCANDATA.BeginBatch();
    for (int i = 1; i <= count; ++i) Add(Numbered(i), i % 99 + 1, i % 250 + 1);
    SCANDATA.EndBatch();
  }
  static std::string Numbered(int i) {
    std::string s = std::to_string(i);
    return "N" + std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
  }

  // Runs the program on the list; the list is open again afterwards.
  SessionEnd RunProgram() {
    SCANDATA.Close();
    const SessionEnd end = Run();
    SCANDATA.Open();
    EXPECT_EQ(files::ErrorCode(), 0) << files::Error();
    return end;
  }

  // --- The screen as it was last shown ---
  std::string NameOnRow(int i) const {
    std::string s = shownText(kFirstRow + i - 1, 18, 30);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::vector<std::string> Names(int rows = 16) const {
    std::vector<std::string> v;
    for (int i = 1; i <= rows; ++i) v.push_back(NameOnRow(i));
    return v;
  }
  bool MarkOnRow(int i) const {
    return static_cast<unsigned char>(shownText(kFirstRow + i - 1, 76, 1)[0]) ==
           static_cast<unsigned char>(kCheckMark);
  }
  // The rows showing the check mark.
  std::vector<int> MarkedRows() const {
    std::vector<int> v;
    for (int i = 1; i <= 16; ++i)
      if (MarkOnRow(i)) v.push_back(i);
    return v;
  }
  int BarRow() const {
    for (int i = 1; i <= 16; ++i)
      if (shownAttr(kFirstRow + i - 1, 3) == kBarHue) return i;
    return 0;
  }
  // The record numbers in TagList, in tagging order.
  static std::vector<std::uint32_t> Tags() { return TagList.InOrder(); }
  // The name of a record.
  static std::string NameOf(std::uint32_t recno) {
    SCANDATA.Get(recno);
    return files::ErrorCode() == 0 ? SCA.NAME.str() : std::string("<none>");
  }
};

}  // namespace skelmar::testing
