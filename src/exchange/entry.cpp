#include "exchange/entry.h"

#include <cstring>

namespace skelmar::exchange {

Entry BlankEntry() {
  Entry e;
  std::memset(&e.rec, ' ', sizeof e.rec);
  e.rec.FREQ.clear();
  e.rec.BANK = 0;
  e.rec.CHANNEL = 0;
  e.remarks.clear();
  return e;
}

std::string Describe(const Problem& p) {
  std::string s = std::to_string(p.line);
  if (p.column > 0) s += ":" + std::to_string(p.column);
  return s + ": " + p.why;
}

}  // namespace skelmar::exchange
