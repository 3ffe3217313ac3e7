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

// Closes the five files (the end of the program).
void G_CLOSEFILES();

}  // namespace skelmar
