// The command-line verbs, one file each; the arguments after the verb's name.
#pragma once

#include <string>
#include <vector>

namespace skelmar::verbs {

using Args = std::vector<std::string>;

int Import(const Args& args);
int Export(const Args& args);
int Report(const Args& args);

// Shared by the verbs.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// "skelmar: " + text on standard error.
void Say(const std::string& text);
// A usage error of the verb: the text, then a pointer to its --help. kUsage.
int Usage(const char* verb, const std::string& text);

// Options of a verb: its flags and options with a value, read from args.
struct OptionSpec {
  const char* name;  // "--format", "-o"
  bool takesValue;
};
struct ParsedArgs {
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;  // in order given
  bool help = false;
  std::string error;  // a usage error
  bool has(const char* name) const;
  const std::string* value(const char* name) const;  // the last one given
};
ParsedArgs ParseArgs(const Args& args, const std::vector<OptionSpec>& specs);

// True when path names one of the record files of the current directory (or
// their journals): a verb never writes its output over them.
bool IsRecordFile(const std::string& path);

// A whole file, or standard input for "-". False with *why set.
bool ReadWholeFile(const std::string& path, std::string* out, std::string* why);

}  // namespace skelmar::verbs
