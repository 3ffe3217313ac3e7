// skelmar import FILE: adds the entries of a list file in one transaction,
// storing them as they are read.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/text.h"
#include "shell/open_files.h"
#include "shell/verb_files.h"
#include "shell/verbs.h"
#include "store/records.h"

namespace skelmar::verbs {

namespace {

// The formats come from the table of formats.
const VerbDef& Verb() {
  using exchange::FormatRow;
  using exchange::Way;
  static const std::string help =
      WrapUsage("Usage: skelmar import FILE ",
                "[--format " + exchange::FormatNames(Way::Import, &FormatRow::name, "|") +
                    "] [--dry-run] [--allow-duplicates] [--skip-bad] [--services FILE] "
                    "[--county NAME] [--state ST] [--no-clash]",
                22) +
      "Adds the entries of FILE (- for standard input) to the frequency list, all or\n"
      "nothing: a bad row is reported with its line and column and nothing is stored.\n"
      "\n"
      "  --format F          the kind of file; recognised from its header line when\n"
      "                      not given\n"
      "  --dry-run           print what would be added and store nothing\n"
      "  --allow-duplicates  add entries whose name and frequency are already in the\n"
      "                      list (or earlier in the file); otherwise they are skipped\n"
      "  --skip-bad          skip bad rows (listing each) instead of storing nothing\n"
      "  --services FILE     service codes (SERV,ABVR) to add with their descriptions\n"
      "  --county NAME       county of a RadioReference file's entries\n"
      "  --state ST          state of a RadioReference file's entries\n"
      "  --no-clash          skip entries whose bank and channel an entry of the list\n"
      "                      (or one earlier in the file) holds; otherwise each such\n"
      "                      clash is said and the entry is added\n"
      "Service codes the entries name that the service list lacks are added.\n";
  static const VerbDef verb = {
      "import",
      help.c_str(),
      {{"--format", true},
       {"--dry-run", false},
       {"--allow-duplicates", false},
       {"--skip-bad", false},
       {"--services", true},
       {"--county", true},
       {"--state", true},
       {"--no-clash", false}},
      "no file to import",
      "one file at a time",
  };
  return verb;
}

using exchange::Problem;

std::string At(const std::string& file, const Problem& p) {
  return file + ":" + exchange::Describe(p);
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The bytes of the file to import, mapped rather than read into memory:
// what the reader has passed is given back as it goes, so a long file takes
// no more memory than a short one. Standard input and other files that cannot
// be mapped are copied into a temporary file first.
class MappedInput {
 public:
  bool Open(const std::string& path, std::string* why) {
    int fd = path == "-" ? ::dup(STDIN_FILENO) : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Failed(why);
    Descriptor file{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Failed(why);
    if (!S_ISREG(st.st_mode)) {
      // Copied whole into an unlinked temporary file, which is then mapped.
      spool_.reset(std::tmpfile());
      if (!spool_) return Failed(why);
      char buf[1 << 16];
      for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failed(why);
        if (n == 0) break;
        if (std::fwrite(buf, 1, static_cast<std::size_t>(n), spool_.get()) !=
            static_cast<std::size_t>(n))
          return Failed(why);
      }
      if (std::fflush(spool_.get()) != 0) return Failed(why);
      file.fd = ::dup(::fileno(spool_.get()));
      if (file.fd < 0 || ::fstat(file.fd, &st) != 0) return Failed(why);
    }
    size_ = static_cast<std::size_t>(st.st_size);
    if (size_ == 0) return true;
    void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (m == MAP_FAILED) return Failed(why);
    data_ = static_cast<const char*>(m);
    ::madvise(m, size_, MADV_SEQUENTIAL);
    return true;
  }
  ~MappedInput() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
  }

  std::string_view bytes() const { return {data_ ? data_ : "", size_}; }

  // The reader is done with the bytes before offset.
  void DoneBefore(std::size_t offset) {
    static const std::size_t kPage = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    constexpr std::size_t kStep = std::size_t{2} << 20;
    const std::size_t upTo = offset / kPage * kPage;
    if (!data_ || upTo < released_ + kStep) return;
    ::madvise(const_cast<char*>(data_) + released_, upTo - released_, MADV_DONTNEED);
    released_ = upTo;
  }

 private:
  struct Descriptor {
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  };
  static bool Failed(std::string* why) {
    *why = std::strerror(errno);
    return false;
  }
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> spool_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t released_ = 0;
};

// Messages kept aside in a temporary file, in order, to be written out once
// it is known which are to be told: memory does not grow with them (should
// no temporary file be had, they stay in memory). Each is stored with its
// length, so one may hold any byte.
class Spool {
 public:
  void Add(const std::string& text) {
    const auto n = static_cast<std::uint32_t>(text.size());
    buffer_.append(reinterpret_cast<const char*>(&n), sizeof n);
    buffer_ += text;
    ++count_;
    if (buffer_.size() >= (std::size_t{1} << 20)) Flush();
  }
  std::size_t count() const { return count_; }
  // Says each message (with suffix after it), the lines as Say writes them
  // but many to a write: a long list of clashes or duplicates is not a
  // write a line.
  void SayEach(std::string_view suffix = {}) {
    std::string lines;
    auto flush = [&] {
      std::fwrite(lines.data(), 1, lines.size(), stderr);
      lines.clear();
    };
    Each([&](const std::string& text) {
      lines.append("skelmar: ").append(text).append(suffix).push_back('\n');
      if (lines.size() >= (std::size_t{1} << 16)) flush();
    });
    flush();
  }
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
  // To the temporary file, made at the first flush; kept in memory without one.
  void Flush() {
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
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  bool noFile_ = false;
  std::string buffer_;
  std::size_t count_ = 0;
};

// The record files this run made, taken away again when it stores nothing:
// a failed import leaves the directory as it found it.
class MadeFiles {
 public:
  MadeFiles() {
    for (const files::KeyedFile* f : kRecordFiles)
      if (::access(f->def().diskName, F_OK) != 0) made_.push_back(f->def().diskName);
  }
  void Remove() {
    G_CLOSEFILES();
    for (const std::string& name : made_)
      for (const char* side : {"", "-wal", "-shm"}) ::unlink((name + side).c_str());
    made_.clear();
  }

 private:
  std::vector<std::string> made_;
};

std::string WouldAdd(const std::string& path, const exchange::Entry& e) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%10s  bank %u channel %u",
                exchange::FormatFrequency(e.rec.FREQ.units()).c_str(), e.rec.BANK, e.rec.CHANNEL);
  std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
  std::string code = exchange::Cp437ToUtf8Trimmed(e.rec.SERVABVR.view());
  return path + ":" + std::to_string(e.line) + ": would add \"" + name + "\" " +
         std::string(name.size() < 30 ? 30 - name.size() : 0, ' ') + numbers +
         (code.empty() ? "" : "  service " + code) + "\n";
}

// Clashes of bank and channel: an entry given a bank (above 0) and channel
// that a stored entry, or one earlier in the file, already holds is said with
// its line and the entry holding it; with refuse it is passed over. The slots
// the list held are read once from the bank key alone (at most one a slot).
class ClashCheck {
 public:
  ClashCheck(const std::string& path, bool refuse, bool dryRun)
      : path_(path), refuse_(refuse), dryRun_(dryRun) {}

  bool ReadList(std::string* why) {
    if (!SCANDATA.IsOpen() || SCANDATA.Records() == 0) return true;
    SCANDATA.KeyValues(ScandataRecord::BY_BANK, [&](std::uint32_t recno, const void* record) {
      const auto& r = *static_cast<const ScandataRecord*>(record);
      if (r.BANK > 0) stored_.emplace(Slot{r.BANK, r.CHANNEL}, recno);
      return true;
    });
    if (files::ErrorCode() == 0) return true;
    *why = files::Error();
    return false;
  }

  // Whether the entry is to be added; a clash is kept in said.
  bool Admit(const exchange::Entry& e, Spool& said) {
    if (e.rec.BANK == 0) return true;
    const Slot slot{e.rec.BANK, e.rec.CHANNEL};
    const std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
    std::string holder;
    if (auto it = stored_.find(slot); it != stored_.end()) {
      SCANDATA.Get(it->second);
      holder = "\"" + exchange::Cp437ToUtf8Trimmed(SCA.NAME.view()) + "\" in the list";
    } else if (auto at = inFile_.find(slot); at != inFile_.end()) {
      holder = "\"" + at->second.first + "\" of line " + std::to_string(at->second.second);
    }
    if (holder.empty()) {
      inFile_.emplace(slot, std::make_pair(name, e.line));
      return true;
    }
    said.Add(path_ + ":" + std::to_string(e.line) + ": \"" + name + "\": bank " +
             std::to_string(e.rec.BANK) + " channel " + std::to_string(e.rec.CHANNEL) +
             " is held by " + holder +
             (refuse_ ? "; skipped" : dryRun_ ? "; would be added all the same"
                                              : "; added all the same"));
    return !refuse_;
  }

 private:
  using Slot = std::pair<int, int>;
  const std::string& path_;
  bool refuse_, dryRun_;
  std::map<Slot, std::uint32_t> stored_;                 // a record holding each slot
  std::map<Slot, std::pair<std::string, int>> inFile_;  // name and line
};

}  // namespace

int Import(const Args& args) {
  ParsedArgs p;
  if (std::optional<int> over = ReadVerbArgs(Verb(), args, &p)) return *over;
  const std::string& path = p.operands[0];
  std::optional<exchange::Format> format;
  if (const std::string* f = p.value("--format")) {
    format = exchange::FormatNamed(*f);
    if (!format || !exchange::Can(exchange::RowOf(*format), exchange::Way::Import))
      return Usage("import", "--format is " + exchange::FormatChoice(exchange::Way::Import,
                                                                     &exchange::FormatRow::name));
  }
  exchange::ReadOptions read;
  if (const std::string* c = p.value("--county")) read.county = *c;
  if (const std::string* s = p.value("--state")) read.state = *s;
  std::string bytes;
  if (!ToField(read.county, 20, &bytes))
    return Usage("import", "--county takes a county of up to 20 characters");
  if (!ToField(read.state, 2, &bytes))
    return Usage("import", "--state takes a state of two letters");
  const bool dryRun = p.has("--dry-run");
  const bool skipBad = p.has("--skip-bad");

  std::string why;
  MappedInput input;
  if (!input.Open(path, &why)) return Fail(path, why);
  // The services file is small: read whole first, its faults told after the
  // list's.
  const std::string* servicesPath = p.value("--services");
  std::optional<std::string> servicesUnread;
  exchange::ServicesResult codes;
  if (servicesPath) {
    std::string text;
    if (!ReadWholeFile(*servicesPath, &text, &why))
      servicesUnread = why;
    else
      codes = exchange::ReadServices(text);
  }
  const bool servicesGood = !servicesUnread && !codes.fatal;

  // The rows are checked and stored as they are read, into one batch that is
  // committed only when every row was good (or skipped) and every write was.
  // A dry run gives its batch up; so does any failure.
  VerbFiles files;
  MadeFiles made;
  bool listOpen = false;
  if (servicesGood) {
    if (std::optional<int> over = OpenRecordFiles(files, dryRun ? NoList::Empty : NoList::Create))
      return *over;
    listOpen = SCANDATA.IsOpen();
  }
  exchange::ImportRun run(codes.codes, p.has("--allow-duplicates"), listOpen);
  const bool refuseClashes = p.has("--no-clash");
  ClashCheck clash(path, refuseClashes, dryRun);
  Spool bad, duplicates, wouldAdd, clashes;
  if (servicesGood && !clash.ReadList(&why)) return Fail(kScandataDef.diskName, why);
  run.Admit([&](const exchange::Entry& e) { return clash.Admit(e, clashes); });
  bool storing = servicesGood && (skipBad || codes.bad.empty());
  std::string failure;  // a read or write of the list that failed
  if (storing && !run.Begin(&failure)) storing = false;
  exchange::ReadResult rows = exchange::ReadEntries(
      input.bytes(), format, read,
      [&](exchange::Entry& e, std::size_t at) {
        input.DoneBefore(at);
        if (!storing) return;
        Problem d;
        switch (run.Take(e, &d, &failure)) {
          case exchange::ImportRun::Took::Added:
            if (dryRun) wouldAdd.Add(WouldAdd(path, e));
            break;
          case exchange::ImportRun::Took::Duplicate:
            duplicates.Add(At(path, d));
            break;
          case exchange::ImportRun::Took::Refused:  // the clash check said why
            break;
          case exchange::ImportRun::Took::Failed:
            storing = false;
            break;
        }
      },
      [&](const Problem& b, std::size_t at) {
        input.DoneBefore(at);
        bad.Add(At(path, b));
        if (!skipBad) storing = false;
      });
  auto nothingStored = [&](int status) {
    run.Abandon();
    made.Remove();
    return status;
  };
  if (rows.fatal) {
    bad.SayEach();
    Say(At(path, *rows.fatal));
    Say(path + ": nothing was stored");
    return nothingStored(kFailed);
  }
  for (const Problem& n : rows.notes) Say(At(path, n));
  if (servicesUnread) return nothingStored(Fail(*servicesPath, *servicesUnread));
  const std::size_t badRows = bad.count() + codes.bad.size();
  if (codes.fatal) {
    bad.SayEach();
    for (const Problem& b : codes.bad) Say(At(*servicesPath, b));
    Say(At(*servicesPath, *codes.fatal));
    Say(path + ": nothing was stored");
    return nothingStored(kFailed);
  }
  if (badRows > 0) {
    const char* suffix = skipBad ? "; row skipped" : "";
    bad.SayEach(suffix);
    for (const Problem& b : codes.bad) Say(At(*servicesPath, b) + suffix);
    if (!skipBad) {
      Say(path + ": " + Plural(badRows, "bad row", "bad rows") + "; nothing was stored");
      return nothingStored(kFailed);
    }
  }
  duplicates.SayEach();
  clashes.SayEach();
  for (const exchange::ServiceCode& c : run.services()) {
    const std::string& file = c.fromServicesFile ? *servicesPath : path;
    std::string where = c.line > 0 ? file + ":" + std::to_string(c.line) : file;
    Say(where + ": service code " + exchange::Cp437ToUtf8Trimmed(c.ABVR.view()) +
        (dryRun ? " would be added as \"" : " added as \"") +
        exchange::Cp437ToUtf8Trimmed(c.SERV.view()) + "\"");
  }
  if (!failure.empty()) return nothingStored(Fail(path, failure));

  std::string summary = Plural(run.added(), "entry", "entries") + ", " +
                        Plural(run.services().size(), "service code", "service codes");
  std::string skipped;
  if (duplicates.count() > 0)
    skipped += "; " + Plural(duplicates.count(), "duplicate", "duplicates") + " skipped";
  if (skipBad && badRows > 0) skipped += "; " + Plural(badRows, "bad row", "bad rows") + " skipped";
  if (refuseClashes && clashes.count() > 0)
    skipped += "; " + Plural(clashes.count(), "clash", "clashes") + " skipped";

  if (dryRun) {
    run.Abandon();
    wouldAdd.Each(
        [](const std::string& line) { std::fwrite(line.data(), 1, line.size(), stdout); });
    std::printf("%s: dry run: %s would be added%s; nothing was stored\n", path.c_str(),
                summary.c_str(), skipped.c_str());
    return kDone;
  }
  if (!run.Commit(&why)) return Fail(path, why);
  std::printf("%s: %s added%s\n", path.c_str(), summary.c_str(), skipped.c_str());
  return kDone;
}

}  // namespace skelmar::verbs
