// Help files: plain text with named topics.
//
// Format: a line ".topic NAME Title words" starts the topic NAME (names are
// compared without regard to case); the lines that follow, up to the next
// ".topic" line, are its text. Lines starting with "#" before the first topic
// are comments. Text is UTF-8 in the file; characters of code page 437 are
// shown as such.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace skelmar::host {

struct HelpTopic {
  std::string name;
  std::string title;
  std::vector<std::string> lines;
};

class HelpFile {
 public:
  // Parses help text; never fails (a file without topics has none).
  static HelpFile Parse(const std::string& text);
  // Reads the named file from the first place that has it: the current
  // directory, then beside the running program, then the data directory of
  // the tree the program is installed in (../share/skelmar), then the data
  // directory chosen when it was built. nullopt when none has it; a name that
  // is not a regular file there (a FIFO, a device, a directory) counts as none.
  static std::optional<HelpFile> Load(const std::string& fileName);
  // Where Load would look, in order.
  static std::vector<std::string> SearchPath(const std::string& fileName);

  const HelpTopic* find(const std::string& name) const;
  std::size_t size() const { return topics_.size(); }
  std::vector<std::string> names() const;

 private:
  std::map<std::string, HelpTopic> topics_;  // by upper-case name
};

}  // namespace skelmar::host
