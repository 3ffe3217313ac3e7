// The bytes of a file, for the tests that compare what was written.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace skelmar {

// The file's bytes as they are; empty when it cannot be read.
inline std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace skelmar
