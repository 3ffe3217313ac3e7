#include "platform/term/signals.h"
#include "shell/skelmar.h"

int main(int argc, char** argv) {
  // First of all: a Ctrl-C or another ending signal that comes before the
  // terminal is set up waits until the program can end in order.
  skelmar::term::BlockEndingSignals();
  return skelmar::RunProgram(argc, argv);
}
