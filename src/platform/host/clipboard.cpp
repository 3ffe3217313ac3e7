#include "platform/host/clipboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/host/write_all.h"

extern char** environ;

namespace skelmar::host {

namespace {

ClipRunner& Runner() {
  static ClipRunner runner;
  return runner;
}

bool Set(const ClipEnvironment& env, const char* name) { return !env.get(name).empty(); }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// SIGPIPE held back while it lives, so that a helper that quits before
// reading all its input makes the write fail with EPIPE instead of ending the
// program; a SIGPIPE raised meanwhile is taken before the mask goes back.
class NoSigpipe {
 public:
  NoSigpipe() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~NoSigpipe() {
    if (!wasPending_) {
      const timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  NoSigpipe(const NoSigpipe&) = delete;
  NoSigpipe& operator=(const NoSigpipe&) = delete;

 private:
  sigset_t pipe_, old_;
  bool wasPending_ = false;
};

int MsLeft(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool RunRoute(ClipRoute route, std::string_view text, const ClipEnvironment& env,
              const TerminalWriter& terminal, std::string* error) {
  if (Runner()) return Runner()(route, text, error);
  std::vector<std::string> argv;
  switch (route) {
    case ClipRoute::WlCopy:
      argv = {"wl-copy"};
      break;
    case ClipRoute::Xclip:
      argv = {"xclip", "-selection", "clipboard", "-in"};
      break;
    case ClipRoute::Xsel:
      argv = {"xsel", "--clipboard", "--input"};
      break;
    case ClipRoute::Terminal:
      if (terminal && terminal(ClipboardEscape(text))) return true;
      if (error) *error = "no terminal to take the text";
      return false;
  }
  std::string path = env.Find(argv[0]);
  if (path.empty()) {
    if (error) *error = argv[0] + ": not found";
    return false;
  }
  std::string name = argv[0];
  argv[0] = path;
  std::string why;
  bool ok = RunWithInput(argv, text, &why);
  if (!ok && error) *error = why.empty() ? name + ": failed" : why;
  return ok;
}

}  // namespace

std::string ClipEnvironment::Find(const std::string& program) const {
  if (program.find('/') != std::string::npos)
    return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
  const std::string path = get ? get("PATH") : std::string();
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return {};
}

ClipEnvironment ClipEnvironment::Process() {
  ClipEnvironment env;
  env.get = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
  };
  return env;
}

bool InsideTmux(const ClipEnvironment& env) { return Set(env, "TMUX"); }

bool TerminalTakesClipboardEscape(const ClipEnvironment& env) {
  if (InsideTmux(env)) return true;  // tmux takes it with set-clipboard on
  const std::string term = env.get("TERM");
  const std::string program = env.get("TERM_PROGRAM");
  if (program == "iTerm.app" || program == "WezTerm") return true;
  if (Set(env, "KITTY_WINDOW_ID") || Set(env, "WEZTERM_EXECUTABLE")) return true;
  if (term.empty() || term == "linux" || term == "dumb" || StartsWith(term, "screen")) return false;
  if (StartsWith(term, "xterm-kitty") || StartsWith(term, "foot") ||
      StartsWith(term, "alacritty") || StartsWith(term, "wezterm"))
    return true;
  // Terminals of the VTE family and Konsole call themselves xterm but leave
  // the escape unheeded.
  if (StartsWith(term, "xterm")) return !Set(env, "VTE_VERSION") && !Set(env, "KONSOLE_VERSION");
  return false;
}

std::vector<ClipRoute> ClipRoutes(const ClipEnvironment& env) {
  std::vector<ClipRoute> routes;
  if (Set(env, "WAYLAND_DISPLAY") && !env.Find("wl-copy").empty())
    routes.push_back(ClipRoute::WlCopy);
  if (Set(env, "DISPLAY")) {
    if (!env.Find("xclip").empty()) routes.push_back(ClipRoute::Xclip);
    if (!env.Find("xsel").empty()) routes.push_back(ClipRoute::Xsel);
  }
  if (TerminalTakesClipboardEscape(env)) routes.push_back(ClipRoute::Terminal);
  return routes;
}

std::string RouteName(ClipRoute route, const ClipEnvironment& env) {
  switch (route) {
    case ClipRoute::WlCopy:
      return "wl-copy";
    case ClipRoute::Xclip:
      return "xclip";
    case ClipRoute::Xsel:
      return "xsel";
    case ClipRoute::Terminal:
      return InsideTmux(env) ? "tmux" : "the terminal";
  }
  return {};
}

std::string Base64(std::string_view bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string ClipboardEscape(std::string_view text) {
  return "\x1b]52;c;" + Base64(text) + "\x1b\\";
}

bool RunWithInput(const std::vector<std::string>& argv, std::string_view text, std::string* error,
                  int timeoutMs) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (argv.empty()) return fail("no program");
  std::string name = argv[0].substr(argv[0].rfind('/') + 1);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return fail(name + ": " + std::strerror(errno));
  Fd readEnd(fds[0]), writeEnd(fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, readEnd.get(), 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return fail(name + ": " + std::strerror(rc));
  readEnd.Reset();

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string why;
  {
    NoSigpipe guard;
    ::fcntl(writeEnd.get(), F_SETFL, O_NONBLOCK);
    std::string_view rest = text;
    while (const int err = WriteAll(writeEnd.get(), rest)) {
      if (err == EAGAIN) {
        pollfd p{writeEnd.get(), POLLOUT, 0};
        if (::poll(&p, 1, MsLeft(deadline)) > 0) continue;
        why = name + ": did not take its input in time";
      } else {
        why = name + ": " + std::strerror(err);
      }
      break;
    }
    writeEnd.Reset();
  }

  // Waits for the helper: a short sleep between looks, never a busy loop.
  int status = 0;
  for (;;) {
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return fail(name + ": " + std::strerror(errno));
    if (MsLeft(deadline) == 0) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      return fail(name + ": did not finish in time");
    }
    ::poll(nullptr, 0, 5);
  }
  // What the helper said by its exit counts first: one that failed may well
  // have quit before it read its input.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return fail(name + ": exit status " + std::to_string(WEXITSTATUS(status)));
  if (WIFSIGNALED(status))
    return fail(name + ": ended by signal " + std::to_string(WTERMSIG(status)));
  if (!why.empty()) return fail(why);
  return true;
}

ClipResult CopyToClipboard(std::string_view text, const ClipEnvironment& env,
                           const TerminalWriter& terminal) {
  ClipResult result;
  const std::vector<ClipRoute> routes = ClipRoutes(env);
  if (routes.empty()) {
    result.error = "no clipboard can be reached from this terminal";
    return result;
  }
  for (ClipRoute route : routes) {
    std::string error;
    if (RunRoute(route, text, env, terminal, &error)) {
      result.ok = true;
      result.route = RouteName(route, env);
      result.error.clear();
      return result;
    }
    result.error = error;
  }
  return result;
}

void SetClipRunner(ClipRunner runner) { Runner() = std::move(runner); }

}  // namespace skelmar::host
