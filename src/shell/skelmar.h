// Start-up and the end of the program.
#pragma once

namespace skelmar {

// The whole program as main runs it: installs the terminal, runs SKELMAR,
// restores the terminal on every way out. Returns the exit status.
int RunProgram(int argc, char** argv);

}  // namespace skelmar
