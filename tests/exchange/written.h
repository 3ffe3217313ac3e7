// Entries written in a format, for the tests of the formats' writers.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/formats.h"

namespace skelmar::exchange {

// What the writer of format makes of the entries; each note it gives goes to
// *notes when there is one. The write must succeed.
inline std::string Written(Format format, const std::vector<Entry>& entries,
                           std::vector<std::string>* notes = nullptr) {
  StringSink out;
  WriteOptions options;
  options.note = [notes](const std::string& n) {
    if (notes) notes->push_back(n);
  };
  EXPECT_TRUE(WriteEntries(
      format,
      [&](const EntryVisitor& visit) {
        for (const Entry& e : entries) visit(e);
        return true;
      },
      out, options));
  return out.str();
}

}  // namespace skelmar::exchange
