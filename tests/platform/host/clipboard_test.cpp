// The clipboard routes: which ones an environment offers, and helpers run
// for real (small scripts standing in for wl-copy, xclip and xsel) with the
// text on their standard input.
#include "platform/host/clipboard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "test_dir.h"

namespace skelmar::testing {
namespace {

using host::ClipRoute;

// An environment of the given variables; PATH is the test's directory.
host::ClipEnvironment Env(std::map<std::string, std::string> vars, const std::string& path) {
  // PATH is set last, so it wins over a PATH in the case's own variables, and the test directory
  // alone decides which helpers can be found.
  vars["PATH"] = path;
  host::ClipEnvironment env;
  // The closure keeps its own copy of the map, so the environment stays usable after this function
  // returns. A variable that is not in the map reads as an empty string.
  env.get = [vars](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
  return env;
}

// A helper program: a shell script with this body.
void Helper(const std::string& dir, const std::string& name, const std::string& body) {
  const std::string path = dir + "/" + name;
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable and run.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0755);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ClipboardRoutes, TheEnvironmentDecidesWhichRoutesAreTriedInOrder) {
  TempDir dir;
  // All three helpers exist for every case below, so the variables alone make the difference.
  for (const char* h : {"wl-copy", "xclip", "xsel"}) Helper(dir.path(), h, "cat >/dev/null");
  struct Case {
    std::map<std::string, std::string> vars;
    std::vector<ClipRoute> routes;
    const char* lastName;  // how the status names the last route
  };
  using R = ClipRoute;
  // clang-format off
  const Case cases[] = {
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"TERM", "xterm-256color"}},
       {R::WlCopy, R::Xclip, R::Xsel, R::Terminal}, "the terminal"},
      {{{"DISPLAY", ":0"}, {"TERM", "linux"}},              {R::Xclip, R::Xsel}, "xsel"},
      {{{"TERM", "linux"}},                                 {}, ""},                // the console
      {{{"TERM", "xterm-256color"}, {"VTE_VERSION", "7200"}}, {}, ""},              // ignores the escape
      {{{"TERM", "screen-256color"}, {"TMUX", "/tmp/t,1,0"}}, {R::Terminal}, "tmux"},
      {{{"TERM", "screen"}},                                {}, ""},
      {{{"TERM", "xterm-kitty"}},                           {R::Terminal}, "the terminal"},
      {{{"TERM", "foot"}},                                  {R::Terminal}, "the terminal"},
      {{{"TERM_PROGRAM", "WezTerm"}, {"TERM", "vt100"}},    {R::Terminal}, "the terminal"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const host::ClipEnvironment env = Env(c.vars, dir.path());
    const auto routes = host::ClipRoutes(env);
    EXPECT_EQ(routes, c.routes) << c.lastName;
    // Several cases expect no routes at all, and back() on an empty vector is undefined.
    if (!routes.empty()) {
      EXPECT_EQ(host::RouteName(routes.back(), env), c.lastName);
    }
  }
  // A helper that is not on PATH is no route.
  EXPECT_TRUE(host::ClipRoutes(Env({{"WAYLAND_DISPLAY", "w"}}, "/nonexistent")).empty());
}

TEST(ClipboardRoutes, AFailingHelperGivesWayToTheNextAndTheTextArrivesWhole) {
  TempDir dir;
  const std::string out = dir.path() + "/received";
  // This helper takes all the text and only then fails, so its exit status must decide, not
  // whether the text could be written.
  Helper(dir.path(), "xclip", "cat >/dev/null; exit 1");
  Helper(dir.path(), "xsel", "cat >'" + out + "'");
  const auto env = Env({{"DISPLAY", ":0"}}, dir.path());
  std::string text;
  // The text is larger than the 64 KiB a Linux pipe holds by default, so a copy that stopped after
  // the first bufferful would show up in the comparison below.
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " \xE2\x94\x80\n";  // 90 KB
  bool terminalUsed = false;
  // The callback would report success if it were called, so the flag shows that no terminal was
  // tried once xsel had taken the text.
  const host::ClipResult r = host::CopyToClipboard(text, env, [&](std::string_view) {
    terminalUsed = true;
    return true;
  });
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.route, "xsel");
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both long texts.
  EXPECT_TRUE(Read(out) == text);
  EXPECT_FALSE(terminalUsed);
}

TEST(ClipboardRoutes, WhenEveryRouteFailsTheLastOneSaysWhy) {
  TempDir dir;
  Helper(dir.path(), "xclip", "exit 3");
  const auto env = Env({{"DISPLAY", ":0"}, {"TERM", "xterm"}}, dir.path());
  // TERM adds the terminal after xclip. Both fail, and the error kept is that of the terminal, the
  // last one tried.
  host::ClipResult r = host::CopyToClipboard("x", env, [](std::string_view) { return false; });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no terminal to take the text");
  // Without TERM there is no terminal route, so xclip is the last to fail and its exit status
  // becomes the error.
  r = host::CopyToClipboard("x", Env({{"DISPLAY", ":0"}}, dir.path()), {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "xclip: exit status 3");
  // The xclip script is still on PATH, but with no DISPLAY there is no route to try, which has a
  // message of its own.
  r = host::CopyToClipboard("x", Env({}, dir.path()), {});
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no clipboard can be reached from this terminal");
}

TEST(ClipboardRoutes, AHelperThatHangsOrQuitsWithoutReadingIsNoHarm) {
  TempDir dir;
  // With exec, sleep takes the place of the shell, so there is a single process to deal with when
  // the time runs out.
  Helper(dir.path(), "slow", "exec sleep 30");
  Helper(dir.path(), "quits", "exit 0");
  std::string error;
  EXPECT_FALSE(host::RunWithInput({dir.path() + "/slow"}, "x", &error, 200));
  EXPECT_EQ(error, "slow: did not finish in time");
  // A megabyte to a helper that never reads: the write fails (no SIGPIPE).
  EXPECT_FALSE(host::RunWithInput({dir.path() + "/quits"}, std::string(1 << 20, 'x'), &error));
  // The helper exits with status 0, yet the run counts as failed because the text was not taken.
  EXPECT_EQ(error, "quits: Broken pipe");
  EXPECT_FALSE(host::RunWithInput({dir.path() + "/missing"}, "x", &error));
  EXPECT_EQ(error, "missing: No such file or directory");
}

TEST(ClipboardEscape, IsOsc52WithTheTextInBase64) {
  EXPECT_EQ(host::Base64(""), "");
  EXPECT_EQ(host::Base64("f"), "Zg==");
  EXPECT_EQ(host::Base64("fo"), "Zm8=");
  EXPECT_EQ(host::Base64("foo"), "Zm9v");
  // The length is given because the text holds a zero byte, where a plain C string would end. FFh
  // FEh also brings out the "/" of the Base64 alphabet.
  EXPECT_EQ(host::Base64(std::string("\xFF\xFE\x00\x01", 4)), "//4AAQ==");
  EXPECT_EQ(host::ClipboardEscape("hi\n"), "\x1B]52;c;aGkK\x1B\\");
}

}  // namespace
}  // namespace skelmar::testing
