#include "reports/report_procs.h"

#include <cstdio>
#include <random>
#include <string>
#include <sys/stat.h>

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
  bool Ask() override {
    ReportTarget = "Sc";
    // The screen: a temporary file of a name not taken yet.
    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digits(1000, 9999);
    for (int i = 0; i < 100; ++i) {
      std::string name = TempDirectory + "RPT" + std::to_string(digits(random)) + ".TMP";
      struct stat st;
      if (::stat(name.c_str(), &st) != 0) {
        ReportDevice = name;
        return true;
      }
    }
    return false;
  }
  void Finished() override { viewer::MTVIEW(); }
  void Failed(const output::Report& report) override {
    STOP("CANNOT WRITE " + report.target(), report.errorDetail());
    // A screen report that failed is not shown as if it were complete.
    if (IsScreen()) std::remove(ReportDevice.c_str());
  }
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
