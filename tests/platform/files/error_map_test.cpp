// What a full disk and the other failures of the system become.
#include "platform/files/error_map.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <string>

#include "platform/files/keyed_file.h"

namespace skelmar::files {
namespace {

// A full disk is said as one, never as a refused access, whichever way it
// comes: from a system call, from SQLite with the system's errno, or from
// SQLite alone (a write its file layer refused).
TEST(ErrorMap, AFullDiskIsSaidAsOne) {
  struct Case {
    const char* what;
    MappedError got;
    std::string detail;
  };
  const Case cases[] = {
      {"ENOSPC", MapErrno(ENOSPC), "No space left on device"},
      {"EDQUOT", MapErrno(EDQUOT), "Disk quota exceeded"},
      {"SQLITE_FULL with errno", MapSqliteError(SQLITE_FULL, ENOSPC, "database or disk is full"),
       "No space left on device"},
      {"SQLITE_FULL alone", MapSqliteError(SQLITE_FULL, 0, "database or disk is full"),
       "database or disk is full"},
      {"SQLITE_IOERR_WRITE with errno",
       MapSqliteError(SQLITE_IOERR_WRITE, ENOSPC, "disk I/O error"), "No space left on device"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.code, kDiskFull) << c.what;
    EXPECT_STREQ(ErrorText(c.got.code), "DISK FULL") << c.what;
    EXPECT_EQ(c.got.detail, c.detail) << c.what;
  }
  // A refused access stays one.
  EXPECT_EQ(MapErrno(EACCES).code, kAccessDenied);
  EXPECT_EQ(MapErrno(EROFS).code, kAccessDenied);
}

}  // namespace
}  // namespace skelmar::files
