#include "platform/host/spool.h"

#include <unistd.h>

namespace skelmar::host {

void Spool::Add(const std::string& text) {
  const auto n = static_cast<std::uint32_t>(text.size());
  buffer_.append(reinterpret_cast<const char*>(&n), sizeof n);
  buffer_ += text;
  ++count_;
  if (buffer_.size() >= (std::size_t{1} << 20)) Flush();
}

// To the temporary file, made at the first flush; kept in memory without one.
void Spool::Flush() {
  if (buffer_.empty()) return;
  if (!file_ && !noFile_) {
    file_.reset(std::tmpfile());
    noFile_ = !file_;
  }
  if (!file_ || noFile_) return;
  const long before = std::ftell(file_.get());
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size() ||
      std::fflush(file_.get()) != 0) {
    // Full: what the file holds is kept, the rest stays in memory.
    if (::ftruncate(::fileno(file_.get()), before) != 0) file_.reset();
    noFile_ = true;
    return;
  }
  buffer_.clear();
}

}  // namespace skelmar::host
