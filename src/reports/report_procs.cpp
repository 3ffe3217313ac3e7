#include "reports/report_procs.h"

#include <cstdio>
#include <optional>
#include <string>

#include "output/destination.h"
#include "output/report_pause.h"
#include "reports/filter_prompts.h"
#include "reports/run_frame.h"
#include "ui/globals.h"
#include "viewer/viewer.h"

namespace skelmar {

namespace {

using reports::ReportId;

bool IsScreen() { return ReportTarget.str() == "Sc" || ReportTarget.str() == "SC"; }

// A run on the screen: the destination dialog, the progress window with its
// pause, the viewer at the end; a failure in the STOP box.
class ScreenSide : public reports::RunSide {
 public:
  bool Ask() override {
    ReportTarget = "Sc";
    return output::MTVASK() == 1;
  }
  bool Probe(int bodyLength, const std::string*) override {
    return output::ProbeDestination(bodyLength);
  }
  void Begin() override { progress_.emplace(); }
  void End() override { progress_.reset(); }
  bool Stop() override { return output::REPORTPAUSE() == 1; }
  void Finished() override { viewer::MTVIEW(); }
  void Failed(const output::Report& report) override {
    output::ShowReportFailure(report);
    // A screen report that failed is not shown as if it were complete; its
    // temporary file goes as the viewer would have removed it.
    if (IsScreen()) std::remove(ReportDevice.c_str());
  }
  // The damage handler has told the user; a screen report cut short is not
  // shown.
  void ReadFailed(const files::KeyedFile&, int, const std::string&) override {
    if (IsScreen()) std::remove(ReportDevice.c_str());
  }

 private:
  std::optional<output::ProgressWindow> progress_;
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

}  // namespace skelmar
