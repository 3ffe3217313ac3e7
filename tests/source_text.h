// A file of the source tree as the documents' tests read it.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace skelmar::testing {

// The file's text (relative to the top of the tree) with every run of white
// space one blank, so a list read across a line break is found as one line.
inline std::string Flattened(const std::string& relative) {
  std::ifstream in(std::string(SKELMAR_SOURCE_DIR) + "/" + relative);
  std::ostringstream all;
  all << in.rdbuf();
  std::string flat;
  for (char c : all.str()) {
    const bool blank = c == ' ' || c == '\n' || c == '\t';
    if (!blank)
      flat += c;
    else if (!flat.empty() && flat.back() != ' ')
      flat += ' ';
  }
  return flat;
}

}  // namespace skelmar::testing
