// What a shell command prints on standard output, for tests that look at the
// record files with other tools (the stock sqlite3 shell, Python).
#pragma once

#include <cstdio>
#include <string>

namespace skelmar::testutil {

inline std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

}  // namespace skelmar::testutil
