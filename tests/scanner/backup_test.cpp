#include "scanner/backup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "file_text.h"
#include "test_dir.h"

namespace skelmar::scanner {
namespace {

// The default name is of the program's clock; a second backup in the same
// second gets "-2"; a name given is never replaced.
TEST(ScannerBackup, NamedByTheClockAndNeverOverAFile) {
  testutil::TempDir dir;
  host::TestClock clock;
  clock.SetToday(host::DayNumber(2027, 1, 2));
  clock.Advance(7 * 360000 + 8 * 6000 + 9 * 100);  // noon + 7:08:09
  host::InstallClock(&clock);
  std::vector<Channel> held(kChannels + 1);
  for (int i = 0; i <= kChannels; ++i) held[i].index = i;
  held[3].name = "Tower";
  held[3].units = 1189500;
  held[3].modulation = "AM";
  std::string written, why;
  EXPECT_TRUE(WriteBackup(held, "", &written, &why)) << why;
  EXPECT_EQ(written, "scanner-backup-20270102-190809.csv");
  EXPECT_EQ(FileText(written), ChannelsCsv(held));
  EXPECT_NE(FileText(written).find("Tower"), std::string::npos);
  EXPECT_TRUE(WriteBackup(held, "", &written, &why)) << why;
  EXPECT_EQ(written, "scanner-backup-20270102-190809-2.csv");
  EXPECT_FALSE(WriteBackup(held, "scanner-backup-20270102-190809.csv", &written, &why));
  EXPECT_EQ(why, "a file of that name is there already");
  host::InstallClock(nullptr);
}

}  // namespace
}  // namespace skelmar::scanner
