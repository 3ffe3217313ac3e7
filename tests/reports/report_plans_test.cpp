// The plan table as the command line and its documents read it: every name
// the verb takes is a listing (its Selected reports share the name), and the
// manual page and the README list the names the table holds, so neither can
// go stale when a report is added.
#include "reports/report_plans.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include "source_text.h"

namespace skelmar::testing {
namespace {

using reports::On;

// Each name with the given mark around it, joined by sep.
std::string Joined(const std::string& mark, const std::string& sep) {
  std::string list;
  for (std::string_view name : reports::ReportNames())
    list += (list.empty() ? "" : sep) + mark + std::string(name) + mark;
  return list;
}

TEST(ReportPlans, EveryNameIsAListingAndEveryFilterPicksAReportOfItsName) {
  for (const reports::ReportPlan& plan : reports::ReportPlans()) {
    EXPECT_EQ(&reports::PlanOf(plan.id), &plan) << plan.name;
    ASSERT_NE(reports::FindReport(plan.name, On::None), nullptr) << plan.name;
    if (plan.filter != On::None) {
      EXPECT_EQ(reports::NameFilteredBy(plan.filter), plan.name);
      EXPECT_EQ(reports::FindReport(plan.name, plan.filter), &plan);
    }
  }
}

TEST(ReportPlans, TheManualPageAndTheReadmeListTheNamesOfTheTable) {
  const std::string man = "is one of .BR " + Joined("", " \", \" ") + " .";
  EXPECT_NE(Flattened("man/skelmar.1").find(man), std::string::npos)
      << "man/skelmar.1 should read: " << man;
  const std::string readme = "`NAME` one of " + Joined("`", ", ") + ":";
  EXPECT_NE(Flattened("README.md").find(readme), std::string::npos)
      << "README.md should read: " << readme;
}

}  // namespace
}  // namespace skelmar::testing
