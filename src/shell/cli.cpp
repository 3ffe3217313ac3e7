#include "shell/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "exchange/formats.h"
#include "platform/term/signals.h"
#include "reports/report_plans.h"
#include "shell/verbs.h"
#include "ui/stop.h"

namespace skelmar {

namespace {

std::string UsageText() {
  return "Usage: skelmar [-C DIR] [VERB [ARGS]]\n"
         "Without a verb, starts Skelmar on the frequency list in the current directory.\n"
         "\n"
         "Verbs:\n" +
         verbs::WrapWords("  import FILE   ",
                          "add the entries of a " +
                              exchange::FormatChoice(exchange::Way::Import,
                                                     &exchange::FormatRow::title) +
                              " file",
                          16) +
         verbs::WrapWords("  export FILE   ",
                          "write every entry as " +
                              exchange::FormatChoice(exchange::Way::Export,
                                                     &exchange::FormatRow::kind),
                          16) +
         verbs::WrapWords(
             "  report NAME   ",
             "write a report (" + reports::ReportNameList() + ") to standard output or a file",
             16) +
         "  check         find clashes of bank and channel, duplicates and unknown\n"
         "                service codes in the list\n"
         "  find TEXT     print the entries that hold TEXT (exit 1 when none does)\n"
         "  scanner read  read the channels of a BC125AT-family scanner over USB\n"
         "  scanner write --dry-run  say what programming the list into it would change\n"
         "Run skelmar VERB --help for the options of each.\n"
         "\n"
         "Options:\n"
         "  -C DIR     work in DIR, as if started there\n"
         "  --version  show the version\n"
         "  -h, --help show this text\n"
         "\n"
         "Exit status: 0 done, 1 the work failed, 2 bad usage or the files are in use\n"
         "by another run of the program.\n";
}

struct Verb {
  const char* name;
  int (*run)(const verbs::Args&);
};
const Verb kVerbs[] = {
    {"import", verbs::Import},
    {"export", verbs::Export},
    {"report", verbs::Report},
    {"check", verbs::Check},
    {"find", verbs::Find},
    {"scanner", verbs::Scanner},
};

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv, int* rest) {
  int i = 1;
  while (i < argc) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(UsageText().c_str(), stdout);
      return verbs::kDone;
    }
    if (a == "--version") {
      std::puts(VersionText().c_str());
      return verbs::kDone;
    }
    if (a == "-C" || (a.size() > 2 && a.compare(0, 2, "-C") == 0)) {
      std::string dir = a.size() > 2 ? a.substr(2) : "";
      if (a.size() == 2) {
        if (i + 1 >= argc) {
          verbs::Say("-C needs a directory (try skelmar --help)");
          return verbs::kUsage;
        }
        dir = argv[++i];
      }
      if (::chdir(dir.c_str()) != 0) {
        verbs::Say(dir + ": " + std::strerror(errno));
        return verbs::kUsage;
      }
      ++i;
      continue;
    }
    break;
  }
  if (i < argc) {
    for (const Verb& v : kVerbs) {
      if (std::strcmp(argv[i], v.name) == 0) {
        term::UnblockEndingSignals();
        return v.run(verbs::Args(argv + i + 1, argv + argc));
      }
    }
    if (argv[i][0] != '-') {
      verbs::Say(std::string("unknown verb ") + argv[i] + " (try skelmar --help)");
      return verbs::kUsage;
    }
  }
  *rest = i;
  return std::nullopt;
}

}  // namespace skelmar
