// Reports without a terminal: the same bytes as the interactive report,
// through the same run frame and report writer, to a file, with no window
// and no pause. For the batch command.
//
// The record files must be open and TodayDate set (the page headers print
// it). The reports that need the settings record (the bank reports' labels
// and printer control codes: their plan rows say so) read it themselves.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_layouts.h"

namespace skelmar::reports {

// The value a "Selected" report lists; the other reports ignore it.
struct Filter {
  std::string state;                // SelectedState
  std::string service;              // SelectedService: the service code
  std::int64_t frequencyUnits = 0;  // SelectedFrequency: MHz x 10 000
};

// Why a batch report failed: the file that could not be written or read (the
// output, or a record file), and what the system said.
struct BatchFailure {
  std::string file;
  std::string why;
};

// Writes the report to path (created anew, emptied when it exists), or, when
// fd is not -1, to the file open on fd (path then only names it). Returns 0,
// or the error code of the failure: the output could not be created or
// written, or a read of a record file failed other than at its end (a
// damaged page); *failure, when given, then says which file and why.
int RunReportToFile(ReportId id, const Filter& filter, const std::string& path, int fd = -1,
                    BatchFailure* failure = nullptr);

}  // namespace skelmar::reports
