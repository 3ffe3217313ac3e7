// Messages kept aside in a temporary file, in order, to be written out once
// it is known which are to be told: memory does not grow with them (should
// no temporary file be had, they stay in memory). Each is stored with its
// length, so one may hold any byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace skelmar::host {

class Spool {
 public:
  void Add(const std::string& text);
  std::size_t count() const { return count_; }
  // Hands each message to put, in order.
  template <typename Put>
  void Each(Put&& put) {
    Flush();
    std::string text;
    if (file_) {
      std::rewind(file_.get());
      std::uint32_t n = 0;
      while (std::fread(&n, sizeof n, 1, file_.get()) == 1) {
        text.resize(n);
        if (n > 0 && std::fread(text.data(), 1, n, file_.get()) != n) break;
        put(text);
      }
    }
    for (std::size_t at = 0; at + sizeof(std::uint32_t) <= buffer_.size();) {
      std::uint32_t n = 0;
      std::memcpy(&n, buffer_.data() + at, sizeof n);
      at += sizeof n;
      put(buffer_.substr(at, n));
      at += n;
    }
  }

 private:
  void Flush();
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  bool noFile_ = false;
  std::string buffer_;
  std::size_t count_ = 0;
};

}  // namespace skelmar::host
