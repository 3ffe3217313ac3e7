// The report viewer.
#pragma once

namespace skelmar::viewer {

// Shows the report file ReportDevice names when ReportTarget is "Sc", and
// deletes it on leaving.
void MTVIEW();

}  // namespace skelmar::viewer
