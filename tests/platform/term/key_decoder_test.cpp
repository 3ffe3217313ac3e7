#include "platform/term/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/screen/keys.h"
#include "platform/text/cp437.h"

namespace skelmar::term {
namespace {

std::vector<int> Keys(std::string_view bytes, KeyDecoder::Options o = {}) {
  std::vector<int> out;
  for (const InputEvent& ev : DecodeBytes(bytes, o)) {
    if (ev.kind == InputEvent::Kind::Key)
      out.push_back(ev.key);
    else
      out.push_back(-1);  // a mouse report where a key was expected
  }
  return out;
}

struct Row {
  const char* what;
  std::string bytes;
  std::vector<int> keys;
};

using namespace keys;

// clang-format off
// What tmux 3.3a sends for each key under TERM=xterm-256color, with and without
// modifyOtherKeys (the measured table), then xterm, VT220, rxvt, the Linux
// console and the kitty protocol.
const Row kTable[] = {
  // tmux, measured
  {"Enter",               "\r",              {Enter}},
  {"C-Enter (mok)",       "\x1b[13;5u",      {CtrlEnter}},
  {"C-m",                 "\r",              {Enter}},
  {"C-j",                 "\n",              {Ctrl('J')}},
  {"Escape",              "\x1b",            {Esc}},
  {"C-Escape (mok)",      "\x1b[27;5u",      {CtrlEsc}},
  {"BTab",                "\x1b[Z",          {ShiftTab}},
  {"C-Left",              "\x1b[1;5D",       {CtrlLeft}},
  {"C-Right",             "\x1b[1;5C",       {CtrlRight}},
  {"C-Up (no Ctrl code)", "\x1b[1;5A",       {Up}},
  {"C-Down",              "\x1b[1;5B",       {Down}},
  {"C-PPage",             "\x1b[5;5~",       {CtrlPgUp}},
  {"C-NPage",             "\x1b[6;5~",       {CtrlPgDn}},
  {"C-Home",              "\x1b[1;5H",       {CtrlHome}},
  {"C-End",               "\x1b[1;5F",       {CtrlEnd}},
  {"S-Left",              "\x1b[1;2D",       {Left}},
  {"KP*",                 "\x1bOj",          {KeypadStar}},
  {"F1",                  "\x1bOP",          {F(1)}},
  {"C-F1",                "\x1b[1;5P",       {CtrlF(1)}},
  {"S-F1",                "\x1b[1;2P",       {ShiftF(1)}},
  {"M-a",                 "\x1b" "a",        {Alt('A')}},
  {"Home (tmux)",         "\x1b[1~",         {Home}},
  {"End (tmux)",          "\x1b[4~",         {End}},
  {"C-a",                 "\x01",            {Ctrl('A')}},
  {"Tab",                 "\t",              {Tab}},
  {"S-Tab (tmux, plain)", "S-Tab",           {'S', '-', 'T', 'a', 'b'}},
  {"S-Tab (mok)",         "\x1b[9;2u",       {ShiftTab}},
  {"BSpace",              "\x7f",            {Backspace}},
  {"C-BSpace (mok)",      "\x1b[127;5u",     {CtrlBackspace}},
  {"DC",                  "\x1b[3~",         {Del}},
  {"M-Enter",             "\x1b\r",          {Esc, Enter}},
  {"C-1 (no code)",       "\x1b[49;5u",      {}},
  {"C-, (no code)",       "\x1b[44;5u",      {}},
  {"Home (xterm)",        "\x1bOH",          {Home}},
  {"End (xterm)",         "\x1bOF",          {End}},
  // xterm and VT220
  {"Up Down Right Left",  "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
  {"cursor keys, SS3",    "\x1bOA\x1bOB\x1bOC\x1bOD", {Up, Down, Right, Left}},
  {"Home End (CSI)",      "\x1b[H\x1b[F",    {Home, End}},
  {"Ins PgUp PgDn",       "\x1b[2~\x1b[5~\x1b[6~", {Ins, PgUp, PgDn}},
  {"C-Del (no Ctrl code)", "\x1b[3;5~",      {Del}},
  {"F2 F3 F4",            "\x1bOQ\x1bOR\x1bOS", {F(2), F(3), F(4)}},
  {"F5 .. F8",            "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {F(5), F(6), F(7), F(8)}},
  {"F9 .. F12",           "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {F(9), F(10), F(11), F(12)}},
  {"F1 (VT220)",          "\x1b[11~",        {F(1)}},
  {"S-F5",                "\x1b[15;2~",      {ShiftF(5)}},
  {"C-F12",               "\x1b[24;5~",      {CtrlF(12)}},
  {"M-F1",                "\x1b[1;3P",       {AltF(1)}},
  {"M-F10",               "\x1b[21;3~",      {AltF(10)}},
  {"C-S-F2: Ctrl wins",   "\x1b[1;6Q",       {CtrlF(2)}},
  {"C-F1 (old xterm)",    "\x1bO5P",         {CtrlF(1)}},
  {"keypad - +",          "\x1bOm\x1bOk",    {KeypadMinus, KeypadPlus}},
  {"S-keypad - +",        "\x1bO2m\x1bO2k",  {ShiftKeypadMinus, ShiftKeypadPlus}},
  {"S-keypad - (CSI)",    "\x1b[1;2m",       {ShiftKeypadMinus}},
  {"keypad Enter",        "\x1bOM",          {Enter}},
  {"C-keypad Enter",      "\x1bO5M",         {CtrlEnter}},
  {"keypad digits",       "\x1bOp\x1bOy\x1bOn", {'0', '9', '.'}},
  {"keypad 5: nothing",   "\x1bOE\x1b[E",    {}},
  // xterm modifyOtherKeys
  {"C-Enter (xterm)",     "\x1b[27;5;13~",   {CtrlEnter}},
  {"C-Esc (xterm)",       "\x1b[27;5;27~",   {CtrlEsc}},
  {"S-Enter (xterm)",     "\x1b[27;2;13~",   {ShiftEnter}},
  {"S-Tab (xterm)",       "\x1b[27;2;9~",    {ShiftTab}},
  {"C-BSpace (xterm)",    "\x1b[27;5;127~",  {CtrlBackspace}},
  {"C-a (mok 2)",         "\x1b[27;5;97~",   {Ctrl('A')}},
  {"M-a (mok 2)",         "\x1b[27;3;97~",   {Alt('A')}},
  {"S-Space C-Space",     "\x1b[27;2;32~\x1b[27;5;32~", {ShiftSpace, CtrlSpace}},
  // CSI u and kitty
  {"S-Enter S-Esc",       "\x1b[13;2u\x1b[27;2u", {ShiftEnter, ShiftEsc}},
  {"S-BSpace",            "\x1b[127;2u",     {ShiftBackspace}},
  {"S-Space C-Space (u)", "\x1b[32;2u\x1b[32;5u", {ShiftSpace, CtrlSpace}},
  {"C-c is 579, never 3", "\x1b[99;5u",      {Ctrl('C')}},
  {"M-1",                 "\x1b[49;3u",      {Alt('1')}},
  {"a, A, e acute",       "\x1b[97u\x1b[97;2u\x1b[233u", {'a', 'A', 0x82}},
  {"Esc (kitty)",         "\x1b[27u",        {Esc}},
  {"press, then release", "\x1b[13;5:1u\x1b[13;5:3u", {CtrlEnter}},
  {"alternate key",       "\x1b[97:65;2u",   {'A'}},
  {"Caps Lock ignored",   "\x1b[99;69u",     {Ctrl('C')}},
  {"kitty keypad",        "\x1b[57411u\x1b[57412;2u\x1b[57413u\x1b[57414;5u",
                          {KeypadStar, ShiftKeypadMinus, KeypadPlus, CtrlEnter}},
  {"kitty F3",            "\x1b[13~",        {F(3)}},
  // rxvt and the Linux console
  {"Home End (rxvt)",     "\x1b[7~\x1b[8~",  {Home, End}},
  {"C-Home C-End (rxvt)", "\x1b[7^\x1b[8^",  {CtrlHome, CtrlEnd}},
  {"C-PgUp (rxvt)",       "\x1b[5^",         {CtrlPgUp}},
  {"S-Ins (rxvt)",        "\x1b[2$",         {Ins}},
  {"C-F1 (rxvt)",         "\x1b[11^",        {CtrlF(1)}},
  {"S-F3 (rxvt)",         "\x1b[25~",        {ShiftF(3)}},
  {"C-Left C-Right (rxvt)", "\x1bOd\x1bOc",  {CtrlLeft, CtrlRight}},
  {"S-Left (rxvt)",       "\x1b[d",          {Left}},
  {"M-Up (rxvt)",         "\x1b\x1b[A",      {Up}},
  {"M-F1 (rxvt)",         "\x1b\x1bOP",      {AltF(1)}},
  {"F1 F5 (console)",     "\x1b[[A\x1b[[E",  {F(1), F(5)}},
  // Alt, control bytes, the plain stand-in keys
  {"M-A M-z M-0 M-9",     "\x1b" "A\x1bz\x1b" "0\x1b" "9", {Alt('A'), Alt('Z'), Alt('0'), Alt('9')}},
  {"C-c C-z",             "\x03\x1a",        {Ctrl('C'), Ctrl('Z')}},
  {"NUL is C-Space",      std::string(1, '\0'), {CtrlSpace}},
  {"C-h is C-BSpace",     "\x08",            {CtrlBackspace}},
  {"C-\\ .. C-_ dropped", "\x1c\x1d\x1e\x1f", {}},
  {"C-o is Ctrl-Enter",   "\x0f",            {CtrlEnter}},
  {"C-x is Ctrl-Esc",     "\x18",            {CtrlEsc}},
  {"C-k is keypad *",     "\x0b",            {KeypadStar}},
  {"C-o (kitty)",         "\x1b[111;5u",     {CtrlEnter}},
  {"ASCII",               "aZ ~",            {'a', 'Z', ' ', '~'}},
  // swallowed whole
  {"unknown tilde key",   "\x1b[99~x",       {'x'}},
  {"device attributes",   "\x1b[?1;2cx",     {'x'}},
  {"focus in and out",    "\x1b[I\x1b[O",    {}},
  {"bracketed paste",     "\x1b[200~hi\x1b[201~", {'h', 'i'}},
  {"too many parameters", "\x1b[1;2;3;4;5;6;7;8;9;10Ax", {'x'}},
  {"broken by a control", "\x1b[1\x03",      {Ctrl('C')}},
  {"broken by Esc",       "\x1b[1;5\x1b[A",  {Up}},
  {"ESC O alone is M-O",  "\x1bO",           {Alt('O')}},
  {"ESC [ alone",         "\x1b[",           {}},
  {"cut short",           "\x1b[1;5",        {}},
  {"two Escs",            "\x1b\x1b",        {Esc, Esc}},
  {"Esc, then a comma",   "\x1b,",           {Esc, ','}},
};
// clang-format on

TEST(KeyDecoder, DecodesTheSequencesOfTerminals) {
  for (const Row& r : kTable) EXPECT_EQ(Keys(r.bytes), r.keys) << r.what;
}

TEST(KeyDecoder, CtrlHIsBackspaceWhereTheTerminalSaysSo) {
  EXPECT_EQ(Keys("\x08", {.ctrlHIsBackspace = true}), std::vector<int>{Backspace});
  EXPECT_EQ(Keys("\x7f", {.ctrlHIsBackspace = true}), std::vector<int>{Backspace});
}

TEST(KeyDecoder, LoneEscWaitsForTheFlush) {
  KeyDecoder d;
  InputEvent ev;
  d.Feed("\x1b");
  EXPECT_TRUE(d.Pending());
  EXPECT_FALSE(d.Next(ev));
  d.Feed("[");  // the rest of a sequence, in a later read
  EXPECT_FALSE(d.Next(ev));
  d.Feed("A");
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, Up);
  EXPECT_FALSE(d.Pending());

  d.Feed("\x1b");
  d.Flush();  // nothing came within the delay
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, Esc);
  d.Feed("a");  // typed after the delay: a plain letter, not Alt-A
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, 'a');
  EXPECT_FALSE(d.Next(ev));
}

TEST(KeyDecoder, OverlongSequenceIsDroppedToItsEnd) {
  std::string seq = "\x1b[" + std::string(500, '1') + "~z";
  KeyDecoder d;
  for (char c : seq) d.Feed(std::string_view(&c, 1));  // a byte at a time
  d.Flush();
  InputEvent ev;
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, 'z');
  EXPECT_FALSE(d.Next(ev));
}

TEST(KeyDecoder, ExtraSequencesFromTheTerminalDescription) {
  KeyDecoder d;
  d.AddSequence("\x1b[99~", F(7));
  d.AddSequence("\x1bOz", F(8));
  d.AddSequence("\x1b[A", F(9));  // a known sequence keeps its meaning
  d.Feed("\x1b[99~\x1bOz\x1b[A");
  std::vector<int> got;
  InputEvent ev;
  while (d.Next(ev)) got.push_back(ev.key);
  EXPECT_EQ(got, (std::vector<int>{F(7), F(8), Up}));
}

TEST(KeyDecoder, Utf8IntoCodePage437) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  };
  // clang-format off
  const Case cases[] = {
    {"e acute, shade, one half", "\xc3\xa9\xe2\x96\x91\xc2\xbd", {0x82, 0xB0, 0xAB}},
    {"house",                    "\xe2\x8c\x82",     {0x7F}},
    {"no glyph: euro sign",      "\xe2\x82\xac" "a", {keys::NotInCodePage, 'a'}},
    {"no glyphs: Japanese",      "\xe6\x97\xa5\xe6\x9c\xac", {keys::NotInCodePage, keys::NotInCodePage}},
    {"heart is not code 3",      "\xe2\x99\xa5",     {}},
    {"Greek beta as sharp s",    "\xce\xb2",         {0xE1}},
    {"truncated at the end",     "\xc3",             {}},
    {"broken, next byte kept",   "\xc3(",            {'('}},
    {"overlong",                 "\xc0\xaf" "b",     {'b'}},
    {"surrogate",                "\xed\xa0\x80" "c", {'c'}},
    {"past U+10FFFF",            "\xf4\x90\x80\x80", {}},
    {"C1 control",               "\xc2\x9b" "A",     {'A'}},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;

  // Every printable byte typed as its glyph comes back as itself.
  for (int b = 0x20; b < 256; ++b) {
    std::string utf8 = text::Cp437ToUtf8(std::string(1, static_cast<char>(b)));
    EXPECT_EQ(Keys(utf8), std::vector<int>{b}) << "byte " << b;
  }

  // A character split across two reads.
  KeyDecoder d;
  d.Feed("\xc2");
  EXPECT_TRUE(d.Pending());
  d.Feed("\xbd");
  InputEvent ev;
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.key, 0xAB);
}

TEST(KeyDecoder, MouseReports) {
  using K = MouseEvent::Kind;
  struct Case {
    const char* what;
    std::string bytes;
    K kind;
    int button, row, col;
    bool shift, ctrl, alt;
  };
  // clang-format off
  const Case cases[] = {
    {"SGR press left",     "\x1b[<0;10;5M",   K::Press,     1, 5, 10, false, false, false},
    {"SGR release left",   "\x1b[<0;10;5m",   K::Release,   1, 5, 10, false, false, false},
    {"SGR press right",    "\x1b[<2;80;25M",  K::Press,     3, 25, 80, false, false, false},
    {"SGR drag left",      "\x1b[<32;11;5M",  K::Move,      1, 5, 11, false, false, false},
    {"SGR move, no button", "\x1b[<35;11;6M", K::Move,      0, 6, 11, false, false, false},
    {"SGR wheel up",       "\x1b[<64;3;4M",   K::WheelUp,   0, 4, 3, false, false, false},
    {"SGR wheel down",     "\x1b[<65;3;4M",   K::WheelDown, 0, 4, 3, false, false, false},
    {"SGR shift",          "\x1b[<4;1;1M",    K::Press,     1, 1, 1, true, false, false},
    {"SGR ctrl",           "\x1b[<16;1;1M",   K::Press,     1, 1, 1, false, true, false},
    {"SGR alt",            "\x1b[<8;1;1M",    K::Press,     1, 1, 1, false, false, true},
    {"SGR beyond 223",     "\x1b[<0;300;200M", K::Press,    1, 200, 300, false, false, false},
    {"X10 press",          "\x1b[M !!",       K::Press,     1, 1, 1, false, false, false},
    {"X10 release",        "\x1b[M#*%",       K::Release,   0, 5, 10, false, false, false},
    {"urxvt press",        "\x1b[32;10;5M",   K::Press,     1, 5, 10, false, false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto evs = DecodeBytes(c.bytes);
    ASSERT_EQ(evs.size(), 1u) << c.what;
    ASSERT_EQ(evs[0].kind, InputEvent::Kind::Mouse) << c.what;
    const MouseEvent& m = evs[0].mouse;
    EXPECT_EQ(m.kind, c.kind) << c.what;
    EXPECT_EQ(m.button, c.button) << c.what;
    EXPECT_EQ(m.row, c.row) << c.what;
    EXPECT_EQ(m.col, c.col) << c.what;
    EXPECT_EQ(m.shift, c.shift) << c.what;
    EXPECT_EQ(m.ctrl, c.ctrl) << c.what;
    EXPECT_EQ(m.alt, c.alt) << c.what;
  }
  // Reports that mean nothing here: swallowed, the key after them kept.
  EXPECT_EQ(Keys("\x1b[<66;1;1Mq"), std::vector<int>{'q'});  // wheel sideways
  EXPECT_EQ(Keys("\x1b[<0;0;5Mq"), std::vector<int>{'q'});   // column 0
  EXPECT_EQ(Keys("\x1b[<0;5Mq"), std::vector<int>{'q'});     // too few numbers

  // A report split across reads.
  KeyDecoder d;
  d.Feed("\x1b[<0;1");
  d.Feed("2;7M");
  InputEvent ev;
  ASSERT_TRUE(d.Next(ev));
  EXPECT_EQ(ev.mouse.col, 12);
  EXPECT_EQ(ev.mouse.row, 7);
}

bool ValidKeyCode(int k) {
  if (k >= 32 && k <= 281) return true;
  if (k >= 283 && k <= 290) return true;
  if (k >= 577 && k <= 602) return true;
  if (k >= 1072 && k <= 1081) return true;
  if (k >= 1089 && k <= 1114) return true;
  if (k == keys::NotInCodePage) return true;
  for (int base : {2048, 2560, 3072, 3584})
    if (k > base && k <= base + 12) return true;
  return false;
}

// Every pair of bytes after each lead-in, and every single byte: only codes of
// the key table come out, never one of the mouse layer's (3 .. 14).
TEST(KeyDecoder, OnlyCodesOfTheKeyTableComeOut) {
  std::set<int> bad;
  for (const char* lead : {"", "\x1b", "\x1b[", "\x1bO", "\x1b[1;", "\x1b[27;5;", "\x1b[<"}) {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b) {
        std::string s = lead;
        s += static_cast<char>(a);
        s += static_cast<char>(b);
        for (const InputEvent& ev : DecodeBytes(s))
          if (ev.kind == InputEvent::Kind::Key && !ValidKeyCode(ev.key)) bad.insert(ev.key);
      }
  }
  EXPECT_TRUE(bad.empty()) << "first bad code: " << *bad.begin();
}

TEST(KeyDecoder, PlainKeysListed) {
  auto list = PlainKeys();
  ASSERT_EQ(list.size(), 3u);
  for (const PlainKey& p : list) {
    // Each stand-in key, pressed as its control byte, gives its code.
    std::string key = p.key;
    ASSERT_EQ(key.substr(0, 5), "Ctrl-");
    char byte = static_cast<char>(key[5] - 'A' + 1);
    EXPECT_EQ(Keys(std::string(1, byte)), std::vector<int>{p.code}) << p.key;
  }
}

}  // namespace
}  // namespace skelmar::term
