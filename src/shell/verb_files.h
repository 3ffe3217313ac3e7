// The record files for a command-line verb: opened as the interactive program
// opens them (a missing side file created, damaged keys rebuilt), without a
// screen, and closed when the verb ends.
#pragma once

#include <string>

namespace skelmar {

class VerbFiles {
 public:
  enum class Result {
    Open,     // all five files are open
    Held,     // another run of the program holds them
    Missing,  // there is no frequency list here (and none was to be made)
    Failed,   // a file could not be opened; the message says which and why
  };

  VerbFiles() = default;
  ~VerbFiles();  // closes the files
  VerbFiles(const VerbFiles&) = delete;
  VerbFiles& operator=(const VerbFiles&) = delete;

  // createList: make the frequency list when it is missing (an import);
  // otherwise a directory without one is Missing and nothing is created.
  // message: what to tell the user when the result is not Open.
  Result Open(bool createList, std::string* message);
};

}  // namespace skelmar
