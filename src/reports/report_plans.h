// The ten reports as one table, a row each: the report's name on the command
// line, the file and key it reads, its filter, its group break, where the
// service description is looked up, and what else it reads. The run frame
// (run_frame.h) runs a report by its row; the batch command (batch_report.h)
// and the report verb take from the rows which settings a report needs, the
// names they accept and which filter goes with which name.
//
// A "Selected" report shares the name of its listing: "state" is the State
// report, and with the state filter the Selected State report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/keyed_file.h"
#include "reports/report_layouts.h"

namespace skelmar::reports {

// The field a report filters on or breaks its groups on: of the frequency
// record, or the service description.
enum class On : std::uint8_t { None, Frequency, State, Service, Description };
enum class LookUp : std::uint8_t { None, InRead, InGroupHeader };

struct ReportPlan {
  ReportId id;
  const char* name;  // on the command line: skelmar report NAME
  files::KeyedFile* file;
  const files::Key* key;
  On filter;
  On groupBreak;
  LookUp service;  // where the service description is looked up
  bool bankOnly;   // entries without a bank are skipped
  bool labels;     // the user field labels are assigned after each read
  bool settings;   // reads the settings record (labels, printer control codes)
};

// Every row, in the order of ReportId.
std::span<const ReportPlan> ReportPlans();
const ReportPlan& PlanOf(ReportId id);

// The report of that name with that filter (On::None: the one without a
// filter), or nullptr.
const ReportPlan* FindReport(std::string_view name, On filter);
// The names of the command line, each once, in the table's order.
std::vector<std::string_view> ReportNames();
// The same as a list for people: "name, frequency, state, ...".
std::string ReportNameList();
// The name of the reports that filter on `filter` ("state"), or empty.
std::string_view NameFilteredBy(On filter);

}  // namespace skelmar::reports
