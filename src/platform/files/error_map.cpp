// The one place that decides which error code of the service a failure of
// SQLite or of the operating system gives.
//
// Operating system (errno), at OPEN and CREATE and wherever SQLite reports one:
//   ENOENT                        2  FILE NOT FOUND
//   ENOTDIR, ENAMETOOLONG, ELOOP  3  PATH NOT FOUND
//   EMFILE, ENFILE                4  TOO MANY OPEN FILES
//   EACCES, EPERM, EROFS, ETXTBSY 5  ACCESS DENIED
//   ENOMEM                        8  INSUFFICIENT MEMORY
//   ENOSPC, EDQUOT               39  DISK FULL, detail what the system said ("No
//                                    space left on device"): the write is refused
//                                    and nothing is stored; callers test only
//                                    whether the code is 0.
//   EIO and others                5  ACCESS DENIED, detail names the system error.
//
// SQLite result codes:
//   SQLITE_BUSY, SQLITE_LOCKED    5  the file is held by another run (one run at
//                                    a time: the first run keeps an exclusive lock)
//   SQLITE_PERM, SQLITE_AUTH      5
//   SQLITE_READONLY*              5  file or directory cannot be written
//   SQLITE_FULL                  39  DISK FULL (see ENOSPC above); detail from
//                                    errno, else what SQLite said
//   SQLITE_IOERR*                 from errno as above; without errno 5
//   SQLITE_CANTOPEN*              from errno as above; without errno 2
//   SQLITE_NOMEM                  8
//   SQLITE_NOTADB                36  INVALID DATA FILE: not a database; a data
//                                    file with the program's mark in its header
//                                    but a wrong signature is said to have a
//                                    damaged header (MapNotADatabase)
//   SQLITE_CORRUPT*              36  a damaged page (detail: what SQLite said)
//   SQLITE_FORMAT, SQLITE_SCHEMA, SQLITE_MISMATCH, SQLITE_ERROR
//                                36  the file does not hold what the service
//                                    expects (an unknown collation, a missing
//                                    table or index, a bad value)
//   SQLITE_CONSTRAINT_UNIQUE     40  CREATES DUPLICATE KEY (a unique key)
//   SQLITE_CONSTRAINT (others)   36
//   SQLITE_TOOBIG, SQLITE_RANGE   8
//   anything else                36
//
// Decided by the service itself, not here: 27 when the stored layout differs
// from the program's, 46 when keys are missing, changed or do not match the
// records, 33/35 for reads and writes without a record, 37 for a file not open.
#include "platform/files/error_map.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace skelmar::files {

MappedError MapErrno(int err) {
  std::string what = std::strerror(err);
  switch (err) {
    case ENOENT:
      return {kFileNotFound, what};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return {kPathNotFound, what};
    case EMFILE:
    case ENFILE:
      return {kTooManyOpenFiles, what};
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return {kAccessDenied, what};
    case ENOMEM:
      return {kInsufficientMemory, what};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return {kDiskFull, what};
    default:
      return {kAccessDenied, what};
  }
}

MappedError MapNotADatabase(const char* path, std::uint32_t applicationId) {
  unsigned char h[72] = {};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  const bool whole = fd >= 0 && ::pread(fd, h, sizeof h, 0) == static_cast<ssize_t>(sizeof h);
  if (fd >= 0) ::close(fd);
  const std::uint32_t id = static_cast<std::uint32_t>(h[68]) << 24 |
                           static_cast<std::uint32_t>(h[69]) << 16 |
                           static_cast<std::uint32_t>(h[70]) << 8 | h[71];
  if (whole && id == applicationId && std::memcmp(h, "SQLite format 3", 16) != 0)
    return {kInvalidDataFile,
            "the file's header is damaged: its first bytes are not a data file's signature"};
  return {kInvalidDataFile, "not a data file of this program"};
}

MappedError MapSqliteError(int rc, int sysErrno, const char* message) {
  std::string msg = message ? message : "";
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return {kAccessDenied, kHeldByAnotherRun};
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return {kAccessDenied, msg};
    case SQLITE_READONLY:
      return {kAccessDenied, "the file or its directory cannot be written"};
    case SQLITE_FULL:
      if (sysErrno != 0) return {kDiskFull, std::strerror(sysErrno)};
      return {kDiskFull, msg.empty() ? "the disk is full" : msg};
    case SQLITE_IOERR:
      if (sysErrno != 0) return MapErrno(sysErrno);
      return {kAccessDenied, msg};
    case SQLITE_CANTOPEN:
      if (sysErrno != 0) return MapErrno(sysErrno);
      return {kFileNotFound, msg};
    case SQLITE_NOMEM:
      return {kInsufficientMemory, msg};
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
      return {kInsufficientMemory, msg};
    case SQLITE_NOTADB:
      return {kInvalidDataFile, "not a data file of this program"};
    case SQLITE_CORRUPT:
      return {kInvalidDataFile, msg.empty() ? "the data file is damaged" : msg};
    case SQLITE_CONSTRAINT:
      if (rc == SQLITE_CONSTRAINT_UNIQUE) return {kDuplicateKey, msg};
      return {kInvalidDataFile, msg};
    default:
      return {kInvalidDataFile, msg};
  }
}

}  // namespace skelmar::files
