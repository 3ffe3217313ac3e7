#include "shell/verbs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exchange/text.h"
#include "shell/verb_files.h"
#include "store/records.h"

namespace skelmar::verbs {

void Say(const std::string& text) {
  std::string line = "skelmar: " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

int Usage(const char* verb, const std::string& text) {
  Say(std::string(verb) + ": " + text + " (try skelmar " + verb + " --help)");
  return kUsage;
}

int Fail(const std::string& what, const std::string& why) {
  Say(what + ": " + why);
  return kFailed;
}

// A flag is stored with an empty value, so it is the pointer and not the text that tells whether
// it was given.
bool ParsedArgs::has(const char* name) const { return value(name) != nullptr; }

// The loop runs on after a match so that a repeated option takes its last value. The pointer leads
// into options and holds only while that vector is unchanged.
const std::string* ParsedArgs::value(const char* name) const {
  const std::string* found = nullptr;
  for (const auto& [n, v] : options)
    if (n == name) found = &v;
  return found;
}

// Does not stop at a mistake: it keeps the first error and reads on, so a --help later on the line
// is still found.
ParsedArgs ParseArgs(const Args& args, const std::vector<OptionDef>& known) {
  ParsedArgs p;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" stands for a standard stream and so counts as an operand, as does an empty
    // argument.
    if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
      p.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a == "--help" || a == "-h") {
      p.help = true;
      continue;
    }
    std::string name = a, value;
    bool inlineValue = false;
    // "--format=chirp" is split at the first "=", so the value may contain more of them. Short
    // options have no such form: "-o=x" is looked up whole and is unknown.
    if (std::size_t eq = a.find('='); a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    const OptionDef* option = nullptr;
    for (const OptionDef& s : known)
      if (name == s.name) option = &s;
    if (!option) {
      if (p.error.empty()) p.error = "unknown option " + name;
      continue;
    }
    if (option->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        if (p.error.empty()) p.error = name + " needs a value";
        continue;
      }
      // The next argument is taken whatever it looks like, which is what lets "-o -" work.
      // Advancing i keeps it from being read again as an operand.
      value = args[++i];
    } else if (!option->takesValue && inlineValue) {
      if (p.error.empty()) p.error = name + " takes no value";
      continue;
    }
    p.options.emplace_back(name, value);
  }
  return p;
}

std::optional<int> ReadVerbArgs(const VerbDef& verb, const Args& args, ParsedArgs* p) {
  *p = ParseArgs(args, verb.options);
  // Comes before the error check, so --help is answered even on a line with mistakes.
  if (p->help) {
    std::fputs(verb.help, stdout);
    return kDone;
  }
  if (!p->error.empty()) return Usage(verb.name, p->error);
  if (p->operands.size() != 1)
    return Usage(verb.name, p->operands.empty() ? verb.noOperand : verb.manyOperands);
  return std::nullopt;
}

std::string WrapWords(const std::string& first, const std::string& text, std::size_t indent,
                      std::size_t width) {
  std::string out, line = first;
  bool words = false;  // the line holds a word of text
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (words && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.assign(indent, ' ');
      words = false;
    }
    if (words) line += ' ';
    line += word;
    words = true;
  }
  return out + line + "\n";
}

std::string WrapUsage(const std::string& first, const std::string& text, std::size_t indent,
                      std::size_t width) {
  // The blanks inside brackets stand as a byte no usage text holds while
  // the words are wrapped.
  constexpr char kInside = '\x1f';
  std::string joined = text;
  int depth = 0;
  for (char& c : joined) {
    depth += c == '[' ? 1 : c == ']' ? -1 : 0;
    if (c == ' ' && depth > 0) c = kInside;
  }
  std::string out = WrapWords(first, joined, indent, width);
  for (char& c : out)
    if (c == kInside) c = ' ';
  return out;
}

bool ToField(const std::string& text, std::size_t most, std::string* bytes) {
  std::size_t bad = 0;
  std::string why;
  // The length is measured after conversion, when each character is one byte: "é" counts as one
  // although it takes two bytes in UTF-8.
  return exchange::Utf8ToCp437(text, *bytes, &bad, &why) && bytes->size() <= most;
}

std::optional<int> OpenRecordFiles(VerbFiles& files, NoList noList) {
  std::string message;
  switch (files.Open(noList == NoList::Create ? VerbFiles::Use::Write : VerbFiles::Use::Read,
                     &message)) {
    case VerbFiles::Result::Open:
      return std::nullopt;
    case VerbFiles::Result::Missing:
      if (noList == NoList::Empty && files.OpenEmpty(&message)) return std::nullopt;
      Say(message);
      return kFailed;
    case VerbFiles::Result::Held:
      Say(message);
      return kUsage;
    default:
      Say(message);
      return kFailed;
  }
}

// Compares device and inode numbers instead of names, so a record file is recognised through a
// symbolic link, a hard link or another spelling of its path. A path that stat cannot reach counts
// as not being one.
bool IsRecordFile(const std::string& path) {
  struct stat target {};
  if (path == "-" || ::stat(path.c_str(), &target) != 0) return false;
  for (const files::KeyedFile* file : kRecordFiles) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat f {};
      std::string name = std::string(file->def().diskName) + suffix;
      if (::stat(name.c_str(), &f) == 0 && f.st_dev == target.st_dev && f.st_ino == target.st_ino)
        return true;
    }
  }
  return false;
}

bool RefuseRecordFiles(std::initializer_list<const std::string*> paths) {
  for (const std::string* path : paths) {
    if (path && IsRecordFile(*path)) {
      Say(*path + ": is a record file of the list; nothing was written");
      return true;
    }
  }
  return false;
}

bool ReadWholeFile(const std::string& path, std::string* out, std::string* why) {
  struct Descriptor {
    int fd;
    // Closes the file on each return but leaves standard input open, and does nothing for the -1
    // of a failed open.
    ~Descriptor() {
      if (fd > STDIN_FILENO) ::close(fd);
    }
  } file{path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  int fd = file.fd;
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  out->clear();
  char buf[1 << 16];
  bool good = true;
  for (;;) {
    // A read may return fewer bytes than asked for, as from a pipe, so only 0 means the end. A
    // call interrupted by a signal is repeated.
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = std::strerror(errno);
      good = false;
      break;
    }
    if (n == 0) break;
    out->append(buf, static_cast<std::size_t>(n));
  }
  return good;
}

VerbOutput::VerbOutput(const std::string* file)
    : name_(file ? *file : std::string("standard output")),
      sink_(file ? std::make_unique<exchange::FileSink>(*file)
                 : std::make_unique<exchange::FileSink>(STDOUT_FILENO, name_)) {}

bool VerbOutput::ready(std::string* why) const {
  if (sink_->ok()) return true;
  *why = sink_->error();
  return false;
}

bool VerbOutput::finish(std::string* why) {
  if (sink_->Commit()) return true;
  *why = sink_->error();
  return false;
}

}  // namespace skelmar::verbs
