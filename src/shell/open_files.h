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
// given. closeOnly: only close it. Beyond creating a missing file and
// rebuilding keys: a file found empty in place (0 bytes) is told with a STOP
// naming it before it is made anew, but on a first start in a directory that
// held no other record file; a file of the program's own that cannot be read
// (cut short) is offered to be rebuilt from what can still be read.
void OPEN1FILE(files::KeyedFile& file, const char* name = nullptr, int closeOnly = 0);

// A read of a file failed other than at the end of a key (a damaged page):
// a STOP names the file with what SQLite said; Esc ends the program, Enter
// rebuilds the file, keeping every record that can still be read, and the
// read goes on (true). When the file cannot be rebuilt the program ends.
// G_OPENFILES installs it as the keyed-file service's damage handler.
bool FILEDAMAGED(files::KeyedFile& file);

// Which of the five record files are in place now (bit i for
// kRecordFiles[i]; a link counts, whatever it points to).
unsigned RecordFilesPresent();
// Whether an empty file found in place of `file` is news to tell the user:
// some other record file was in place (present, from RecordFilesPresent
// before the opening began), so it is not the first start in a directory
// that held no list.
bool EmptyFileIsNews(const files::KeyedFile& file, unsigned present);

// Closes the five files (the end of the program).
void G_CLOSEFILES();

}  // namespace skelmar
