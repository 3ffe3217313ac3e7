// Opening the record files at start-up: create what is missing, rebuild keys
// that are damaged, stop with a message naming the file for anything else.
#pragma once

#include "platform/files/keyed_file.h"

namespace skelmar {

// Opens the five files in order (SCANDATA, SERLIST, INFILE, DEFAULTS, PRTCTL),
// setting CreateIfMissing before each. Does nothing when SkipFileOpening is
// not 0.
void G_OPENFILES();

// Opens one file, showing "OPENING:" and its name on row 25 when a name is
// given. closeOnly: only close it.
void OPEN1FILE(files::KeyedFile& file, const char* name = nullptr, int closeOnly = 0);

// A read of a file failed other than at the end of a key (a damaged page):
// a STOP names the file with what SQLite said; Esc ends the program, Enter
// rebuilds the file, keeping every record that can still be read, and the
// read goes on (true). When the file cannot be rebuilt the program ends.
// G_OPENFILES installs it as the keyed-file service's damage handler.
bool FILEDAMAGED(files::KeyedFile& file);

// Closes the five files (the end of the program).
void G_CLOSEFILES();

}  // namespace skelmar
