#include "shell/cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/term/signals.h"
#include "shell/verbs.h"
#include "store/records.h"
#include "ui/stop.h"

namespace skelmar {

namespace {

const char kUsageText[] =
    "Usage: skelmar [-C DIR] [VERB [ARGS]]\n"
    "Without a verb, starts Skelmar on the frequency list in the current directory.\n"
    "\n"
    "Verbs:\n"
    "  import FILE   add the entries of a native, CHIRP or RadioReference CSV file\n"
    "  export FILE   write every entry as native CSV, CHIRP CSV or gqrx bookmarks\n"
    "  report NAME   write a report (name, frequency, state, service, codes, bank,\n"
    "                pocket) to standard output or a file\n"
    "Run skelmar VERB --help for the options of each.\n"
    "\n"
    "Options:\n"
    "  -C DIR     work in DIR, as if started there\n"
    "  --version  show the version\n"
    "  --help     show this text\n"
    "\n"
    "Exit status: 0 done, 1 the work failed, 2 bad usage or the files are in use\n"
    "by another run of the program.\n";

struct Verb {
  const char* name;
  int (*run)(const verbs::Args&);
};
const Verb kVerbs[] = {
    {"import", verbs::Import},
    {"export", verbs::Export},
    {"report", verbs::Report},
};

}  // namespace

std::optional<int> RunCommandLine(int argc, char** argv, int* rest) {
  int i = 1;
  while (i < argc) {
    std::string a = argv[i];
    if (a == "--help") {
      std::fputs(kUsageText, stdout);
      return verbs::kDone;
    }
    if (a == "--version") {
      std::puts(VersionText().c_str());
      return verbs::kDone;
    }
    if (a == "-C" || (a.size() > 2 && a.compare(0, 2, "-C") == 0)) {
      std::string dir = a.size() > 2 ? a.substr(2) : "";
      if (a.size() == 2) {
        if (i + 1 >= argc) {
          verbs::Say("-C needs a directory (try skelmar --help)");
          return verbs::kUsage;
        }
        dir = argv[++i];
      }
      if (::chdir(dir.c_str()) != 0) {
        verbs::Say(dir + ": " + std::strerror(errno));
        return verbs::kUsage;
      }
      ++i;
      continue;
    }
    break;
  }
  if (i < argc) {
    for (const Verb& v : kVerbs) {
      if (std::strcmp(argv[i], v.name) == 0) {
        term::UnblockEndingSignals();
        return v.run(verbs::Args(argv + i + 1, argv + argc));
      }
    }
    if (argv[i][0] != '-') {
      verbs::Say(std::string("unknown verb ") + argv[i] + " (try skelmar --help)");
      return verbs::kUsage;
    }
  }
  *rest = i;
  return std::nullopt;
}

namespace verbs {

void Say(const std::string& text) {
  std::string line = "skelmar: " + text + "\n";
  std::fputs(line.c_str(), stderr);
}

int Usage(const char* verb, const std::string& text) {
  Say(std::string(verb) + ": " + text + " (try skelmar " + verb + " --help)");
  return kUsage;
}

bool ParsedArgs::has(const char* name) const { return value(name) != nullptr; }

const std::string* ParsedArgs::value(const char* name) const {
  const std::string* found = nullptr;
  for (const auto& [n, v] : options)
    if (n == name) found = &v;
  return found;
}

ParsedArgs ParseArgs(const Args& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs p;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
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
    if (std::size_t eq = a.find('='); a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
      inlineValue = true;
    }
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs)
      if (name == s.name) spec = &s;
    if (!spec) {
      if (p.error.empty()) p.error = "unknown option " + name;
      continue;
    }
    if (spec->takesValue && !inlineValue) {
      if (i + 1 >= args.size()) {
        if (p.error.empty()) p.error = name + " needs a value";
        continue;
      }
      value = args[++i];
    } else if (!spec->takesValue && inlineValue) {
      if (p.error.empty()) p.error = name + " takes no value";
      continue;
    }
    p.options.emplace_back(name, value);
  }
  return p;
}

bool IsRecordFile(const std::string& path) {
  struct stat target {};
  if (path == "-" || ::stat(path.c_str(), &target) != 0) return false;
  for (const files::FileDef* def :
       {&kScandataDef, &kSerlistDef, &kInfileDef, &kDefaultsDef, &kPrtctlDef}) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      struct stat f {};
      std::string name = std::string(def->diskName) + suffix;
      if (::stat(name.c_str(), &f) == 0 && f.st_dev == target.st_dev && f.st_ino == target.st_ino)
        return true;
    }
  }
  return false;
}

bool ReadWholeFile(const std::string& path, std::string* out, std::string* why) {
  struct Descriptor {
    int fd;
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

}  // namespace verbs

}  // namespace skelmar
