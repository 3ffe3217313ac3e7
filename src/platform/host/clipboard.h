// The system clipboard: text handed to the first route that works.
//
// Routes, in order: wl-copy under Wayland (WAYLAND_DISPLAY set), xclip and
// then xsel under X (DISPLAY set), and last the terminal's clipboard escape
// (OSC 52) where the terminal is one known to take it: xterm, kitty, foot,
// WezTerm, iTerm2, Alacritty, and tmux (which takes it with `set-clipboard
// on`). The Linux console and terminals that ignore the escape have no such
// route.
//
// Helpers are started with posix_spawn (no shell), the text on a pipe to
// their standard input, their output thrown away; one that is missing, fails
// or does not finish in time gives way to the next route. The escape is
// written by the caller's terminal writer (the terminal back end), since this
// layer has no terminal of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skelmar::host {

enum class ClipRoute { WlCopy, Xclip, Xsel, Terminal };

// What the routes depend on: environment variables and the programs on PATH.
struct ClipEnvironment {
  std::function<std::string(const char* name)> get;  // "" when unset
  // The executable a program name stands for on get("PATH") ("" when none).
  std::string Find(const std::string& program) const;
  // The environment of this process.
  static ClipEnvironment Process();
};

// The terminal takes OSC 52 (decided from TERM and the environment).
bool TerminalTakesClipboardEscape(const ClipEnvironment& env);
// Inside tmux (TMUX set).
bool InsideTmux(const ClipEnvironment& env);

// The routes this environment offers, in the order they are tried: a helper
// route only when its program is on PATH.
std::vector<ClipRoute> ClipRoutes(const ClipEnvironment& env);

// How the status names a route: "wl-copy", "xclip", "xsel", "the terminal",
// "tmux".
std::string RouteName(ClipRoute route, const ClipEnvironment& env);

// The escape that puts text on the clipboard: OSC 52 with the text in base64,
// ended by ST.
std::string ClipboardEscape(std::string_view text);
std::string Base64(std::string_view bytes);

// Runs a program (a path) with its arguments, text on its standard input,
// and waits for it, at most timeoutMs. True when it ran and exited with 0;
// otherwise what went wrong in error ("xclip: exit status 1", "wl-copy: No
// such file or directory", "xsel: did not finish in 3 seconds").
bool RunWithInput(const std::vector<std::string>& argv, std::string_view text, std::string* error,
                  int timeoutMs = 3000);

// Writes the escape to the terminal; false when there is no terminal.
using TerminalWriter = std::function<bool(std::string_view bytes)>;

struct ClipResult {
  bool ok = false;
  std::string route;  // RouteName of the route taken
  std::string error;  // when nothing worked: what the last route said
};
// Puts text on the clipboard through the first route that works.
ClipResult CopyToClipboard(std::string_view text, const ClipEnvironment& env,
                           const TerminalWriter& terminal);

// The route runner, replaceable for tests (empty: the real one, which starts
// the helpers and hands the escape to the terminal writer).
using ClipRunner = std::function<bool(ClipRoute, std::string_view text, std::string* error)>;
void SetClipRunner(ClipRunner runner);

}  // namespace skelmar::host
