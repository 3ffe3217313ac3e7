// The run frame every report shares: the destination, the probe, the read
// in key order from the first matching entry, the structures printed through
// the report writer with the pauses between records, and the finish.
//
// What differs between the reports is declared in one table, a row each
// (report_plans.h): the file and key read, the filter, the group break, where
// the service description is looked up, and whether only entries with a bank
// count.
//
// Filter values and group breaks compare as the keys compare: letters a-z as
// A-Z, trailing blanks ignored, so "pol" and "POL" are one service.
//
// The frame is free of the screen: what a run does around the report (ask for
// the destination, show progress, pause, show or report the result) is the
// RunSide's. The interactive reports (report_procs.h) and the batch command
// (batch_report.h) give their own.
#pragma once

#include <string>
#include <string_view>

#include "output/report_writer.h"
#include "platform/files/keyed_file.h"
#include "reports/report_layouts.h"

namespace skelmar::reports {

class RunSide {
 public:
  virtual ~RunSide() = default;
  // The destination is chosen (false: cancelled, nothing is written).
  virtual bool Ask() = 0;
  // The probe before the report: the destination opened by a report without
  // header and footer, one CR printed, closed again. False when it could not
  // be written.
  virtual bool Probe(int bodyLength, const std::string* device);
  // The report starts and ends (the progress window).
  virtual void Begin() {}
  virtual void End() {}
  // Before every record read: true stops the report (what was printed still
  // gets its page footer).
  virtual bool Stop() { return false; }
  // The report is complete (or was stopped): show it.
  virtual void Finished() {}
  // The output failed: the report stopped where it failed.
  virtual void Failed(const output::Report& report) = 0;
  // A read of file failed other than at the end of the key (a damaged page
  // the damage handler did not mend): the report stopped there, without its
  // closing lines. code and detail are the keyed-file service's error.
  virtual void ReadFailed(const files::KeyedFile& file, int code, const std::string& detail) {
    (void)file, (void)code, (void)detail;
  }
  // A descriptor the report is written to in place of its device opened by
  // name (output::Report::WriteTo), or -1.
  virtual int Descriptor() const { return -1; }
};

// Runs the report to the device *device names. The filter of a "Selected"
// report is the value its prompt left in the frequency record buffer
// (SCA.FREQ, SCA.STATE, SCA.SERVABVR). Returns 0 when the report was written
// (or cancelled), else the error code of the write or read that failed.
int RunFrame(ReportId id, RunSide& side, const std::string* device);

// Strings compared as the keys compare them: a-z as A-Z, trailing blanks
// ignored.
bool SameKeyText(std::string_view a, std::string_view b);

}  // namespace skelmar::reports
