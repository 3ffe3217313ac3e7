// skelmar export FILE: writes every entry, in the Name order.
#include <optional>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/sink.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"

namespace skelmar::verbs {

namespace {

// The formats come from the table of formats.
const VerbDef& Verb() {
  using exchange::FormatRow;
  using exchange::Way;
  // "native (the default: ...), chirp (...) or gqrx (...)"
  std::string formats;
  std::vector<const FormatRow*> rows;
  for (const FormatRow& f : exchange::Formats())
    if (exchange::Can(f, Way::Export)) rows.push_back(&f);
  for (std::size_t i = 0; i < rows.size(); ++i)
    formats += std::string(i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ") + rows[i]->name +
               " (" + rows[i]->what + ")";
  static const std::string help =
      WrapUsage("Usage: skelmar export FILE ",
                "[--format " + exchange::FormatNames(Way::Export, &FormatRow::name, "|") +
                    "] [--services FILE]",
                22) +
      "Writes every entry of the frequency list, in the Name order, to FILE (- for\n"
      "standard output). The output appears only once it is complete: a file is\n"
      "replaced then, a FIFO or a device (never replaced) is written then.\n"
      "\n" +
      WrapWords("  --format F       ", formats, 19) +
      "  --services FILE  also write the service codes (SERV,ABVR) to FILE\n";
  static const VerbDef verb = {
      "export",
      help.c_str(),
      {{"--format", true}, {"--services", true}},
      "no file to write",
      "one file at a time",
  };
  return verb;
}

// The keyed-file service's error, with what the system said.
std::string ServiceError() {
  const std::string detail = files::ErrorDetail();
  return files::Error() + (detail.empty() ? "" : " (" + detail + ")");
}

// "-" is standard output.
const std::string* FileOrStdout(const std::string& path) { return path == "-" ? nullptr : &path; }

}  // namespace

int Export(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(Verb(), args, &p)) return *over;
  const std::string& path = p.operands[0];
  exchange::Format format = exchange::Format::Native;
  if (const std::string* f = p.value("--format")) {
    auto named = exchange::FormatNamed(*f);
    if (!named || !exchange::Can(exchange::RowOf(*named), exchange::Way::Export))
      return Usage("export", "--format is " + exchange::FormatChoice(exchange::Way::Export,
                                                                     &exchange::FormatRow::name));
    format = *named;
  }

  if (RefuseRecordFiles({&path, p.value("--services")})) return kFailed;
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;

  std::string why;
  VerbOutput out(FileOrStdout(path));
  if (!out.ready(&why)) return Fail(out.name(), why);
  // What could not be written whole is said, entry by entry. A read that
  // fails (a damaged page) stops the export: nothing is written.
  exchange::WriteOptions options;
  options.note = [&path](const std::string& what) { Say(path + ": " + what); };
  options.highestBank = exchange::HighestStoredBank;
  options.entryCodes = exchange::StoredEntryCodes;
  if (!exchange::WriteEntries(format, exchange::ForEachStoredEntry, out.sink(), options)) {
    if (out.sink().failed()) return Fail(out.name(), out.sink().error());
    return Fail(kScandataDef.diskName, ServiceError());
  }
  if (!out.finish(&why)) return Fail(out.name(), why);

  if (const std::string* s = p.value("--services")) {
    VerbOutput services(FileOrStdout(*s));
    if (!services.ready(&why)) return Fail(services.name(), why);
    std::vector<exchange::ServiceCode> codes;
    if (!exchange::StoredServices(&codes)) return Fail(kSerlistDef.diskName, ServiceError());
    exchange::WriteServices(codes, services.sink());
    if (!services.finish(&why)) return Fail(services.name(), why);
  }
  return kDone;
}

}  // namespace skelmar::verbs
