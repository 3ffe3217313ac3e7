// Runs a command inside a detached tmux session, as a user would in a real
// terminal, and reads what it shows. Each session has a server of its own (a
// private socket), which is killed when the session object goes.
//
//   TmuxSession s(SKELMAR_BINARY, {.dir = tmp.path()});
//   ASSERT_TRUE(s.WaitFor("OPENING:"));
//   s.SendKeys({"C-Enter"});
//   s.WaitForExit();
//
// Timing: tmux delivers the keys of one SendKeys call in one burst, so
// {"Escape", "a"} reaches the program as ESC a, which is Alt-A. To send Esc
// on its own, send it alone and wait for its effect (WaitFor) before the next
// key. The waits poll for a real process and are not measurements.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace skelmar::testing {

class TmuxSession {
 public:
  struct Options {
    int cols = 80;
    int rows = 25;
    std::string dir;               // working directory of the command ("": the current one)
    std::vector<std::string> env;  // "NAME=value" for the command (LC_ALL is C.UTF-8 unless given)
    std::string extendedKeys;      // tmux's extended-keys option ("on", "always"; "": default)
    std::string term = "xterm-256color";  // TERM inside the session
    std::string setClipboard;             // tmux's set-clipboard option ("on"; "": default)
  };

  // tmux can be run on this machine.
  static bool Available();

  // Starts the command (a shell command line) in a new session.
  explicit TmuxSession(const std::string& command);
  TmuxSession(const std::string& command, const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Keys by tmux's names ("Enter", "C-Enter", "Escape", "F1", "BTab", "a").
  void SendKeys(std::initializer_list<std::string_view> keys);
  // Text typed literally.
  void SendText(std::string_view text);
  // Raw bytes, as if the terminal had sent them.
  void SendBytes(std::string_view bytes);

  // The visible pane, one line per row (trailing blanks cut by tmux). With
  // escapes, colours and attributes as escape sequences (capture-pane -e).
  std::string Capture(bool escapes = false) const;
  // Polls the pane until the text shows; false after the timeout.
  bool WaitFor(std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Polls until the text no longer shows.
  bool WaitForGone(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Polls until the command has ended (the pane stays, dead, for Capture).
  bool WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The command's exit status once it has ended; -1 while it runs.
  int ExitStatus() const;
  // A tmux format for the pane, e.g. "#{mouse_any_flag}" or "#{alternate_on}".
  std::string Display(std::string_view format) const;
  // The most recent paste buffer (tmux show-buffer); "" when there is none.
  std::string ShowBuffer() const;
  // The process id of the command.
  int Pid() const;
  // Changes the terminal's size; the command gets SIGWINCH.
  void Resize(int cols, int rows);

  // A string quoted for the shell.
  static std::string Quote(std::string_view s);

  // A command line that runs program (a path) and then shows "[exit N]" with
  // its exit status in the pane. tmux can mark a pane dead before it knows the
  // status, and a dead pane can lose what it showed, so tests that care about
  // the status read it from the pane of a shell that is still there.
  static std::string ShowingExit(std::string_view program);
  // Waits for the "[exit N]" line of a ShowingExit command: N, or -1 when it
  // did not show within the timeout.
  int WaitForShownExit(std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;

 private:
  std::string Tmux(std::vector<std::string> args, int* status = nullptr) const;

  std::string socket_;
  bool started_ = false;
};

}  // namespace skelmar::testing
