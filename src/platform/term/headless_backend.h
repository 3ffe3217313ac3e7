// The headless back end: a script of keys, mouse events and pauses in, the
// virtual screen out. Pauses move a test clock; nothing ever sleeps. When the
// script runs out while the program waits for input, Wait throws ScriptEnded,
// which ends a scripted run.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/clock.h"
#include "platform/term/backend.h"

namespace skelmar::term {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the input script has ended") {}
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(host::TestClock* clock = nullptr) : clock_(clock) {}

  // --- Building the script ---
  HeadlessBackend& key(int code);
  HeadlessBackend& keys(std::string_view text);                  // each byte as its character code
  HeadlessBackend& pause(std::uint32_t cs);                      // hundredths of a second
  HeadlessBackend& click(int row, int col, bool shift = false);  // press and release
  HeadlessBackend& mouse(const MouseEvent& ev);
  bool scriptEmpty() const { return script_.empty(); }
  void clearScript() { script_.clear(); }

  // --- Backend ---
  // Keeps a copy of what was last shown: when a scripted run ends, the
  // windows close as the program unwinds, and the test reads this copy.
  void Present(const screen::VirtualScreen& vs) override {
    ++presents_;
    shown_ = vs;
    if (keepHistory_) history_.push_back(vs);
  }
  // Keeps every presented screen (for tests that follow a sequence).
  void keepHistory(bool on = true) { keepHistory_ = on; }
  const std::vector<screen::VirtualScreen>& history() const { return history_; }
  const screen::VirtualScreen& shown() const { return shown_; }
  InputEvent Wait(int timeoutCs) override;
  void Bell() override { ++bells_; }
  // Keeps what the program wrote past the screen.
  bool Passthrough(std::string_view bytes) override {
    passthrough_.append(bytes);
    return true;
  }
  const std::string& passthrough() const { return passthrough_; }
  void Suspend() override { ++suspends_; }

  int bells() const { return bells_; }
  int suspends() const { return suspends_; }
  int presents() const { return presents_; }
  void resetBells() { bells_ = 0; }

 private:
  struct Step {
    enum class Kind : std::uint8_t { Event, Pause } kind;
    InputEvent event;
    std::uint32_t pause = 0;
  };
  host::TestClock* clock_;
  std::deque<Step> script_;
  int bells_ = 0;
  std::string passthrough_;
  int suspends_ = 0;
  int presents_ = 0;
  int idleTimeouts_ = 0;
  screen::VirtualScreen shown_;
  bool keepHistory_ = false;
  std::vector<screen::VirtualScreen> history_;
};

}  // namespace skelmar::term
