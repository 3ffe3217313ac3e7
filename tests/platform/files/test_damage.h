// Damage done to a closed data file, as a failing disk or a stray write
// would: one page of a b-tree made unreadable.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace skelmar::testutil {

// The page numbers of the leaf pages of a table or index ("records",
// "BY_NAME"), in the order of the b-tree.
inline std::vector<std::int64_t> LeafPages(const std::string& file, const std::string& btree) {
  std::vector<std::int64_t> pages;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 AND pagetype = 'leaf'", -1,
                       &s, nullptr);
    sqlite3_bind_text(s, 1, btree.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(s) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return pages;
}

// Overwrites the page header of the middle leaf page of a b-tree; returns the
// page number, or 0 when the b-tree has fewer than three leaf pages.
inline std::int64_t DamageMiddleLeaf(const std::string& file, const std::string& btree) {
  std::vector<std::int64_t> pages = LeafPages(file, btree);
  if (pages.size() < 3) return 0;
  std::int64_t page = pages[pages.size() / 2];
  std::int64_t pageSize = 4096;
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) pageSize = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
  }
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp((page - 1) * pageSize);
  const char junk[8] = {0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f};
  f.write(junk, sizeof junk);
  return f ? page : 0;
}

}  // namespace skelmar::testutil
