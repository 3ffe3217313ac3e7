// skelmar check: what the check of the list finds, as a table or native CSV.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/formats.h"
#include "exchange/sink.h"
#include "exchange/text.h"
#include "platform/text/cp437.h"
#include "reports/list_check.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/records.h"

namespace skelmar::verbs {

namespace {

const char kHelp[] =
    "Usage: skelmar check [--format table|native] [--scanner bc125]\n"
    "Checks the frequency list and prints what it finds, grouped by kind: entries\n"
    "in the same bank and channel, duplicates (the same frequency under names\n"
    "equal ignoring case), one frequency under different names, service codes\n"
    "the service list lacks and, with --scanner, banks and channels the scanner\n"
    "does not have. Exit status 1 when a clash or a duplicate was found, 0 when\n"
    "there is none.\n"
    "\n"
    "  --format F     table (the default on a terminal: a line an entry) or native\n"
    "                 (the default otherwise: native CSV with the kind of finding\n"
    "                 in a first column FINDING)\n"
    "  --scanner S    also check against the banks and channels of scanner S:\n"
    "                 bc125 (banks 1-10, channels 1-50)\n";

const std::vector<OptionDef> kOptions = {{"--format", true}, {"--scanner", true}};

// Code page 437 bytes as UTF-8 for a person: trailing blanks dropped, and a
// control byte (typed with Ctrl-V) as its PC glyph, never raw.
std::string Glyphs(std::string_view bytes, bool keepBlanks = false) {
  if (!keepBlanks)
    while (!bytes.empty() && bytes.back() == ' ') bytes.remove_suffix(1);
  return text::Cp437ToUtf8(bytes);
}

// One line of the table: name, frequency, bank, channel, service code.
void TableLine(std::string& out) {
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "  %9s  %4u  %7u  ",
                exchange::FormatFrequency(SCA.FREQ.units()).c_str(),
                static_cast<unsigned>(SCA.BANK), static_cast<unsigned>(SCA.CHANNEL));
  out += "  " + Glyphs(SCA.NAME.view(), true) + numbers + Glyphs(SCA.SERVABVR.view()) + "\n";
}

const char kTableHeading[] =
    "  Name                             Frequency  Bank  Channel  Service\n";

// One row of the native CSV, after the kind of finding. On a terminal the
// texts show control bytes as glyphs.
void NativeRow(const char* word, bool terminal, std::string& out) {
  auto text = [terminal](std::string_view bytes) {
    return terminal ? Glyphs(bytes) : exchange::Cp437ToUtf8Trimmed(bytes);
  };
  const ScandataRecord& r = SCA;
  exchange::AppendCsvRecord(
      out, {word, text(r.NAME.view()), text(r.SERVABVR.view()),
            exchange::FormatFrequency(r.FREQ.units()), text(r.CITY.view()), text(r.COUNTY.view()),
            text(r.STATE.view()), text(r.MONITOR.view()), text(r.DATE.view()),
            std::to_string(r.BANK), std::to_string(r.CHANNEL), text(r.USER1.view()),
            text(r.USER2.view()), text(ScandataRecord::REMARKS.view())});
}

std::string ServiceError() {
  const std::string detail = files::ErrorDetail();
  return files::Error() + (detail.empty() ? "" : " (" + detail + ")");
}

}  // namespace

int Check(const Args& args) {
  ParsedArgs p = ParseArgs(args, kOptions);
  if (p.help) {
    std::fputs(kHelp, stdout);
    return kDone;
  }
  if (!p.error.empty()) return Usage("check", p.error);
  if (!p.operands.empty()) return Usage("check", "takes no operand: " + p.operands[0]);
  std::optional<bool> table;
  if (const std::string* f = p.value("--format")) {
    if (*f != "table" && *f != "native") return Usage("check", "--format is table or native");
    table = *f == "table";
  }
  reports::ScannerLimits limits;
  if (const std::string* s = p.value("--scanner"))
    if (!reports::LimitsOfScanner(*s, &limits))
      return Usage("check", "--scanner knows bc125, not " + exchange::Quoted(*s));

  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;
  reports::CheckResult result;
  if (!reports::CheckList(limits, &result))
    return Fail(result.failedFile->def().diskName,
                files::ErrorText(result.failedCode) +
                    (result.failedDetail.empty() ? "" : " (" + result.failedDetail + ")"));

  VerbOutput out(nullptr);
  std::string why;
  if (!out.ready(&why)) return Fail(out.name(), why);
  const bool terminal = out.sink().terminal();
  const bool asTable = table.value_or(terminal);
  std::string& buf = out.sink().buffer();
  if (!asTable) buf += "FINDING," + std::string(exchange::kNativeHeader) + "\r\n";
  const reports::Finding* previous = nullptr;
  for (const reports::Finding& f : result.findings) {
    if (asTable) {
      if (!previous || previous->kind != f.kind)
        buf += std::string(previous ? "\n" : "") + reports::FindingTitle(f.kind) + "\n" +
               kTableHeading;
      else
        buf += "\n";
    }
    previous = &f;
    for (std::uint32_t recno : f.records) {
      SCANDATA.Get(recno);
      if (files::ErrorCode() != 0) return Fail(SCANDATA.def().diskName, ServiceError());
      if (asTable)
        TableLine(buf);
      else
        NativeRow(reports::FindingWord(f.kind), terminal, buf);
      out.sink().Spill();
    }
  }
  if (asTable && result.findings.empty())
    buf += "Nothing found: the list is clean.\n";
  if (!out.finish(&why)) return Fail(out.name(), why);
  return result.Troubled() ? kFailed : kDone;
}

}  // namespace skelmar::verbs
