// Where an export or report goes: bytes gathered in a buffer and handed on in
// large pieces.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace skelmar::exchange {

class Sink {
 public:
  virtual ~Sink() = default;
  // Writers append here and call Spill after each row.
  std::string& buffer() { return buf_; }
  void Spill() {
    if (buf_.size() >= (1u << 20)) Flush();
  }
  // Hands on what the buffer holds; false once a write has failed.
  bool Flush();
  bool failed() const { return failed_; }

 protected:
  virtual bool Put(std::string_view bytes) = 0;

 private:
  std::string buf_;
  bool failed_ = false;
};

// Everything in memory (tests, the dry run).
class StringSink : public Sink {
 public:
  const std::string& str() {
    Flush();
    return text_;
  }

 protected:
  bool Put(std::string_view bytes) override {
    text_.append(bytes);
    return true;
  }

 private:
  std::string text_;
};

// A file that appears under its name only when Commit succeeds: the bytes go
// to a temporary file beside it, which Commit renames; without Commit (a
// failure on the way) the temporary file is removed and a file of that name
// that existed before is left as it was.
class FileSink : public Sink {
 public:
  explicit FileSink(std::string path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  bool ok() const { return fd_ >= 0; }  // the temporary file could be made
  // Flushes, syncs and renames; false with error() set on a failure.
  bool Commit();
  // What the system said about the last failure ("No space left on device").
  const std::string& error() const { return error_; }

 protected:
  bool Put(std::string_view bytes) override;

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::string error_;
};

// Standard output (or any descriptor the caller owns).
class DescriptorSink : public Sink {
 public:
  explicit DescriptorSink(int fd) : fd_(fd) {}
  const std::string& error() const { return error_; }

 protected:
  bool Put(std::string_view bytes) override;

 private:
  int fd_;
  std::string error_;
};

}  // namespace skelmar::exchange
