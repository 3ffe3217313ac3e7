// Reports without a terminal: the same bytes as the interactive report,
// through the same run frame and report writer, to a file, with no window
// and no pause. For the batch command.
//
// The record files must be open and TodayDate set (the page headers print
// it). The bank reports read the settings record (labels, printer control
// codes) themselves.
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

// Writes the report to path (created anew, emptied when it exists). Returns
// 0, or the error code of the failure (the file could not be created or
// written); *error, when given, then holds what the system said.
int RunReportToFile(ReportId id, const Filter& filter, const std::string& path,
                    std::string* error = nullptr);

}  // namespace skelmar::reports
