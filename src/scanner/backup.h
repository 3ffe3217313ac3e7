// The backup of a scanner's channels, written before the list is programmed
// into it: native CSV, as `skelmar scanner read` writes it.
#pragma once

#include <string>
#include <vector>

#include "scanner/scanner.h"

namespace skelmar::scanner {

// The channels held (index 1..500; empty ones and [0] passed over) as the
// native CSV that scanner read writes.
std::string ChannelsCsv(const std::vector<Channel>& channels);

// Writes the channels to path, or, when path is empty, to
// scanner-backup-YYYYMMDD-HHMMSS.csv in the current directory, of the
// program's clock ("-2", "-3" and on when a file has that name already).
// Never over a file; whole and synced before it gets its name. *written: the
// file's name (also when it failed); false with *why.
bool WriteBackup(const std::vector<Channel>& channels, const std::string& path,
                 std::string* written, std::string* why);

}  // namespace skelmar::scanner
