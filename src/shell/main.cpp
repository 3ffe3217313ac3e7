#include "shell/cli.h"
#include "shell/skelmar.h"

int main(int argc, char** argv) {
  int rest = 1;
  if (auto status = skelmar::RunCommandLine(argc, argv, &rest)) return *status;
  // The interactive program takes the arguments after the ones handled here.
  argv[rest - 1] = argv[0];
  return skelmar::RunProgram(argc - rest + 1, argv + rest - 1);
}
