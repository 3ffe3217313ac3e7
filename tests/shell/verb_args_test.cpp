// The arguments of a verb as every verb reads them: options with and without
// values, operands, --help, the first usage error; and UTF-8 text measured as
// the code page 437 bytes a record field keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/verbs.h"

namespace skelmar::verbs {
namespace {

const VerbDef kTry = {
    "try",
    "Usage: skelmar try FILE\n",
    {{"--format", true}, {"--dry-run", false}, {"-o", true}},
    "no file",
    "one file at a time",
};

// Runs ReadVerbArgs with standard output and error caught.
struct Read {
  std::optional<int> over;
  ParsedArgs p;
  std::string out, err;
};
Read ReadOf(const Args& args) {
  Read r;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  r.over = ReadVerbArgs(kTry, args, &r.p);
  r.out = ::testing::internal::GetCapturedStdout();
  r.err = ::testing::internal::GetCapturedStderr();
  return r;
}

TEST(VerbArgs, OptionsAndTheOneOperand) {
  struct Case {
    Args args;
    const char* operand;
    const char* format;  // the --format in effect
  } cases[] = {
      {{"a.csv", "--format", "chirp", "--dry-run"}, "a.csv", "chirp"},
      {{"--format=gqrx", "--format", "native", "a"}, "a", "native"},  // the last one given
      {{"--", "--dry-run"}, "--dry-run", "(not given)"},              // options ended
      {{"-"}, "-", "(not given)"},                                    // standard input
  };
  for (const Case& c : cases) {
    Read r = ReadOf(c.args);
    ASSERT_EQ(r.over, std::nullopt) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    ASSERT_EQ(r.p.operands.size(), 1u);
    EXPECT_EQ(r.p.operands[0], c.operand);
    const std::string* format = r.p.value("--format");
    EXPECT_EQ(format ? *format : "(not given)", c.format) << c.operand;
  }
}

TEST(VerbArgs, HelpOrTheFirstUsageErrorEndsTheVerb) {
  struct Case {
    Args args;
    int status;
    const char* err;
  } cases[] = {
      {{"-o"}, kUsage, "skelmar: try: -o needs a value (try skelmar try --help)\n"},
      {{"a", "--dry-run=yes"},
       kUsage,
       "skelmar: try: --dry-run takes no value (try skelmar try --help)\n"},
      {{"a", "--colour", "--size"},
       kUsage,
       "skelmar: try: unknown option --colour (try skelmar try --help)\n"},
      {{}, kUsage, "skelmar: try: no file (try skelmar try --help)\n"},
      {{"a", "b"}, kUsage, "skelmar: try: one file at a time (try skelmar try --help)\n"},
      {{"--colour", "a", "b", "-h"}, kDone, ""},  // help before any error
  };
  for (const Case& c : cases) {
    Read r = ReadOf(c.args);
    EXPECT_EQ(r.over, c.status) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.status == kDone ? kTry.help : "") << c.err;
  }
}

TEST(VerbArgs, FieldTextIsMeasuredInCodePage437Bytes) {
  struct Case {
    const char* text;
    std::size_t most;
    bool fits;
  } cases[] = {
      {"", 2, true},
      {"MO", 2, true},
      {"MOX", 2, false},
      {"\xC3\xA9\xC3\xA9", 2, true},  // two letters of two UTF-8 bytes each
      {"\xE2\x98\x83", 5, false},     // a snowman: no such character in the code page
  };
  for (const Case& c : cases) {
    std::string bytes;
    EXPECT_EQ(ToField(c.text, c.most, &bytes), c.fits) << c.text;
    if (c.fits) {
      EXPECT_LE(bytes.size(), c.most);
    }
  }
}

}  // namespace
}  // namespace skelmar::verbs
