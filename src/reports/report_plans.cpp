#include "reports/report_plans.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "store/records.h"

namespace skelmar::reports {

namespace {

// clang-format off
constexpr ReportPlan kPlans[] = {
  // report                     name         file       key                          filter         break            service looked up      bank   labels settings
  {ReportId::Name,              "name",      &SCANDATA, &ScandataRecord::BY_NAME,    On::None,      On::None,        LookUp::InRead,        false, false, false},
  {ReportId::Frequency,         "frequency", &SCANDATA, &ScandataRecord::BY_FREQ,    On::None,      On::Frequency,   LookUp::InRead,        false, false, false},
  {ReportId::SelectedFrequency, "frequency", &SCANDATA, &ScandataRecord::BY_FREQ,    On::Frequency, On::Frequency,   LookUp::InRead,        false, false, false},
  {ReportId::State,             "state",     &SCANDATA, &ScandataRecord::BY_STATE,   On::None,      On::State,       LookUp::InRead,        false, false, false},
  {ReportId::SelectedState,     "state",     &SCANDATA, &ScandataRecord::BY_STATE,   On::State,     On::State,       LookUp::InRead,        false, false, false},
  {ReportId::Service,           "service",   &SCANDATA, &ScandataRecord::BY_SERVICE, On::None,      On::Service,     LookUp::InGroupHeader, false, false, false},
  {ReportId::SelectedService,   "service",   &SCANDATA, &ScandataRecord::BY_SERVICE, On::Service,   On::Service,     LookUp::InGroupHeader, false, false, false},
  {ReportId::ServiceCodes,      "codes",     &SERLIST,  &SerlistRecord::SLIST,       On::None,      On::Description, LookUp::None,          false, false, false},
  {ReportId::BankStandard,      "bank",      &SCANDATA, &ScandataRecord::BY_BANK,    On::None,      On::None,        LookUp::None,          true,  true,  true},
  {ReportId::BankPocket,        "pocket",    &SCANDATA, &ScandataRecord::BY_BANK,    On::None,      On::None,        LookUp::None,          true,  false, true},
};
// clang-format on

// Row n is the report whose ReportId is n, so a report is found by its id.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < std::size(kPlans); ++i)
    if (static_cast<std::size_t>(kPlans[i].id) != i) return false;
  return true;
}
static_assert(InIdOrder(), "the rows of kPlans follow ReportId");

}  // namespace

std::span<const ReportPlan> ReportPlans() { return kPlans; }

const ReportPlan& PlanOf(ReportId id) { return kPlans[static_cast<std::size_t>(id)]; }

const ReportPlan* FindReport(std::string_view name, On filter) {
  for (const ReportPlan& p : kPlans)
    if (name == p.name && p.filter == filter) return &p;
  return nullptr;
}

std::vector<std::string_view> ReportNames() {
  std::vector<std::string_view> names;
  for (const ReportPlan& p : kPlans)
    if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
  return names;
}

std::string ReportNameList() {
  std::string list;
  for (std::string_view name : ReportNames()) {
    if (!list.empty()) list += ", ";
    list += name;
  }
  return list;
}

std::string_view NameFilteredBy(On filter) {
  for (const ReportPlan& p : kPlans)
    if (p.filter == filter) return p.name;
  return {};
}

}  // namespace skelmar::reports
