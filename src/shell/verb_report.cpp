// skelmar report NAME: a report written without the screen.
#include <cstdio>

#include "shell/verbs.h"

namespace skelmar::verbs {

namespace {

const char kHelp[] =
    "Usage: skelmar report NAME [--state ST | --service CODE | --frequency F]\n"
    "                      [-o FILE] [--utf8]\n"
    "Writes a report to standard output, or to FILE with -o: the same bytes as the\n"
    "program's report to a file. NAME is one of name, frequency, state, service,\n"
    "codes, bank, pocket; a filter option picks the Selected report of that kind.\n"
    "\n"
    "  --state ST      only the entries of state ST (the state report)\n"
    "  --service CODE  only the entries of service CODE (the service report)\n"
    "  --frequency F   only the entries on frequency F (the frequency report)\n"
    "  -o FILE         write to FILE instead of standard output\n"
    "  --utf8          convert the report's code page 437 to UTF-8\n";

}  // namespace

int Report(const Args& args) {
  ParsedArgs p = ParseArgs(args, {{"--state", true},
                                  {"--service", true},
                                  {"--frequency", true},
                                  {"-o", true},
                                  {"--utf8", false}});
  if (p.help) {
    std::fputs(kHelp, stdout);
    return kDone;
  }
  if (!p.error.empty()) return Usage("report", p.error);
  Say("report: reports from the command line are not available in this build");
  return kFailed;
}

}  // namespace skelmar::verbs
