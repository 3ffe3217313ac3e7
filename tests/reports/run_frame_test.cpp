// The run frame's failures: a report that cannot be created or written says
// so and what the system said, and is never reported as written.
#include "reports/run_frame.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "report_fixture.h"

namespace skelmar::testing {
namespace {

class RunFrameFailures : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    AddService("Police", "POL");
    for (int i = 0; i < 200; ++i)
      Add({"Entry " + std::to_string(1000 + i), "POL", 1554750, "Ashby", "Middlesex", "MA", " ", "",
           0, 0, "", ""});
  }
};

TEST_F(RunFrameFailures, AFileThatCannotBeCreatedOrWrittenIsReported) {
  // clang-format off
  const char* const paths[] = {
      "no-such-directory/report.txt",  // cannot be created
      "/dev/full",                     // every write fails: no space left
  };
  // clang-format on
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    reports::BatchFailure failure;
    EXPECT_NE(reports::RunReportToFile(reports::ReportId::Name, {}, path, -1, &failure), 0);
    EXPECT_FALSE(failure.why.empty());
  }
}

// A side that records what the frame asked of it.
class RecordingSide : public reports::RunSide {
 public:
  bool Ask() override { return ask; }
  bool Probe(int bodyLength, const std::string* device) override {
    return passProbe || RunSide::Probe(bodyLength, device);
  }
  bool Stop() override { return ++reads > stopAfter; }
  void Finished() override { finished = true; }
  void Failed(const output::Report&) override { failed = true; }
  bool ask = true, passProbe = false;
  int reads = 0, stopAfter = 1 << 30;
  bool finished = false, failed = false;
};

TEST_F(RunFrameFailures, AFailedReportIsNotFinishedAndAStoppedOneIs) {
  const std::string bad = "/dev/full";
  RecordingSide failing;  // the probe fails: nothing is read
  reports::RunFrame(reports::ReportId::Name, failing, &bad);
  EXPECT_TRUE(failing.failed);
  EXPECT_FALSE(failing.finished);
  EXPECT_EQ(failing.reads, 0);

  // Past the probe, the writes fail when the output buffer first goes out
  // (well before 2 000 entries): the report stops there.
  SCANDATA.BeginBatch();
  for (int i = 200; i < 2000; ++i)
    Add({"Entry " + std::to_string(1000 + i), "POL", 1554750, "Ashby", "Middlesex", "MA", " ", "",
         0, 0, "", ""});
  SCANDATA.EndBatch();
  RecordingSide failingLater;
  failingLater.passProbe = true;
  EXPECT_NE(reports::RunFrame(reports::ReportId::Name, failingLater, &bad), 0);
  EXPECT_TRUE(failingLater.failed);
  EXPECT_FALSE(failingLater.finished);
  EXPECT_GT(failingLater.reads, 0);
  EXPECT_LT(failingLater.reads, 2000);  // the report stopped where it failed

  const std::string good = "report.txt";
  RecordingSide stopping;
  stopping.stopAfter = 3;
  EXPECT_EQ(reports::RunFrame(reports::ReportId::Name, stopping, &good), 0);
  EXPECT_TRUE(stopping.finished);
  EXPECT_FALSE(stopping.failed);
  // Three entries, no closing, then the footer of page 1.
  const std::string bytes = ReadFile(good);
  EXPECT_EQ(Count(bytes, "Entry 1"), 3);
  const std::string end = "MA" + CR + LF + CR + CR + LFs(48) + LF + CR + "Page" + B(1) + "  1" +
                          CR + LF + LF + CR + FF + CR;
  ASSERT_GE(bytes.size(), end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
}

// The list is mapped into memory only while a report reads it: when the
// report ends this process holds none of its pages.
TEST_F(RunFrameFailures, TheListIsNoLongerMappedWhenTheReportEnds) {
  auto mapped = [] {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    int n = 0;
    while (std::getline(maps, line)) n += line.find("/SCANDATA.DAT") != std::string::npos;
    return n;
  };
  bool seen = false;
  struct Watching : RecordingSide {
    std::function<void()> each;
    bool Stop() override {
      each();
      return RecordingSide::Stop();
    }
  } watching;
  watching.each = [&] { seen = seen || mapped() > 0; };
  const std::string path = "report.txt";
  EXPECT_EQ(reports::RunFrame(reports::ReportId::Name, watching, &path), 0);
  EXPECT_TRUE(seen);  // mapped while it read
  EXPECT_EQ(mapped(), 0);
}

}  // namespace
}  // namespace skelmar::testing
