// The order of key text: the collation KEYTEXT of the record files.
//
// a-z are taken as A-Z, every other byte as it is, and the shorter value is
// continued with blanks, so values stored without their trailing blanks
// compare as the full-width fields do. Another connection to a data file
// (a tool, a test) registers it under kKeyTextCollation before it touches a
// key.
#pragma once

namespace skelmar::files {

inline constexpr const char* kKeyTextCollation = "KEYTEXT";

// An sqlite3 collation callback.
int CompareKeyText(void* unused, int n1, const void* v1, int n2, const void* v2);

}  // namespace skelmar::files
