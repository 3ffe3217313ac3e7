// skelmar export FILE: writes every entry, in the Name order.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/sink.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"

namespace skelmar::verbs {

namespace {

const char kHelp[] =
    "Usage: skelmar export FILE [--format native|chirp|gqrx] [--services FILE]\n"
    "Writes every entry of the frequency list, in the Name order, to FILE (- for\n"
    "standard output). FILE is replaced only once it is complete.\n"
    "\n"
    "  --format F       native (the default: every field, UTF-8), chirp (the radio\n"
    "                   programmer's CSV) or gqrx (the receiver's bookmarks)\n"
    "  --services FILE  also write the service codes (SERV,ABVR) to FILE\n";

// Writes into a file that appears when complete, or to standard output.
struct Output {
  explicit Output(const std::string& path) {
    if (path == "-")
      sink = std::make_unique<exchange::DescriptorSink>(STDOUT_FILENO);
    else {
      auto f = std::make_unique<exchange::FileSink>(path);
      file = f.get();
      sink = std::move(f);
    }
  }
  bool ready(std::string* why) const {
    if (file && !file->ok()) {
      *why = file->error();
      return false;
    }
    return true;
  }
  bool finish(std::string* why) {
    if (file) {
      if (file->Commit()) return true;
      *why = file->error();
      return false;
    }
    if (sink->Flush()) return true;
    *why = static_cast<exchange::DescriptorSink*>(sink.get())->error();
    return false;
  }
  exchange::FileSink* file = nullptr;
  std::unique_ptr<exchange::Sink> sink;
};

}  // namespace

int Export(const Args& args) {
  ParsedArgs p = ParseArgs(args, {{"--format", true}, {"--services", true}});
  if (p.help) {
    std::fputs(kHelp, stdout);
    return kDone;
  }
  if (!p.error.empty()) return Usage("export", p.error);
  if (p.operands.size() != 1)
    return Usage("export", p.operands.empty() ? "no file to write" : "one file at a time");
  const std::string& path = p.operands[0];
  exchange::Format format = exchange::Format::Native;
  if (const std::string* f = p.value("--format")) {
    auto named = exchange::FormatNamed(*f);
    if (!named || *named == exchange::Format::RadioReference)
      return Usage("export", "--format is native, chirp or gqrx");
    format = *named;
  }

  for (const std::string* out : {&path, p.value("--services")}) {
    if (out && IsRecordFile(*out)) {
      Say(*out + ": is a record file of the list; nothing was written");
      return kFailed;
    }
  }

  VerbFiles files;
  std::string message;
  switch (files.Open(false, &message)) {
    case VerbFiles::Result::Open:
      break;
    case VerbFiles::Result::Held:
      Say(message);
      return kUsage;
    default:
      Say(message);
      return kFailed;
  }

  std::string why;
  Output out(path);
  if (!out.ready(&why)) {
    Say(path + ": " + why);
    return kFailed;
  }
  if (!exchange::WriteEntries(format, exchange::ForEachStoredEntry, *out.sink)) {
    if (out.sink->failed()) {
      out.finish(&why);
      Say(path + ": " + why);
    } else {
      Say(std::string(kScandataDef.diskName) + ": " + files::Error() + " (" + files::ErrorDetail() +
          ")");
    }
    return kFailed;
  }
  if (!out.finish(&why)) {
    Say(path + ": " + why);
    return kFailed;
  }

  if (const std::string* s = p.value("--services")) {
    std::vector<exchange::ServiceCode> codes;
    if (!exchange::StoredServices(&codes)) {
      Say(std::string(kSerlistDef.diskName) + ": " + files::Error());
      return kFailed;
    }
    Output services(*s);
    if (!services.ready(&why)) {
      Say(*s + ": " + why);
      return kFailed;
    }
    exchange::WriteServices(codes, *services.sink);
    if (!services.finish(&why)) {
      Say(*s + ": " + why);
      return kFailed;
    }
  }
  return kDone;
}

}  // namespace skelmar::verbs
