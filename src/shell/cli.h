// The command line: the verbs import, export and report, which work on the
// list in the current directory (or in DIR with -C DIR) without a screen, and
// --help and --version.
//
// Exit status: 0 done, 1 the work failed, 2 bad usage or the files are held
// by another run of the program. Messages go to standard error, each starting
// with the file (and line and column) it is about.
#pragma once

#include <optional>

namespace skelmar {

// Runs the command line when it names a verb, --help or --version, and
// returns the exit status. Otherwise returns nullopt for the interactive
// program, with *rest the index of its first argument (after a -C DIR, whose
// change of directory is done).
std::optional<int> RunCommandLine(int argc, char** argv, int* rest);

}  // namespace skelmar
