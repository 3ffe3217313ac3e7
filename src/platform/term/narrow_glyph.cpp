#include "platform/term/narrow_glyph.h"

namespace skelmar::term {

NarrowGlyph Cp437ToNarrow(std::uint8_t byte) {
  // clang-format off
  static constexpr char kLow[33] = " @@*`**~#o#mf!!*+,|!PS_|-.+,L--.";     // 0x00 .. 0x1F
  static constexpr char kLowAcs[33] = "    1  1        11      1111  11";  // 1: an ACS letter
  static constexpr char kHigh[49] = "CueaaaaceeeiiiAAEaAooouuyOUc}YPfaiounNao?--24!<>";  // 0x80 .. 0xAF
  static constexpr char kBox[49] = "aaaxuuukkuxkjjjkmvwtqnttmlvwtqnvvwwmmllnnjl00000";   // 0xB0 .. 0xDF
  static constexpr char kGreek[33] = "aBG{SsutFTOd8fen=gzy()/~f~~vn2~ ";   // 0xE0 .. 0xFF
  static constexpr char kGreekAcs[33] = "   1             111    111   1 ";
  // clang-format on
  if (byte < 0x20) return {kLow[byte], kLowAcs[byte] == '1'};
  if (byte < 0x7F) return {static_cast<char>(byte), false};
  if (byte == 0x7F) return {'^', false};
  if (byte < 0xB0) return {kHigh[byte - 0x80], byte == 0x9C};
  if (byte < 0xE0) return {kBox[byte - 0xB0], true};
  return {kGreek[byte - 0xE0], kGreekAcs[byte - 0xE0] == '1'};
}

}  // namespace skelmar::term
