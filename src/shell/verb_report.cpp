// skelmar report NAME: a report written without the screen, by the same run
// frame and report writer as the program's report to a file.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "exchange/sink.h"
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
    "program's report to a file, once the report is complete. To a terminal it\n"
    "writes what --utf8 writes. NAME is one of name, frequency, state, service,\n"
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

// Code page 437 as UTF-8 glyphs; line feeds, form feeds and tabs stay, carriage
// returns go (a Linux line ends with a line feed alone), and every other
// control byte (a printer's escape codes) shows as its glyph.
void AppendForLinux(std::string_view report, std::string& out) {
  for (char c : report) {
    if (c == '\r') continue;
    if (c == '\n' || c == '\f' || c == '\t')
      out.push_back(c);
    else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
      out.push_back(c);
    else
      term::AppendUtf8(out, term::Cp437ToUnicode(static_cast<std::uint8_t>(c)));
  }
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
    AppendForLinux(std::string_view(chunk.data(), static_cast<std::size_t>(n)), out.buffer());
    out.Spill();
  }
}

int ReportFailed(const reports::BatchFailure& f) {
  return Fail(f.file, f.why.empty() ? "the report could not be written" : f.why);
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
