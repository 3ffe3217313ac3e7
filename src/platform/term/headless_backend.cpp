#include "platform/term/headless_backend.h"

namespace skelmar::term {

namespace {
HeadlessBackend gDefault;
Backend* gBackend = &gDefault;
}  // namespace

Backend& Current() { return *gBackend; }
void Install(Backend* backend) { gBackend = backend ? backend : &gDefault; }

HeadlessBackend& HeadlessBackend::key(int code) {
  Step s{Step::Kind::Event, {}, 0};
  s.event.kind = InputEvent::Kind::Key;
  s.event.key = code;
  script_.push_back(s);
  return *this;
}

HeadlessBackend& HeadlessBackend::keys(std::string_view text) {
  for (char c : text) key(static_cast<unsigned char>(c));
  return *this;
}

HeadlessBackend& HeadlessBackend::pause(std::uint32_t cs) {
  script_.push_back(Step{Step::Kind::Pause, {}, cs});
  return *this;
}

HeadlessBackend& HeadlessBackend::mouse(const MouseEvent& ev) {
  Step s{Step::Kind::Event, {}, 0};
  s.event.kind = InputEvent::Kind::Mouse;
  s.event.mouse = ev;
  script_.push_back(s);
  return *this;
}

HeadlessBackend& HeadlessBackend::click(int row, int col, bool shift) {
  MouseEvent ev;
  ev.row = row;
  ev.col = col;
  ev.shift = shift;
  ev.kind = MouseEvent::Kind::Press;
  mouse(ev);
  ev.kind = MouseEvent::Kind::Release;
  return mouse(ev);
}

InputEvent HeadlessBackend::Wait(int timeoutCs) {
  while (!script_.empty()) {
    Step& s = script_.front();
    idleTimeouts_ = 0;
    if (s.kind == Step::Kind::Event) {
      InputEvent ev = s.event;
      script_.pop_front();
      return ev;
    }
    if (timeoutCs >= 0 && s.pause > static_cast<std::uint32_t>(timeoutCs)) {
      s.pause -= static_cast<std::uint32_t>(timeoutCs);
      if (clock_) clock_->Advance(static_cast<std::uint32_t>(timeoutCs));
      return InputEvent{};
    }
    if (clock_) clock_->Advance(s.pause);
    if (timeoutCs >= 0) timeoutCs -= static_cast<int>(s.pause);
    script_.pop_front();
  }
  // A timed wait past the end of the script times out, so that a search
  // that waits for a pause still runs; an endless wait ends the run.
  // A poll (timeout 0) costs nothing and is never counted.
  if (timeoutCs == 0) return InputEvent{};
  if (timeoutCs > 0 && ++idleTimeouts_ < 100) {
    if (clock_) clock_->Advance(static_cast<std::uint32_t>(timeoutCs));
    return InputEvent{};
  }
  throw ScriptEnded();
}

}  // namespace skelmar::term
