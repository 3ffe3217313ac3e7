// A report run on the screen (run_frame.h's RunSide): the destination dialog,
// the progress window with its pause, the viewer at the end for a report sent
// to the screen; a failure in the STOP box. A screen report is written
// through the temporary file MTVASK made, held open from the dialog on and
// deleted when the run ends, however it ends, unless the viewer has deleted
// it already.
#pragma once

#include <optional>
#include <string>

#include "output/destination.h"
#include "output/report_pause.h"
#include "reports/run_frame.h"

namespace skelmar::reports {

class ScreenSide : public RunSide {
 public:
  ~ScreenSide() override { CloseTemp(); }
  bool Ask() override;
  bool Probe(int bodyLength, const std::string* device) override;
  int Descriptor() const override { return temp_; }
  void Begin() override { progress_.emplace(); }
  void End() override;
  bool Stop() override;
  void Finished() override;
  void Failed(const output::Report& report) override;
  // The damage handler has told the user; a screen report cut short is not
  // shown.
  void ReadFailed(const files::KeyedFile&, int, const std::string&) override { held_.reset(); }

 private:
  void CloseTemp();
  std::optional<output::ProgressWindow> progress_;
  int temp_ = -1;  // the screen report's temporary file
  std::optional<output::TempReportFile> held_;
};

}  // namespace skelmar::reports
