#include "platform/term/signals.h"
#include "shell/cli.h"
#include "shell/skelmar.h"

int main(int argc, char** argv) {
  // The verbs, --help and --version need no terminal and keep the usual
  // signals (Ctrl-C ends an import, which then stores nothing).
  int rest = 1;
  if (auto status = skelmar::RunCommandLine(argc, argv, &rest)) return *status;
  // Before the terminal is set up: a Ctrl-C or another ending signal that
  // comes now waits until the program can end in order.
  skelmar::term::BlockEndingSignals();
  // The interactive program takes the arguments after the ones handled here.
  argv[rest - 1] = argv[0];
  return skelmar::RunProgram(argc - rest + 1, argv + rest - 1);
}
