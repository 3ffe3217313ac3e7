// The headless back end: a script of keys, mouse events and pauses in, the
// virtual screen out. Pauses move a test clock; nothing ever sleeps. When the
// script runs out while the program waits for input, Wait throws ScriptEnded,
// which ends a scripted run.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>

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
  HeadlessBackend& keys(std::string_view text);  // each byte as its character code
  HeadlessBackend& pause(std::uint32_t cs);      // hundredths of a second
  HeadlessBackend& click(int row, int col, bool shift = false);  // press and release
  HeadlessBackend& mouse(const MouseEvent& ev);
  bool scriptEmpty() const { return script_.empty(); }
  void clearScript() { script_.clear(); }

  // --- Backend ---
  void Present(const screen::VirtualScreen&) override { ++presents_; }
  InputEvent Wait(int timeoutCs) override;
  void Bell() override { ++bells_; }

  int bells() const { return bells_; }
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
  int presents_ = 0;
  int idleTimeouts_ = 0;
};

}  // namespace skelmar::term
