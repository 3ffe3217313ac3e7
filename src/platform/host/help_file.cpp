#include "platform/host/help_file.h"

#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <sstream>

namespace skelmar::host {

namespace {

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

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
      std::string rest = Trim(line.substr(6));
      std::size_t sp = rest.find(' ');
      std::string name = sp == std::string::npos ? rest : rest.substr(0, sp);
      if (name.empty()) {
        current = nullptr;
        continue;
      }
      HelpTopic& t = hf.topics_[Upper(name)];
      t = HelpTopic{};
      t.name = name;
      t.title = sp == std::string::npos ? std::string{} : Trim(rest.substr(sp + 1));
      current = &t;
      continue;
    }
    if (current) current->lines.push_back(line);
  }
  // Blank lines at the end of a topic are not part of it.
  for (auto& [_, t] : hf.topics_)
    while (!t.lines.empty() && Trim(t.lines.back()).empty()) t.lines.pop_back();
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
    std::ifstream f(p, std::ios::binary);
    if (!f) continue;
    std::ostringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str());
  }
  return std::nullopt;
}

const HelpTopic* HelpFile::find(const std::string& name) const {
  auto it = topics_.find(Upper(Trim(name)));
  return it == topics_.end() ? nullptr : &it->second;
}

std::vector<std::string> HelpFile::names() const {
  std::vector<std::string> v;
  for (const auto& [_, t] : topics_) v.push_back(t.name);
  return v;
}

}  // namespace skelmar::host
