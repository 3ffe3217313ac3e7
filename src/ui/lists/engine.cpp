#include "ui/lists/engine.h"

namespace skelmar::browse {

int BUILDTABLE(std::uint32_t& target, files::KeyedFile& file, const files::Key& key) {
  if (CacheSwitch == 1) file.Cache(key, 0.25);
  if (FormAction == 4 && RefreshRequest == 0) {
    // Select mode: open on the first record at or after the value the caller
    // left in the buffer.
    io::SetByValue(file, key);
    io::Next(file);
    target = files::ErrorCode() == 0 ? file.Pointer() : 0;
    return 1;
  }
  return 3;
}

}  // namespace skelmar::browse
