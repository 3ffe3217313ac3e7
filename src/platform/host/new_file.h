// Writing a file that must not replace one: a backup, a file the user names
// for something kept.
#pragma once

#include <string>
#include <string_view>

namespace skelmar::host {

// Writes bytes to a new file at path: whole and synced under a temporary
// name beside it, and only then given its name, never over a file that is
// there (EEXIST then). The file gets the permissions a new file gets (umask).
// 0 when it is in place, else the errno of what failed; nothing is left
// behind on failure.
int WriteNewFile(const std::string& path, std::string_view bytes);

}  // namespace skelmar::host
