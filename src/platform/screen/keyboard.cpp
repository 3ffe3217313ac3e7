#include "platform/screen/keyboard.h"

#include <deque>
#include <map>

#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/virtual_screen.h"

namespace skelmar::screen {

namespace {

constexpr std::size_t kBufferLimit = 256;
constexpr std::size_t kMouseLimit = 64;

struct Keyboard {
  std::deque<int> buffer;
  std::deque<term::MouseEvent> mouse;
  std::map<int, int> aliases;
  std::function<void()> idle;
  std::function<bool(int)> hotKey;
  std::function<int(int)> translate;
  std::uint32_t taken = 0;
  int lastKey = 0;
};

Keyboard& Kb() {
  static Keyboard kb;
  return kb;
}

}  // namespace

// Used by the screen service to reach the hot-key hook and to reset.
namespace detail {
bool OfferHotKey(int key) {
  auto& h = Kb().hotKey;
  return h && h(key);
}
void SetKeyCode(int key) { Kb().lastKey = key; }
void ResetKeyboard() {
  Keyboard& kb = Kb();
  kb.buffer.clear();
  kb.mouse.clear();
  kb.aliases.clear();
  kb.idle = nullptr;
  kb.hotKey = nullptr;
  kb.translate = nullptr;
  kb.taken = 0;
  kb.lastKey = 0;
}
}  // namespace detail

void Present() { term::Current().Present(Vs()); }

bool PumpInput(int timeoutCs) {
  Present();
  term::InputEvent ev = term::Current().Wait(timeoutCs);
  Keyboard& kb = Kb();
  switch (ev.kind) {
    case term::InputEvent::Kind::Key:
      // A full buffer drops the new key, whereas a full mouse queue gives up its oldest event.
      if (kb.buffer.size() < kBufferLimit) kb.buffer.push_back(ev.key);
      return true;
    case term::InputEvent::Kind::Mouse:
      if (kb.mouse.size() >= kMouseLimit) kb.mouse.pop_front();
      kb.mouse.push_back(ev.mouse);
      return true;
    case term::InputEvent::Kind::Resize:
      // Nothing is queued here, so true means only that an event came, not that a key is waiting.
      return true;
    case term::InputEvent::Kind::Terminate:
      throw ProgramTerminated(ev.key);
    case term::InputEvent::Kind::Timeout:
      break;
  }
  return false;
}

bool KeyWaiting() {
  if (Kb().buffer.empty()) PumpInput(0);
  return !Kb().buffer.empty();
}

int PeekKey() { return Kb().buffer.empty() ? -1 : Kb().buffer.front(); }

int ReadKey() {
  Keyboard& kb = Kb();
  for (;;) {
    while (kb.buffer.empty()) {
      if (kb.idle) {
        // Copy: the hook may replace itself.
        auto hook = kb.idle;
        // The hook has to pump input or stuff a key itself; if it returns without doing so, this
        // loop spins without waiting.
        hook();
      } else {
        PumpInput(-1);
      }
    }
    int key = kb.buffer.front();
    kb.buffer.pop_front();
    // Ctrl-Z is code 602 and is tested before the alias lookup, so another key aliased to it is
    // delivered instead of suspending.
    if (key == keys::Ctrl('Z') && !Alerted(key)) {
      // Ctrl-Z suspends the program, as in any terminal program, unless the
      // screen has armed it as a key of its own.
      term::Current().Suspend();
      continue;
    }
    auto a = kb.aliases.find(key);
    // One lookup only, so aliases do not chain: with A set to B and B to C, pressing A gives B.
    if (a != kb.aliases.end()) key = a->second;
    if (kb.translate) {
      auto hook = kb.translate;  // copy: the hook may replace itself
      key = hook(key);
      if (key < 0) continue;  // dropped
    }
    ++kb.taken;
    kb.lastKey = key;
    return key;
  }
}

int KeyCode() { return Kb().lastKey; }

int Ask() { return ReadKey(); }

void StuffKey(int code) {
  if (Kb().buffer.size() < kBufferLimit) Kb().buffer.push_back(code);
}

void ClearKeyboard() {
  // Aliases, hooks, the key count and the last key code survive this; ResetKeyboard clears those
  // too.
  Kb().buffer.clear();
  Kb().mouse.clear();
}

bool TakeMouseEvent(term::MouseEvent& ev) {
  auto& q = Kb().mouse;
  if (q.empty()) return false;
  ev = q.front();
  q.pop_front();
  return true;
}

std::uint32_t KeysTaken() { return Kb().taken; }

void Alias(int from, int to) {
  if (from == to)
    Kb().aliases.erase(from);
  else
    Kb().aliases[from] = to;
}

void RemoveAlias(int from) { Kb().aliases.erase(from); }

void SetIdleHook(std::function<void()> hook) { Kb().idle = std::move(hook); }

void SetHotKeyHook(std::function<bool(int key)> hook) { Kb().hotKey = std::move(hook); }

void SetKeyTranslation(std::function<int(int key)> hook) { Kb().translate = std::move(hook); }

}  // namespace skelmar::screen
