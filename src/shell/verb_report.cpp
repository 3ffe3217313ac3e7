// skelmar report NAME: a report written without the screen, by the same run
// frame and report writer as the program's report to a file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "exchange/text.h"
#include "platform/host/clock.h"
#include "platform/term/cp437.h"
#include "reports/batch_report.h"
#include "reports/filter_prompts.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "ui/globals.h"

namespace skelmar::verbs {

namespace {

const VerbDef kVerb = {
    "report",
    "Usage: skelmar report NAME [--state ST | --service CODE | --frequency F]\n"
    "                      [-o FILE] [--utf8]\n"
    "Writes a report to standard output, or to FILE with -o: the same bytes as the\n"
    "program's report to a file. NAME is one of name, frequency, state, service,\n"
    "codes, bank, pocket; a filter option picks the Selected report of that kind.\n"
    "\n"
    "  --state ST      only the entries of state ST (the state report)\n"
    "  --service CODE  only the entries of service CODE (the service report)\n"
    "  --frequency F   only the entries on frequency F (the frequency report)\n"
    "  -o FILE         write to FILE (without it, or with -, to standard output)\n"
    "  --utf8          for a Linux terminal or editor: the characters as UTF-8,\n"
    "                  lines ending in a line feed alone\n",
    {{"--state", true},
     {"--service", true},
     {"--frequency", true},
     {"-o", true},
     {"--utf8", false}},
    "which report? (name, frequency, state, service, codes, bank, pocket)",
    "one report at a time",
};

using reports::ReportId;

struct Kind {
  const char* name;
  ReportId all;
  const char* filter;  // the option that picks the Selected report, or nullptr
  ReportId selected;
};
const Kind kKinds[] = {
    {"name", ReportId::Name, nullptr, ReportId::Name},
    {"frequency", ReportId::Frequency, "--frequency", ReportId::SelectedFrequency},
    {"state", ReportId::State, "--state", ReportId::SelectedState},
    {"service", ReportId::Service, "--service", ReportId::SelectedService},
    {"codes", ReportId::ServiceCodes, nullptr, ReportId::ServiceCodes},
    {"bank", ReportId::BankStandard, nullptr, ReportId::BankStandard},
    {"pocket", ReportId::BankPocket, nullptr, ReportId::BankPocket},
};

// A temporary file, removed when it goes.
class TempFile {
 public:
  TempFile() {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    path_ = (ec ? std::string("/tmp") : dir) + "/skelmar-report-XXXXXX";
    int fd = ::mkstemp(path_.data());
    if (fd < 0)
      path_.clear();
    else
      ::close(fd);
  }
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Code page 437 as UTF-8 glyphs; line feeds, form feeds and tabs stay, carriage
// returns go (a Linux line ends with a line feed alone), and every other
// control byte (a printer's escape codes) shows as its glyph.
std::string ForLinux(std::string_view report) {
  std::string out;
  out.reserve(report.size() + report.size() / 8);
  for (char c : report) {
    if (c == '\r') continue;
    if (c == '\n' || c == '\f' || c == '\t')
      out.push_back(c);
    else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
      out.push_back(c);
    else
      term::AppendUtf8(out, term::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

}  // namespace

int Report(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (p.operands[0] == k.name) kind = &k;
  if (!kind)
    return Usage("report", "no report " + p.operands[0] +
                               " (name, frequency, state, service, codes, bank, pocket)");
  int filters = 0;
  for (const char* f : {"--state", "--service", "--frequency"}) {
    if (!p.has(f)) continue;
    ++filters;
    if (!kind->filter || std::string(kind->filter) != f)
      return Usage("report", std::string(f) + " goes with the " + (f + 2) + " report");
  }
  if (filters > 1) return Usage("report", "one filter at a time");

  ReportId id = kind->all;
  reports::Filter filter;
  // The filters take their values as the menu's prompts take what is typed
  // (the state in capitals, leading blanks dropped), so the bytes are the same.
  if (const std::string* st = p.value("--state")) {
    std::string typed;
    std::optional<std::string> state;
    if (ToField(*st, static_cast<std::size_t>(-1), &typed)) state = StateAsTyped(typed);
    if (!state) return Usage("report", "--state takes a state of two letters");
    filter.state = *state;
    id = kind->selected;
  }
  if (const std::string* code = p.value("--service")) {
    // As the service code's own field takes it: left-justified.
    std::string typed;
    const bool text = ToField(*code, static_cast<std::size_t>(-1), &typed);
    typed.erase(0, typed.find_first_not_of(' '));
    typed.erase(typed.find_last_not_of(' ') + 1);
    if (!text || typed.size() > 5)
      return Usage("report", "--service takes a service code of up to five characters");
    filter.service = typed;
    id = kind->selected;
  }
  if (const std::string* f = p.value("--frequency")) {
    exchange::FreqParse r = exchange::ParseFrequency(*f, &filter.frequencyUnits);
    if (r != exchange::FreqParse::Ok || exchange::Trim(*f).empty())
      return Usage("report", "--frequency: " + (exchange::Trim(*f).empty()
                                                    ? std::string("no frequency given")
                                                    : exchange::FrequencyProblem(r, *f)));
    if (!FrequencyFitsPrompt(filter.frequencyUnits))
      return Usage("report", "--frequency: \"" + *f +
                                 "\" does not fit the frequency prompt (at most 9999.9999)");
    id = kind->selected;
  }
  // "-o -" is standard output, as export takes "-".
  const std::string* outPath = p.value("-o");
  if (outPath && *outPath == "-") outPath = nullptr;
  const bool utf8 = p.has("--utf8");

  if (RefuseRecordFiles({outPath})) return kFailed;
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;
  TodayDate = host::CurrentClock().Today();

  // Straight into the file the user named; through a temporary file for
  // standard output or the conversion.
  std::string why;
  if (outPath && !utf8) {
    if (reports::RunReportToFile(id, filter, *outPath, &why) != 0)
      return Fail(*outPath, why.empty() ? "the report could not be written" : why);
    return kDone;
  }
  TempFile temp;
  if (temp.path().empty()) {
    Say("no temporary file for the report");
    return kFailed;
  }
  if (reports::RunReportToFile(id, filter, temp.path(), &why) != 0)
    return Fail(temp.path(), why.empty() ? "the report could not be written" : why);
  std::string bytes;
  if (!ReadWholeFile(temp.path(), &bytes, &why)) return Fail(temp.path(), why);
  if (utf8) bytes = ForLinux(bytes);
  VerbOutput out(outPath);
  out.sink().buffer() = std::move(bytes);
  if (!out.finish(&why)) return Fail(outPath ? *outPath : "standard output", why);
  return kDone;
}

}  // namespace skelmar::verbs
