// What the exchange formats read and write: frequency entries and service
// codes as the record files keep them (code page 437, fixed widths), and the
// problems found in a file, each with its line and column.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/records.h"

namespace skelmar::exchange {

// One SCANDATA record with its REMARKS memo.
struct Entry {
  ScandataRecord rec;
  FixedString<120> remarks;
  int line = 0;          // line of the file it was read from
  std::string category;  // code page 437: description for a service code the list lacks
};

// A blank record (blanks and zeros), as CLEAR leaves the buffer.
Entry BlankEntry();

// One SERLIST record.
struct ServiceCode {
  FixedString<20> SERV;
  FixedString<5> ABVR;
  int line = 0;                   // line of the file it was read from
  bool fromServicesFile = false;  // that file is the services file, not the list
};

// Something wrong in a file: where (line and column from 1; column 0 when it
// is about the whole line) and why.
struct Problem {
  int line = 0;
  int column = 0;
  std::string why;
};

// "12:3: why" or "12: why": the place and reason as a message shows them
// after the file's name.
std::string Describe(const Problem& p);

}  // namespace skelmar::exchange
