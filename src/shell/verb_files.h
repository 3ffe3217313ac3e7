// The record files for a command-line verb: opened as the interactive program
// opens them (a missing side file created, damaged keys rebuilt), or, for a
// verb that only reads, so that they are left as they were found; without a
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
  enum class Use {
    // The verb only reads (export, report, a dry run): nothing is written to
    // the files or made beside them -- a missing side file, or one found
    // empty, is read as an empty one -- and nothing the verb writes is stored
    // (files::KeyedFile::OpenToRead). A directory without a list is Missing.
    // Only a repair writes: keys that must be rebuilt, an import that ended
    // between its two files.
    Read,
    // The verb stores (an import): the list and the side files are made when
    // missing.
    Write,
  };

  VerbFiles() = default;
  ~VerbFiles();  // closes the files
  VerbFiles(const VerbFiles&) = delete;
  VerbFiles& operator=(const VerbFiles&) = delete;

  // message: what to tell the user when the result is not Open.
  Result Open(Use use, std::string* message);
  // Where there is no list: the five files read as empty ones, held in memory
  // (a dry run); nothing is made on disk. False, with the message, when they
  // cannot be had.
  bool OpenEmpty(std::string* message);
};

}  // namespace skelmar
