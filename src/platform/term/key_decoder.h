// The key decoder: bytes from a terminal in, key codes and mouse reports out.
//
// A pure transformation with no terminal behind it, so that it can be tested
// and fuzzed on its own. The back end feeds it whatever bytes it reads; when a
// byte sequence is still incomplete (a lone Esc is the common case) the decoder
// holds it until more bytes arrive or until the caller reports that none came
// within kEscTimeoutMs (Flush). Then a lone Esc is the Esc key.
//
// What it understands:
//  - UTF-8 text, each character as its code page 437 byte; characters that
//    code page 437 cannot show, and invalid UTF-8, are dropped;
//  - control bytes: Ctrl-A .. Ctrl-Z as 577 .. 602 (Ctrl-C is never 3), with
//    Tab (Ctrl-I), Enter (CR, Ctrl-M) and Backspace (DEL) as their own keys;
//  - the CSI and SS3 forms of xterm, tmux (ESC [ 1 ~ Home, ESC [ 4 ~ End),
//    VT220, rxvt and the Linux console, with xterm modifiers (;2 Shift, ;3 Alt,
//    ;5 Ctrl ...) for the cursor keys, Home, End, PgUp, PgDn, Ins, Del and
//    F1 .. F12;
//  - Alt with a letter or digit as ESC followed by it;
//  - xterm modifyOtherKeys (ESC [ 27 ; m ; c ~) and CSI u / kitty forms
//    (ESC [ c ; m u), which is how Ctrl-Enter and Ctrl-Esc arrive;
//  - mouse reports: SGR (ESC [ < b ; x ; y M or m), and the older X10 and
//    urxvt forms.
// Sequences it does not know are swallowed whole and never show up as typed
// characters.
#pragma once

#include <cstddef>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/term/backend.h"

namespace skelmar::term {

// Plain keys that stand in for keys a terminal may not be able to send. Every
// terminal delivers them, so the help and the README list them.
struct PlainKey {
  const char* key;        // what to press, e.g. "Ctrl-O"
  const char* standsFor;  // the key it acts as, e.g. "Ctrl-Enter"
  const char* use;        // what that key does in the program
  int code;               // the key code delivered
};
std::span<const PlainKey> PlainKeys();

class KeyDecoder {
 public:
  // How long the back end waits for the rest of a sequence before it calls
  // Flush (a lone Esc is reported after this delay).
  static constexpr int kEscTimeoutMs = 25;

  struct Options {
    // The terminal's Backspace key sends Ctrl-H (0x08) rather than DEL; then
    // 0x08 is Backspace. Otherwise 0x08 is Ctrl-Backspace, which is what
    // xterm-like terminals send for it.
    bool ctrlHIsBackspace = false;
  };

  KeyDecoder() = default;
  explicit KeyDecoder(Options options) : options_(options) {}

  // Decodes as far as the bytes allow; the rest waits for more or for Flush.
  void Feed(std::string_view bytes);
  // No byte came within kEscTimeoutMs: whatever is held is decided now (a lone
  // Esc is Esc, ESC O is Alt-O, an unfinished sequence is dropped).
  void Flush();
  // Bytes are held that wait for more input or for Flush.
  bool Pending() const { return !buf_.empty(); }

  // The next decoded event (Key or Mouse); false when there is none.
  bool Next(InputEvent& event);

  // An extra exact sequence for a key (from the terminal description), used
  // when the built-in rules do not know a sequence. Must start with ESC.
  void AddSequence(std::string_view bytes, int code);

  // Drops everything held and decoded.
  void Reset();

 private:
  enum class Step { NeedMore, Done };
  struct Csi;

  void Process(bool final);
  Step ParseOne(std::string_view s, bool final, std::size_t& len);
  Step ParseEsc(std::string_view s, bool final, std::size_t& len);
  Step ParseCsi(std::string_view s, std::size_t i, bool alt, bool final, std::size_t& len);
  Step ParseSs3(std::string_view s, std::size_t i, bool alt, bool final, std::size_t& len);
  void Control(unsigned char b);
  bool Interpret(const Csi& csi, bool alt);
  bool Ss3Key(char final, int mods, bool alt);
  bool TildeKey(int n, int mods);
  bool CodepointKey(long cp, int mods);
  bool SgrMouse(const Csi& csi);
  bool LegacyMouse(int b, int x, int y);
  void Unknown(std::string_view seq);
  void Key(int code);

  Options options_;
  std::string buf_;
  bool discarding_ = false;  // inside an overlong sequence: drop it up to its end
  std::deque<InputEvent> events_;
  std::vector<std::pair<std::string, int>> extra_;
};

// Decodes a complete burst: Feed, then Flush. For tests and tools.
std::vector<InputEvent> DecodeBytes(std::string_view bytes,
                                    KeyDecoder::Options options = KeyDecoder::Options{});

}  // namespace skelmar::term
