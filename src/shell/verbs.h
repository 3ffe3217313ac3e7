// The command-line verbs, one file each; the arguments after the verb's name.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exchange/sink.h"

namespace skelmar {
class VerbFiles;
}

namespace skelmar::verbs {

using Args = std::vector<std::string>;

int Import(const Args& args);
int Export(const Args& args);
int Report(const Args& args);
int Check(const Args& args);
int Find(const Args& args);
int Scanner(const Args& args);

// Shared by the verbs.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

// "skelmar: " + text on standard error.
void Say(const std::string& text);
// A usage error of the verb: the text, then a pointer to its --help. kUsage.
int Usage(const char* verb, const std::string& text);
// The work failed: "what: why" on standard error. kFailed.
int Fail(const std::string& what, const std::string& why);

// Options of a verb: its flags and options with a value, read from args.
struct OptionDef {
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
ParsedArgs ParseArgs(const Args& args, const std::vector<OptionDef>& known);

// A verb that takes one operand: its name, its --help text, its options, and
// the usage errors without an operand and with more than one.
struct VerbDef {
  const char* name;
  const char* help;
  std::vector<OptionDef> options;
  const char* noOperand;
  const char* manyOperands;
};
// Reads the verb's arguments into *p. The exit status when the verb is over
// before its work: --help printed (kDone), or a usage error said (kUsage);
// nullopt when *p holds valid options and the one operand.
std::optional<int> ReadVerbArgs(const VerbDef& verb, const Args& args, ParsedArgs* p);

// Text for --help: `first` as it stands, then the words of text, a blank
// between each, broken into lines of at most `width` columns, the lines after
// the first indented by `indent` blanks; every line ends in a line feed.
std::string WrapWords(const std::string& first, const std::string& text, std::size_t indent,
                      std::size_t width = 79);

// A usage line: as WrapWords, but an option in brackets ("[--state ST]") is
// one word, never broken.
std::string WrapUsage(const std::string& first, const std::string& text, std::size_t indent,
                      std::size_t width = 79);

// UTF-8 text as the code page 437 bytes of a record field: false when it has
// a character the code page lacks or needs more than `most` bytes.
bool ToField(const std::string& text, std::size_t most, std::string* bytes);

// When there is no frequency list in the directory.
enum class NoList {
  Fails,   // the verb fails, and nothing is created
  Create,  // the list is made (an import)
  Empty,   // the verb goes on over an empty list held in memory, nothing created (a dry run)
};
// Opens the record files for a verb: to write for Create (an import), to read
// otherwise, leaving them as they were found (VerbFiles::Use). The exit status
// when the verb cannot go on, its message said (kUsage when another run of the program holds them,
// kFailed otherwise); nullopt when it can.
std::optional<int> OpenRecordFiles(VerbFiles& files, NoList noList);

// True when path names one of the record files of the current directory (or
// their journals): a verb never writes its output over them.
bool IsRecordFile(const std::string& path);
// True, with the message said, when one of the paths a verb is to write
// names a record file (null paths are options not given).
bool RefuseRecordFiles(std::initializer_list<const std::string*> paths);

// A whole file, or standard input for "-". False with *why set.
bool ReadWholeFile(const std::string& path, std::string* out, std::string* why);

// Where a verb writes: a file, a device or standard output, which gets the
// output only once it is complete (exchange::FileSink).
class VerbOutput {
 public:
  explicit VerbOutput(const std::string* file);  // nullptr: standard output
  exchange::FileSink& sink() { return *sink_; }
  // What messages call the destination: the file's name or "standard output".
  const std::string& name() const { return name_; }
  // False, with *why, when the destination cannot be written.
  bool ready(std::string* why) const;
  // Puts the output in place; false with *why.
  bool finish(std::string* why);

 private:
  std::string name_;
  std::unique_ptr<exchange::FileSink> sink_;
};

}  // namespace skelmar::verbs
