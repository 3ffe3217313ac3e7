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

const VerbDef kVerb = {
    "export",
    "Usage: skelmar export FILE [--format native|chirp|gqrx] [--services FILE]\n"
    "Writes every entry of the frequency list, in the Name order, to FILE (- for\n"
    "standard output). FILE is replaced only once it is complete.\n"
    "\n"
    "  --format F       native (the default: every field, UTF-8), chirp (the radio\n"
    "                   programmer's CSV) or gqrx (the receiver's bookmarks)\n"
    "  --services FILE  also write the service codes (SERV,ABVR) to FILE\n",
    {{"--format", true}, {"--services", true}},
    "no file to write",
    "one file at a time",
};

// "-" is standard output.
const std::string* FileOrStdout(const std::string& path) { return path == "-" ? nullptr : &path; }

}  // namespace

int Export(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(kVerb, args, &p)) return *over;
  const std::string& path = p.operands[0];
  exchange::Format format = exchange::Format::Native;
  if (const std::string* f = p.value("--format")) {
    auto named = exchange::FormatNamed(*f);
    if (!named || *named == exchange::Format::RadioReference)
      return Usage("export", "--format is native, chirp or gqrx");
    format = *named;
  }

  if (RefuseRecordFiles({&path, p.value("--services")})) return kFailed;
  VerbFiles files;
  if (std::optional<int> over = OpenRecordFiles(files, NoList::Fails)) return *over;

  std::string why;
  VerbOutput out(FileOrStdout(path));
  if (!out.ready(&why)) return Fail(path, why);
  // What could not be written whole is said, entry by entry.
  exchange::WriteOptions options;
  options.note = [&path](const std::string& what) { Say(path + ": " + what); };
  options.highestBank = exchange::HighestStoredBank;
  options.entryCodes = exchange::StoredEntryCodes;
  if (!exchange::WriteEntries(format, exchange::ForEachStoredEntry, out.sink(), options)) {
    if (out.sink().failed()) {
      out.finish(&why);
      return Fail(path, why);
    }
    return Fail(kScandataDef.diskName, files::Error() + " (" + files::ErrorDetail() + ")");
  }
  if (!out.finish(&why)) return Fail(path, why);

  if (const std::string* s = p.value("--services")) {
    std::vector<exchange::ServiceCode> codes;
    if (!exchange::StoredServices(&codes)) return Fail(kSerlistDef.diskName, files::Error());
    VerbOutput services(FileOrStdout(*s));
    if (!services.ready(&why)) return Fail(*s, why);
    exchange::WriteServices(codes, services.sink());
    if (!services.finish(&why)) return Fail(*s, why);
  }
  return kDone;
}

}  // namespace skelmar::verbs
