#include "platform/term/signals.h"
#include "shell/cli.h"
#include "shell/skelmar.h"

int main(int argc, char** argv) {
  // First of all: a Ctrl-C or another ending signal that comes before the
  // terminal is set up waits until the program can end in order. A verb,
  // which needs no terminal, lets them through again before its work
  // (Ctrl-C ends an import, which then stores nothing).
  skelmar::term::BlockEndingSignals();
  int rest = 1;
  if (auto status = skelmar::RunCommandLine(argc, argv, &rest)) return *status;
  // The interactive program takes the arguments after the ones handled here.
  argv[rest - 1] = argv[0];
  return skelmar::RunProgram(argc - rest + 1, argv + rest - 1);
}
