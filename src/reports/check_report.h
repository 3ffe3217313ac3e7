// The Check list report: what the check of the list (list_check.h) finds,
// written by the report writer with its page header and footer, grouped by
// kind of finding, a line an entry (name, frequency, bank, channel, service
// code) and a blank line between findings.
#pragma once

#include <string>

#include "reports/list_check.h"
#include "reports/run_frame.h"

namespace skelmar::reports {

// Runs the report through side to the device *device names: the destination,
// the check, then the findings with a pause before every entry. Returns 0
// when the report was written (or cancelled), else the error code of the
// write or read that failed.
int RunCheckReport(RunSide& side, const std::string* device, const ScannerLimits& limits = {});

}  // namespace skelmar::reports
