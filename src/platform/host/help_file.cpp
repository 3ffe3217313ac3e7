#include "platform/host/help_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <sstream>

#include "platform/text/ascii.h"

namespace skelmar::host {

namespace {

// An open file, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string ProgramDirectory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<std::size_t>(n));
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash);
}

}  // namespace

HelpFile HelpFile::Parse(const std::string& text) {
  HelpFile hf;
  std::istringstream in(text);
  std::string line;
  HelpTopic* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(".topic", 0) == 0 && (line.size() == 6 || line[6] == ' ')) {
      std::string rest(text::TrimLine(std::string_view(line).substr(6)));
      std::size_t sp = rest.find(' ');
      std::string name = sp == std::string::npos ? rest : rest.substr(0, sp);
      if (name.empty()) {
        current = nullptr;
        continue;
      }
      HelpTopic& t = hf.topics_[text::UpperAscii(name)];
      t = HelpTopic{};
      t.name = name;
      t.title = sp == std::string::npos ? std::string{} : std::string(text::TrimLine(rest.substr(sp + 1)));
      current = &t;
      continue;
    }
    if (current) current->lines.push_back(line);
  }
  // Blank lines at the end of a topic are not part of it.
  for (auto& [_, t] : hf.topics_)
    while (!t.lines.empty() && text::TrimLine(t.lines.back()).empty()) t.lines.pop_back();
  return hf;
}

std::vector<std::string> HelpFile::SearchPath(const std::string& fileName) {
  std::vector<std::string> paths{fileName};
  std::string dir = ProgramDirectory();
  if (!dir.empty()) {
    paths.push_back(dir + "/" + fileName);
    paths.push_back(dir + "/../share/skelmar/" + fileName);  // an installed tree, wherever it is
  }
#ifdef SKELMAR_DATADIR
  paths.push_back(std::string(SKELMAR_DATADIR) + "/" + fileName);
#endif
  return paths;
}

std::optional<HelpFile> HelpFile::Load(const std::string& fileName) {
  for (const std::string& p : SearchPath(fileName)) {
    // Opened without waiting and taken only when it is a regular file: a
    // FIFO (which would hold F1 in open() until someone writes to it), a
    // device or a directory of that name is as good as no file there.
    Descriptor fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    std::string text;
    char buf[16384];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    return Parse(text);
  }
  return std::nullopt;
}

const HelpTopic* HelpFile::find(const std::string& name) const {
  auto it = topics_.find(text::UpperAscii(text::TrimLine(name)));
  return it == topics_.end() ? nullptr : &it->second;
}

std::vector<std::string> HelpFile::names() const {
  std::vector<std::string> v;
  for (const auto& [_, t] : topics_) v.push_back(t.name);
  return v;
}

}  // namespace skelmar::host
