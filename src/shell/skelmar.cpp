#include "shell/skelmar.h"

#include <cstdio>

namespace skelmar {

int RunProgram(int, char**) {
  std::puts("Skelmar: start-up is being built.");
  return 0;
}

}  // namespace skelmar
