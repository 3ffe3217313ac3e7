// Where an export or report goes: bytes gathered in a buffer and handed on in
// large pieces.
#pragma once

#include <cstdio>
#include <memory>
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

// A temporary file without a name: made in the temporary directory ($TMPDIR,
// else /tmp) and known only by the descriptor kept here, so nothing another
// user puts under a name there (a symbolic link) is ever written through. It
// goes with the descriptor.
class TempFile {
 public:
  TempFile();
  ~TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The directory, for messages.
  const std::string& directory() const { return dir_; }
  // What the system said when the file could not be made.
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  std::string dir_;
  std::string error_;
};

// A verb's output, which reaches its destination only when Commit succeeds.
//
// A regular file, or a name where nothing is yet: the bytes go to a temporary
// file beside it (for a symbolic link to a regular file, beside the file it
// names), which Commit renames over it; until then the old file stays as it
// was. Anything else -- standard output, a FIFO, a character device such as
// a terminal, a printer or /dev/full -- is never replaced: it is opened at
// once, so that a destination that cannot be written fails before the work,
// and Commit writes the bytes in place, kept until then in a TempFile.
// Without Commit (a failure on the way) nothing reaches the destination.
class FileSink : public Sink {
 public:
  explicit FileSink(std::string path);
  // A descriptor the caller keeps open (standard output), written in place;
  // name is what messages call it.
  FileSink(int fd, std::string name);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // False when the destination cannot be written or the temporary file
  // could not be made; error() says why.
  bool ok() const { return fd_ >= 0; }
  // The destination is a terminal.
  bool terminal() const { return terminal_; }
  // The temporary file, for a writer that writes it itself (the report
  // writer, through a copy of the descriptor): what it writes there comes
  // after what was flushed from buffer().
  int descriptor() const { return fd_; }
  // Flushes and puts the bytes in place: a file is synced and renamed over
  // the old one, a destination written in place gets them now. False with
  // error() set on a failure.
  bool Commit();
  // What the system said about the last failure ("No space left on device").
  const std::string& error() const { return error_; }

 protected:
  bool Put(std::string_view bytes) override;

 private:
  void InPlace();
  bool CopyInPlace();

  std::string path_;
  std::string target_;  // the file renamed over: path_, or the file a link names
  std::string temp_;    // the temporary file beside path_, "" for one in place
  int fd_ = -1;         // the temporary file (staged_'s for one in place)
  int dest_ = -1;       // the destination written in place
  bool ownsDest_ = false;
  bool terminal_ = false;
  std::unique_ptr<TempFile> staged_;  // the bytes for a destination in place
  std::string error_;
};

}  // namespace skelmar::exchange
