#include "tmux_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace skelmar::testing {

namespace {

// Runs a program with arguments (no shell), returns its standard output.
std::string Run(const std::vector<std::string>& args, int* status) {
  int out[2];
  if (::pipe(out) != 0) {
    if (status) *status = -1;
    return {};
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);

  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // tmux wants a terminal type even for a detached session.
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 5) != "TERM=" &&
        std::string_view(*e).substr(0, 5) != "TMUX=")
      envStore.emplace_back(*e);
  envStore.emplace_back("TERM=xterm-256color");
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int st = -1;
  if (rc == 0) {
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    st = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  if (status) *status = st;
  return text;
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

template <class Pred>
bool Poll(Pred pred, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

bool TmuxSession::Available() {
  int st = -1;
  Run({"tmux", "-V"}, &st);
  return st == 0;
}

std::string TmuxSession::Quote(std::string_view s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

TmuxSession::TmuxSession(const std::string& command) : TmuxSession(command, Options{}) {}

TmuxSession::TmuxSession(const std::string& command, const Options& o) {
  static std::atomic<int> counter{0};
  socket_ = "skelmar-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  std::vector<std::string> args = {"tmux", "-L", socket_, "-f", "/dev/null"};
  auto add = [&](std::initializer_list<std::string> more) {
    if (args.size() > 5) args.push_back(";");
    args.insert(args.end(), more);
  };
  // Server options first, so that they hold from the command's first byte.
  if (!o.extendedKeys.empty()) add({"set-option", "-s", "extended-keys", o.extendedKeys});
  add({"set-option", "-s", "escape-time", "0"});
  if (!o.setClipboard.empty()) add({"set-option", "-s", "set-clipboard", o.setClipboard});
  add({"set-option", "-g", "default-terminal", o.term});
  add({"set-option", "-g", "status", "off"});
  add({"set-option", "-g", "remain-on-exit", "on"});
  add({"set-option", "-g", "history-limit", "0"});
  add({"new-session", "-d", "-s", "main", "-x", std::to_string(o.cols), "-y",
       std::to_string(o.rows)});
  if (!o.dir.empty()) args.insert(args.end(), {"-c", o.dir});
  // The program sees a UTF-8 locale, whatever the tests run in, unless the
  // test names one.
  bool locale = false;
  for (const auto& e : o.env) locale = locale || e.rfind("LC_ALL=", 0) == 0;
  if (!locale) args.insert(args.end(), {"-e", "LC_ALL=C.UTF-8"});
  for (const auto& e : o.env) args.insert(args.end(), {"-e", e});
  args.push_back(command);
  int st = -1;
  Run(args, &st);
  started_ = st == 0;
}

TmuxSession::~TmuxSession() { Tmux({"kill-server"}); }

std::string TmuxSession::Tmux(std::vector<std::string> args, int* status) const {
  args.insert(args.begin(), {"tmux", "-L", socket_});
  return Run(args, status);
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) {
  std::vector<std::string> args = {"send-keys", "-t", "main"};
  for (auto k : keys) args.emplace_back(k);
  Tmux(args);
}

void TmuxSession::SendText(std::string_view text) {
  Tmux({"send-keys", "-t", "main", "-l", std::string(text)});
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args = {"send-keys", "-t", "main", "-H"};
  char hex[3];
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  Tmux(args);
}

std::string TmuxSession::Capture(bool escapes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", "main"};
  if (escapes) args.push_back("-e");
  return Tmux(args);
}

bool TmuxSession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  return Poll([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

bool TmuxSession::WaitForGone(std::string_view text, std::chrono::milliseconds timeout) const {
  return Poll([&] { return Capture().find(text) == std::string::npos; }, timeout);
}

bool TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  return Poll([&] { return Display("#{pane_dead}") == "1"; }, timeout);
}

int TmuxSession::ExitStatus() const {
  if (Display("#{pane_dead}") != "1") return -1;
  // tmux may mark the pane dead a moment before it has the status.
  for (int tries = 0; tries < 300; ++tries) {
    std::string s = Display("#{pane_dead_status}");
    if (!s.empty()) return std::atoi(s.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

std::string TmuxSession::Display(std::string_view format) const {
  return Trim(Tmux({"display-message", "-p", "-t", "main", std::string(format)}));
}

std::string TmuxSession::ShowBuffer() const {
  int st = -1;
  std::string text = Tmux({"show-buffer"}, &st);
  return st == 0 ? text : std::string();
}

int TmuxSession::Pid() const { return std::atoi(Display("#{pane_pid}").c_str()); }

void TmuxSession::Resize(int cols, int rows) {
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

}  // namespace skelmar::testing

namespace skelmar::testing {

std::string TmuxSession::ShowingExit(std::string_view program) {
  // The shell stays a while after the line, so the pane keeps showing it (a
  // pane whose command has ended can lose what it showed).
  return "sh -c " + Quote(Quote(program) + "; echo \"[exit $?]\"; sleep 60");
}

int TmuxSession::WaitForShownExit(std::chrono::milliseconds timeout) const {
  if (!WaitFor("[exit ", timeout)) return -1;
  std::string pane = Capture();
  std::size_t at = pane.rfind("[exit ");
  return std::atoi(pane.c_str() + at + 6);
}

}  // namespace skelmar::testing
