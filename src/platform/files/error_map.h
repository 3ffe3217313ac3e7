// How failures of SQLite and of the operating system become the keyed-file
// service's error codes. The whole mapping lives in error_map.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace skelmar::files {

// Codes of the service that its own code sets by number.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInsufficientMemory = 8;
inline constexpr int kLayoutMismatch = 27;
inline constexpr int kRecordNotAvailable = 33;
inline constexpr int kEndOfFile = 34;
inline constexpr int kRecordNotFound = 35;
inline constexpr int kInvalidDataFile = 36;
inline constexpr int kFileNotOpen = 37;
inline constexpr int kDiskFull = 39;
inline constexpr int kDuplicateKey = 40;
inline constexpr int kKeysMustBeRebuilt = 46;

// The detail of error 5 when another run of the program holds the file.
inline constexpr const char* kHeldByAnotherRun = "the file is in use by another run of the program";

struct MappedError {
  int code;
  std::string detail;  // what happened, in words, for the message
};

// A failed SQLite call: rc is the extended result code, sysErrno the value of
// sqlite3_system_errno() (0 when unknown), message sqlite3_errmsg().
MappedError MapSqliteError(int rc, int sysErrno, const char* message);

// A failed system call on the data file or its directory.
MappedError MapErrno(int err);

// SQLite's "not a database" (SQLITE_NOTADB) for the data file at path, told
// by its header read without SQLite: a file that still carries the
// program's mark (applicationId, where SQLite keeps it) but not SQLite's
// signature at its start is one of ours whose header is damaged; anything
// else is a file of another kind.
MappedError MapNotADatabase(const char* path, std::uint32_t applicationId);

}  // namespace skelmar::files
