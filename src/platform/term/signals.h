// The signals that end the program, and how it ends by one.
//
// Ending signals: every signal a program can catch whose default action ends
// the process. While the terminal back end holds the terminal, it turns each
// into an orderly end (terminal restored, record files closed), after which
// the program ends by the same signal with its default action, so that the
// caller sees 128 + N. The fault signals among them (SIGSEGV, SIGBUS, SIGFPE,
// SIGILL, SIGABRT, SIGTRAP, SIGSYS) end the program at once with only the
// terminal restored when the program raised them itself (a crash); sent by
// another process they end it in order like the rest. A SIGPIPE that the
// program's own write to a closed pipe raised is no reason to end: the write
// fails with EPIPE.
//
// main blocks the asynchronous ending signals as its first step, so that a
// signal that comes before the back end can handle it waits until it can
// (UnblockEndingSignals). A command that runs without the terminal unblocks
// them before its work, so that they keep their usual effect there.
#pragma once

#include <csignal>
#include <vector>

namespace skelmar::term {

// Every catchable signal whose default action ends the process, the
// real-time signals included.
const std::vector<int>& EndingSignals();

// The fault signals (see above).
bool IsFaultSignal(int sig);

// Blocks, or unblocks, every ending signal that is not a fault signal.
void BlockEndingSignals();
void UnblockEndingSignals();

// Ends the process by sig with its default action (no core file: the program
// has already put everything in order). Returns 128 + sig should the process
// survive it (a signal the caller's environment keeps ignored).
int EndBySignal(int sig);

}  // namespace skelmar::term
