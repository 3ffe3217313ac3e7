#include "reports/report_procs.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "output/destination.h"
#include "output/report_pause.h"
#include "reports/check_report.h"
#include "reports/filter_prompts.h"
#include "reports/run_frame.h"
#include "ui/globals.h"
#include "ui/stop.h"
#include "viewer/viewer.h"

namespace skelmar {

namespace {

using reports::ReportId;

bool IsScreen() { return ReportTarget.str() == "Sc" || ReportTarget.str() == "SC"; }

// A run on the screen: the destination dialog, the progress window with its
// pause, the viewer at the end; a failure in the STOP box.
class ScreenSide : public reports::RunSide {
 public:
  ~ScreenSide() override { CloseTemp(); }
  // A screen report is written through the temporary file MTVASK made, held
  // open from here on: never through whatever its name leads to later.
  bool Ask() override {
    ReportTarget = "Sc";
    if (output::MTVASK() != 1) return false;
    if (!IsScreen()) return true;
    std::string why;
    temp_ = output::OpenTempFile(ReportDevice, &why);
    if (temp_ >= 0) {
      // Deleted when the run ends, however it ends, unless the viewer has
      // deleted it already.
      held_.emplace(ReportDevice, temp_);
      return true;
    }
    STOP("CANNOT WRITE " + ReportDevice, why);
    return false;
  }
  bool Probe(int bodyLength, const std::string*) override {
    return temp_ >= 0 || output::ProbeDestination(bodyLength);
  }
  int Descriptor() const override { return temp_; }
  void Begin() override { progress_.emplace(); }
  void End() override {
    progress_.reset();
    CloseTemp();
  }
  bool Stop() override { return output::REPORTPAUSE() == 1; }
  void Finished() override { viewer::MTVIEW(); }
  void Failed(const output::Report& report) override {
    output::ShowReportFailure(report);
    // A screen report that failed is not shown as if it were complete; its
    // temporary file goes as the viewer would have removed it.
    held_.reset();
  }
  // The damage handler has told the user; a screen report cut short is not
  // shown.
  void ReadFailed(const files::KeyedFile&, int, const std::string&) override { held_.reset(); }

 private:
  void CloseTemp() {
    if (temp_ >= 0) ::close(temp_);
    temp_ = -1;
  }
  std::optional<output::ProgressWindow> progress_;
  int temp_ = -1;  // the screen report's temporary file
  std::optional<output::TempReportFile> held_;
};

void Run(ReportId id) {
  ScreenSide side;
  reports::RunFrame(id, side, &ReportDevice);
}

}  // namespace

void RPT_NAME() { Run(ReportId::Name); }
void RPT_FREQ() { Run(ReportId::Frequency); }
void PRSELFREQ() {
  GETFREQ();
  Run(ReportId::SelectedFrequency);
}
void RPT_STATE() { Run(ReportId::State); }
void PRSELSTATE() {
  GETSTATE();
  Run(ReportId::SelectedState);
}
void RPT_SERVICE() { Run(ReportId::Service); }
void PRSEL_SERV() {
  GETSERVICE();
  Run(ReportId::SelectedService);
}
void PRINSC() { Run(ReportId::ServiceCodes); }
void BANKSTD() { Run(ReportId::BankStandard); }
void BANKPOCKET() { Run(ReportId::BankPocket); }
void CHECKLIST() {
  ScreenSide side;
  reports::RunCheckReport(side, &ReportDevice);
}

}  // namespace skelmar
