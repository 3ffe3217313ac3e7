#include "ui/bailout.h"

namespace skelmar {

void RestartAtBailout() { throw BailoutRestart{}; }

void BAILOUT() {}

}  // namespace skelmar
