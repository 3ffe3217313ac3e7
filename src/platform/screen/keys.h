// Key codes as the screen service delivers them (KeyCode, ReadKey, Alert).
//
// Codes below 256 are the character itself (code page 437). The names carry no
// KEY_ prefix because curses defines KEY_* macros.
#pragma once

namespace skelmar::keys {

// clang-format off
constexpr int Esc            = 256;
constexpr int Enter          = 257;  // both Enter keys
constexpr int Backspace      = 258;
constexpr int Tab            = 259;
constexpr int KeypadStar     = 260;
constexpr int Home           = 261;
constexpr int Up             = 262;
constexpr int PgUp           = 263;
constexpr int KeypadMinus    = 264;
constexpr int Left           = 265;
constexpr int Right          = 266;
constexpr int KeypadPlus     = 267;
constexpr int End            = 268;
constexpr int Down           = 269;
constexpr int PgDn           = 270;
constexpr int Ins            = 271;
constexpr int Del            = 272;
constexpr int ShiftEsc       = 273;
constexpr int ShiftEnter     = 274;
constexpr int ShiftBackspace = 275;
constexpr int ShiftTab       = 276;
constexpr int ShiftKeypadMinus = 277;
constexpr int ShiftKeypadPlus  = 278;
constexpr int CtrlEsc        = 279;
constexpr int CtrlEnter      = 280;
constexpr int CtrlBackspace  = 281;
constexpr int CtrlPrtSc      = 282;
constexpr int CtrlHome       = 283;
constexpr int CtrlPgUp       = 284;
constexpr int CtrlLeft       = 285;
constexpr int CtrlRight      = 286;
constexpr int CtrlEnd        = 287;
constexpr int CtrlPgDn       = 288;
constexpr int ShiftSpace     = 289;
constexpr int CtrlSpace      = 290;
// clang-format on

// A character typed that code page 437 has no byte for ("€"): the terminal
// delivers this code instead, so that a field can refuse it aloud.
constexpr int NotInCodePage = 1023;

// Ctrl-A .. Ctrl-Z: 577 .. 602 (letter in either case).
constexpr int Ctrl(char letter) {
  return 577 + ((letter >= 'a' && letter <= 'z') ? letter - 'a' : letter - 'A');
}
// Alt-0 .. Alt-9: 1072 .. 1081; Alt-A .. Alt-Z: 1089 .. 1114.
constexpr int Alt(char c) {
  if (c >= '0' && c <= '9') return 1072 + (c - '0');
  return 1089 + ((c >= 'a' && c <= 'z') ? c - 'a' : c - 'A');
}
// Function keys: F(1) = 2049 .. F(12) = 2060; the shifted forms likewise.
constexpr int F(int n) { return 2048 + n; }
constexpr int CtrlF(int n) { return 2560 + n; }
constexpr int AltF(int n) { return 3072 + n; }
constexpr int ShiftF(int n) { return 3584 + n; }

// The first code offered to the hot-key hook during ACCEPT (F1).
constexpr int kFirstHotKey = 2049;

}  // namespace skelmar::keys
