#include "reports/report_procs.h"

#include "reports/check_report.h"
#include "reports/filter_prompts.h"
#include "reports/run_frame.h"
#include "reports/screen_side.h"
#include "ui/globals.h"

namespace skelmar {

namespace {

using reports::ReportId;
using reports::ScreenSide;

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
