#include "platform/term/signals.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstring>

namespace skelmar::term {

namespace {

// clang-format off
constexpr int kFixedEnding[] = {
  SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
  SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ,
  SIGVTALRM, SIGPROF, SIGIO, SIGSYS,
#ifdef SIGSTKFLT
  SIGSTKFLT,
#endif
#ifdef SIGPWR
  SIGPWR,
#endif
};
constexpr int kFault[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Their default action writes a core file.
constexpr int kCore[] = {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGXCPU,
                         SIGXFSZ, SIGSYS};
// clang-format on

sigset_t AsynchronousSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : EndingSignals())
    if (!IsFaultSignal(sig)) sigaddset(&set, sig);
  return set;
}

}  // namespace

const std::vector<int>& EndingSignals() {
  static const std::vector<int> all = [] {
    std::vector<int> v(std::begin(kFixedEnding), std::end(kFixedEnding));
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) v.push_back(sig);
    return v;
  }();
  return all;
}

bool IsFaultSignal(int sig) {
  return std::find(std::begin(kFault), std::end(kFault), sig) != std::end(kFault);
}

void BlockEndingSignals() {
  sigset_t set = AsynchronousSet();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

void UnblockEndingSignals() {
  sigset_t set = AsynchronousSet();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

int EndBySignal(int sig) {
  if (std::find(std::begin(kCore), std::end(kCore), sig) != std::end(kCore)) {
    struct rlimit none {};
    setrlimit(RLIMIT_CORE, &none);
  }
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  sigprocmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  return 128 + sig;
}

}  // namespace skelmar::term
