// The Compare with scanner report: the channels of banks 1 to 10 where the
// list and the scanner differ, two lines each (what the list would program
// there, what the scanner holds: name, frequency, mode, tone, delay, lockout
// and priority), then the entries the scanner cannot hold, and a count of the
// channels that differ and of those that agree. Written by the report writer
// with its page header and footer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "reports/run_frame.h"
#include "scanner/scanner.h"
#include "scanner/list_channels.h"

namespace skelmar {

// Runs the report through side to the device *device names: the destination
// first, then readScanner (false: it told the user why, and nothing is
// written), then the report with a pause before every channel. `scanner`
// names the scanner in the header ("BC125AT on /dev/ttyACM0"). Returns 0
// when the report was written, cancelled or not made, else the error code of
// the write that failed.
int RunCompareReport(reports::RunSide& side, const std::string* device,
                     const scanner::ListChannels& list,
                     const std::string& scanner,
                     const std::function<bool(std::vector<scanner::Channel>*)>& readScanner);

}  // namespace skelmar
