// skelmar report NAME: a report written without the screen, by the same run
// frame and report writer as the program's report to a file.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/sink.h"
#include "exchange/text.h"
#include "platform/host/clock.h"
#include "platform/text/ascii.h"
#include "platform/text/cp437.h"
#include "reports/batch_report.h"
#include "reports/filter_prompts.h"
#include "reports/report_plans.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "ui/globals.h"

namespace skelmar::verbs {

namespace {

using reports::On;
using reports::ReportId;
using reports::ReportPlan;

// The filters the verb takes, in the order its help lists them: each option
// is named after the reports it filters (--state for the state reports, as
// the plan rows name them).
struct FilterOption {
  On on;
  const char* value;  // the value's name in the help
  const char* what;
};
const FilterOption kFilters[] = {
    {On::State, "ST", "only the entries of state ST"},
    {On::Service, "CODE", "only the entries of service CODE"},
    {On::Frequency, "F", "only the entries on frequency F"},
};

std::string OptionOf(On on) { return "--" + std::string(reports::NameFilteredBy(on)); }

std::string HelpText() {
  std::string filters, lines;
  for (const FilterOption& f : kFilters) {
    const std::string option = OptionOf(f.on) + " " + f.value;
    filters += (filters.empty() ? "" : " | ") + option;
    lines += "  " + option + std::string(option.size() < 16 ? 16 - option.size() : 1, ' ') +
             f.what + " (the " + std::string(reports::NameFilteredBy(f.on)) + " report)\n";
  }
  return "Usage: skelmar report NAME [" + filters +
         "]\n"
         "                      [-o FILE] [--utf8]\n" +
         WrapWords("",
                   "Writes a report to standard output, or to FILE with -o: the same bytes as "
                   "the program's report to a file, once the report is complete. To a terminal "
                   "it writes what --utf8 writes. NAME is one of " +
                       reports::ReportNameList() +
                       "; a filter option picks the Selected report of that kind.",
                   0) +
         "\n" + lines +
         "  -o FILE         write to FILE (without it, or with -, to standard output)\n"
         "  --utf8          for a Linux terminal or editor: the characters as UTF-8,\n"
         "                  lines ending in a line feed alone\n";
}

const VerbDef& Verb() {
  static const std::string help = HelpText();
  static const std::string noOperand = "which report? (" + reports::ReportNameList() + ")";
  static const std::vector<std::string> filterOptions = [] {
    std::vector<std::string> v;
    for (const FilterOption& f : kFilters) v.push_back(OptionOf(f.on));
    return v;
  }();
  static const VerbDef verb = [] {
    VerbDef v = {"report", help.c_str(), {}, noOperand.c_str(), "one report at a time"};
    for (const std::string& o : filterOptions) v.options.push_back({o.c_str(), true});
    v.options.push_back({"-o", true});
    v.options.push_back({"--utf8", false});
    return v;
  }();
  return verb;
}

// The report's bytes in fd, from its start, as glyphs into out.
bool ConvertForLinux(int fd, exchange::Sink& out, std::string* why) {
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    *why = std::strerror(errno);
    return false;
  }
  std::string chunk(std::size_t{1} << 16, '\0');
  for (;;) {
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    text::AppendCp437AsUtf8(out.buffer(), std::string_view(chunk.data(), static_cast<std::size_t>(n)),
                            text::Controls::kLinuxText);
    out.Spill();
  }
}

int ReportFailed(const reports::BatchFailure& f) {
  return Fail(f.file, f.why.empty() ? "the report could not be written" : f.why);
}

}  // namespace

int Report(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(Verb(), args, &p)) return *over;
  const std::string& name = p.operands[0];
  const ReportPlan* all = reports::FindReport(name, On::None);
  if (!all) return Usage("report", "no report " + name + " (" + reports::ReportNameList() + ")");
  const ReportPlan* selected = nullptr;  // the report the filter given picks
  int filters = 0;
  for (const FilterOption& f : kFilters) {
    const std::string option = OptionOf(f.on);
    if (!p.has(option.c_str())) continue;
    ++filters;
    selected = reports::FindReport(name, f.on);
    if (!selected)
      return Usage("report", option + " goes with the " +
                                 std::string(reports::NameFilteredBy(f.on)) + " report");
  }
  if (filters > 1) return Usage("report", "one filter at a time");

  const ReportId id = selected ? selected->id : all->id;
  reports::Filter filter;
  // The filters take their values as the menu's prompts take what is typed
  // (the state in capitals, leading blanks dropped), so the bytes are the same.
  if (const std::string* st = p.value(OptionOf(On::State).c_str())) {
    std::string typed;
    std::optional<std::string> state;
    if (ToField(*st, static_cast<std::size_t>(-1), &typed)) state = StateAsTyped(typed);
    if (!state) return Usage("report", OptionOf(On::State) + " takes a state of two letters");
    filter.state = *state;
  }
  if (const std::string* code = p.value(OptionOf(On::Service).c_str())) {
    // As the service code's own field takes it: left-justified.
    std::string typed;
    const bool text = ToField(*code, static_cast<std::size_t>(-1), &typed);
    typed = std::string(text::Trim(typed));
    if (!text || typed.size() > 5)
      return Usage("report",
                   OptionOf(On::Service) + " takes a service code of up to five characters");
    filter.service = typed;
  }
  if (const std::string* f = p.value(OptionOf(On::Frequency).c_str())) {
    exchange::FreqParse r = exchange::ParseFrequency(*f, &filter.frequencyUnits);
    if (r != exchange::FreqParse::Ok || text::Trim(*f).empty())
      return Usage("report", OptionOf(On::Frequency) + ": " +
                                 (text::Trim(*f).empty() ? std::string("no frequency given")
                                                             : exchange::FrequencyProblem(r, *f)));
    if (!FrequencyFitsPrompt(filter.frequencyUnits))
      return Usage("report", OptionOf(On::Frequency) + ": \"" + *f +
                                 "\" does not fit the frequency prompt (at most 9999.9999)");
  }
  // "-o -" is standard output, as export takes "-".
  const std::string* outPath = p.value("-o");
  if (outPath && *outPath == "-") outPath = nullptr;
  const bool utf8 = p.has("--utf8");

  if (RefuseRecordFiles({outPath})) return kFailed;
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;
  TodayDate = host::CurrentClock().Today();

  // The report is written whole before any of it reaches its destination
  // (VerbOutput): straight into the output's temporary file, or, for the
  // glyphs, into a temporary file of its own first. A terminal gets the
  // glyphs as --utf8 gives them: never a raw control byte.
  VerbOutput out(outPath);
  std::string why;
  if (!out.ready(&why)) return Fail(out.name(), why);
  reports::BatchFailure failure;
  if (!utf8 && !out.sink().terminal()) {
    if (reports::RunReportToFile(id, filter, out.name(), out.sink().descriptor(), &failure) != 0)
      return ReportFailed(failure);
  } else {
    exchange::TempFile raw;
    const std::string rawName = "a temporary file in " + raw.directory();
    if (!raw.ok()) return Fail(rawName, raw.error());
    if (reports::RunReportToFile(id, filter, rawName, raw.fd(), &failure) != 0)
      return ReportFailed(failure);
    if (!ConvertForLinux(raw.fd(), out.sink(), &why)) return Fail(rawName, why);
  }
  if (!out.finish(&why)) return Fail(out.name(), why);
  return kDone;
}

}  // namespace skelmar::verbs
