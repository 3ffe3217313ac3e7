#include "reports/batch_report.h"

#include "reports/run_frame.h"
#include "store/records.h"

namespace skelmar::reports {

namespace {

// A batch run: the destination is the file given, nothing is shown.
class BatchSide : public RunSide {
 public:
  explicit BatchSide(std::string* error) : error_(error) {}
  bool Ask() override { return true; }
  void Failed(const output::Report& report) override {
    if (error_) *error_ = report.errorDetail();
  }

 private:
  std::string* error_;
};

}  // namespace

int RunReportToFile(ReportId id, const Filter& filter, const std::string& path,
                    std::string* error) {
  if (error) error->clear();
  if (id == ReportId::BankStandard || id == ReportId::BankPocket) DEFAULTS.Get(1);
  SCA.STATE = filter.state;
  SCA.SERVABVR = filter.service;
  SCA.FREQ.setUnits(filter.frequencyUnits);
  BatchSide side(error);
  return RunFrame(id, side, &path);
}

}  // namespace skelmar::reports
