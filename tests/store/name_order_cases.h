// Names in the order of the keys (code page 437 bytes over the field's full
// width, a-z taken as A-Z), where a text collation would order them another
// way: for the tests of the lists and the reports that show them.
#pragma once

#include <string>
#include <vector>

namespace skelmar::testutil {

inline const std::vector<std::string>& NamesInKeyOrder() {
  static const std::vector<std::string> names = {
      // A control byte (Ctrl-V types one) is below the blank: before it, so
      // before the shorter text as well.
      "Ab\x01", "Ab\x01x", "ab", "Ab x",
      // Letters outside ASCII in their code page order: \u00fc \u00e9 \u00c4 \u00c9 \u00dc
      // \u00a3 \u00f1 \u00d1 (81h 82h 8Eh 90h 9Ah 9Ch A4h A5h), all after z.
      "Z\x81", "z\x82", "Z\x8e", "Z\x90", "Z\x9a", "Z\x9c", "Z\xa4", "Z\xa5",
      // [ \ _ ` after the letters (5Bh..60h).
      "[Club]", "\\Slash", "_Low", "`Tick",
  };
  return names;
}

}  // namespace skelmar::testutil
