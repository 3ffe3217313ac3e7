#include "reports/screen_side.h"

#include <unistd.h>

#include "ui/globals.h"
#include "ui/stop.h"
#include "viewer/viewer.h"

namespace skelmar::reports {

namespace {

bool IsScreen() { return ReportTarget.str() == "Sc" || ReportTarget.str() == "SC"; }

}  // namespace

bool ScreenSide::Ask() {
  ReportTarget = "Sc";
  if (output::MTVASK() != 1) return false;
  if (!IsScreen()) return true;
  std::string why;
  temp_ = output::OpenTempFile(ReportDevice, &why);
  if (temp_ >= 0) {
    held_.emplace(ReportDevice, temp_);
    return true;
  }
  STOP("CANNOT WRITE " + ReportDevice, why);
  return false;
}

bool ScreenSide::Probe(int bodyLength, const std::string*) {
  return temp_ >= 0 || output::ProbeDestination(bodyLength);
}

void ScreenSide::End() {
  progress_.reset();
  CloseTemp();
}

bool ScreenSide::Stop() { return output::REPORTPAUSE() == 1; }

void ScreenSide::Finished() { viewer::MTVIEW(); }

void ScreenSide::Failed(const output::Report& report) {
  output::ShowReportFailure(report);
  // A screen report that failed is not shown as if it were complete; its
  // temporary file goes as the viewer would have removed it.
  held_.reset();
}

void ScreenSide::CloseTemp() {
  if (temp_ >= 0) ::close(temp_);
  temp_ = -1;
}

}  // namespace skelmar::reports
