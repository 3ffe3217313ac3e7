// Fuzzes the key decoder. The input is decoded twice: in one piece, and in
// pieces whose sizes the first byte chooses (as reads from a terminal would
// split it). Both must give the same events, and only codes of the key table
// and mouse reports on real cells may come out.
//
//   make fuzz        (builds the fuzz build, runs each target once over its corpus)
//   build-fuzz/fuzz_key_decoder fuzz/corpus/key_decoder -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/term/key_decoder.h"

namespace {

using skelmar::term::InputEvent;
using skelmar::term::KeyDecoder;

bool ValidKey(int k) {
  if (k >= 32 && k <= 290 && k != 282) return true;  // 282 (Ctrl-PrtSc) has no sequence
  if (k == skelmar::keys::NotInCodePage) return true;  // a character code page 437 lacks
  if ((k >= 577 && k <= 602) || (k >= 1072 && k <= 1081) || (k >= 1089 && k <= 1114)) return true;
  for (int base : {2048, 2560, 3072, 3584})
    if (k > base && k <= base + 12) return true;
  return false;
}

void Check(const InputEvent& ev) {
  if (ev.kind == InputEvent::Kind::Key) {
    if (!ValidKey(ev.key)) std::abort();
  } else if (ev.kind == InputEvent::Kind::Mouse) {
    if (ev.mouse.row < 1 || ev.mouse.col < 1) std::abort();
  } else {
    std::abort();  // the decoder makes only keys and mouse reports
  }
}

bool Same(const InputEvent& a, const InputEvent& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == InputEvent::Kind::Key) return a.key == b.key;
  const auto &m = a.mouse, &n = b.mouse;
  return m.kind == n.kind && m.button == n.button && m.row == n.row && m.col == n.col &&
         m.shift == n.shift && m.ctrl == n.ctrl && m.alt == n.alt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned seed = data[0];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  std::vector<InputEvent> whole = skelmar::term::DecodeBytes(bytes);
  for (const InputEvent& ev : whole) Check(ev);

  // The same bytes in pieces of 1 to 8 bytes.
  KeyDecoder d;
  std::vector<InputEvent> pieces;
  InputEvent ev;
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t pos = 0; pos < bytes.size();) {
    state = state * 1103515245u + 12345u;
    std::size_t n = 1 + (state >> 16) % 8;
    d.Feed(bytes.substr(pos, n));
    pos += n;
    while (d.Next(ev)) pieces.push_back(ev);
  }
  d.Flush();
  while (d.Next(ev)) pieces.push_back(ev);
  if (pieces.size() != whole.size()) std::abort();
  for (std::size_t i = 0; i < whole.size(); ++i)
    if (!Same(pieces[i], whole[i])) std::abort();
  if (d.Pending()) std::abort();  // a flush leaves nothing held

  // With a pause (a flush) after every piece: anything goes, but only valid events.
  KeyDecoder p;
  for (std::size_t pos = 0; pos < bytes.size(); pos += 1 + seed % 5) {
    p.Feed(bytes.substr(pos, 1 + seed % 5));
    p.Flush();
    while (p.Next(ev)) Check(ev);
  }
  return 0;
}
