// The bytes of a file to read through once, mapped rather than read into
// memory: what the reader has passed is given back as it goes, so a long file
// takes no more memory than a short one. Standard input ("-") and other files
// that cannot be mapped (a pipe, a FIFO, a terminal) are copied into an
// unlinked temporary file first.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace skelmar::host {

class MappedInput {
 public:
  MappedInput() = default;
  ~MappedInput();
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;

  // False with *why what the system said.
  bool Open(const std::string& path, std::string* why);

  std::string_view bytes() const { return {data_ ? data_ : "", size_}; }

  // The reader is done with the bytes before offset.
  void DoneBefore(std::size_t offset);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> spool_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

}  // namespace skelmar::host
