// The service codes an import noted in SCANDATA: kept as readable text with
// every byte they hold, and finished at the next opening without doubling a
// code the list has.
#include "store/codes_due.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_dir.h"

namespace skelmar {
namespace {

using files::ErrorCode;

class CodesDueNote : public ::testing::Test {
 protected:
  CodesDueNote() {
    for (KeyedFile* f : {&SCANDATA, &SERLIST}) f->Create();
  }
  ~CodesDueNote() override {
    for (KeyedFile* f : {&SCANDATA, &SERLIST}) f->Close();
  }
  static SerlistRecord Code(const std::string& abvr, const std::string& serv) {
    SerlistRecord c;
    c.ABVR = abvr;
    c.SERV = serv;
    return c;
  }
  static std::vector<std::string> Listed() {
    std::vector<std::string> out;
    SERLIST.Set(SerlistRecord::SABVR);
    while (!SERLIST.Eof()) {
      SERLIST.Next();
      if (ErrorCode() != 0) break;
      out.push_back(SER.ABVR.str() + "=" + SER.SERV.str());
    }
    return out;
  }
  testutil::TempDir dir;
};

TEST_F(CodesDueNote, TheNoteKeepsEveryByteAndReadsAsText) {
  const std::vector<SerlistRecord> codes = {
      Code("CAF\x82", "Caf\x82 \\x41 back\\slash"),  // é, a backslash and what looks an escape
      Code("T\tB", "tab\tnew\nline\x1b[2J"),         // control bytes
      Code("WIDE", std::string(20, '\xdb')),         // a full field of one non-ASCII glyph
  };
  SCANDATA.BeginBatch();
  NoteCodesDue(codes);
  SCANDATA.EndBatch();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  SCANDATA.Close();
  SCANDATA.Open();
  const std::vector<SerlistRecord> read = skelmar::CodesDue();
  ASSERT_EQ(read.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    EXPECT_EQ(read[i].ABVR.view(), codes[i].ABVR.view()) << i;
    EXPECT_EQ(read[i].SERV.view(), codes[i].SERV.view()) << i;
  }
  // Another tool reads one line a code, in UTF-8, with no raw control byte.
  std::string note = SCANDATA.Note("service codes due");
  EXPECT_EQ(note.rfind("CAF\xc3\xa9\tCaf\xc3\xa9 \\x5Cx41 back\\x5Cslash\n", 0), 0u) << note;
  for (char c : note) EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20);
}

TEST_F(CodesDueNote, FinishingAddsWhatTheListLacksOnceAndForgetsTheNote) {
  SER = Code("POL", "Police as typed");
  SERLIST.Add();
  SCANDATA.BeginBatch();
  NoteCodesDue({Code("pol", "Police"), Code("FD", "Fire")});
  SCANDATA.EndBatch();
  KeyedFile* failed = nullptr;
  ASSERT_TRUE(AddCodesDue(&failed)) << files::ErrorDetail();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"FD=Fire", "POL=Police as typed"}));
  EXPECT_TRUE(skelmar::CodesDue().empty());
  EXPECT_TRUE(AddCodesDue(&failed));
  EXPECT_EQ(SERLIST.Records(), 2u);
  // SERLIST not open: the note stays for the next opening.
  SCANDATA.BeginBatch();
  NoteCodesDue({Code("WX", "Weather")});
  SCANDATA.EndBatch();
  SERLIST.Close();
  EXPECT_FALSE(AddCodesDue(&failed));
  EXPECT_EQ(failed, &SERLIST);
  EXPECT_EQ(skelmar::CodesDue().size(), 1u);
}

}  // namespace
}  // namespace skelmar
