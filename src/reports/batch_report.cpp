#include "reports/batch_report.h"

#include "reports/report_plans.h"
#include "reports/run_frame.h"
#include "store/records.h"

namespace skelmar::reports {

namespace {

std::string Why(int code, const std::string& detail) {
  return files::ErrorText(code) + (detail.empty() ? std::string() : " (" + detail + ")");
}

// A batch run: the destination is the file given, nothing is shown.
class BatchSide : public RunSide {
 public:
  BatchSide(int fd, BatchFailure* failure) : fd_(fd), failure_(failure) {}
  bool Ask() override { return true; }
  // A file of the caller's needs no probe.
  bool Probe(int bodyLength, const std::string* device) override {
    return fd_ >= 0 || RunSide::Probe(bodyLength, device);
  }
  int Descriptor() const override { return fd_; }
  void Failed(const output::Report& report) override {
    if (failure_) *failure_ = {report.target(), report.errorDetail()};
  }
  void ReadFailed(const files::KeyedFile& file, int code, const std::string& detail) override {
    if (failure_) *failure_ = {file.def().diskName, Why(code, detail)};
  }

 private:
  int fd_;
  BatchFailure* failure_;
};

}  // namespace

int RunReportToFile(ReportId id, const Filter& filter, const std::string& path, int fd,
                    BatchFailure* failure) {
  if (failure) *failure = {};
  // The program's report menu reads the settings record as it opens; here a
  // report that needs it reads it itself.
  if (PlanOf(id).settings) {
    DEFAULTS.Get(1);
    if (const int code = files::ErrorCode(); code != 0) {
      if (failure) *failure = {DEFAULTS.def().diskName, Why(code, files::ErrorDetail())};
      return code;
    }
  }
  SCA.STATE = filter.state;
  SCA.SERVABVR = filter.service;
  SCA.FREQ.setUnits(filter.frequencyUnits);
  BatchSide side(fd, failure);
  return RunFrame(id, side, &path);
}

}  // namespace skelmar::reports
