// Reads, positions and writes of the keyed-file service.
#include "platform/files/keyed_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files/test_record.h"
#include "test_dir.h"

namespace skelmar::testutil {
namespace {

using files::ErrorCode;
using files::Fill;
using Recnos = std::vector<std::uint32_t>;

class KeyedFileTest : public ::testing::Test {
 protected:
  KeyedFileTest() {
    t.file.Create();
    EXPECT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  }
  ~KeyedFileTest() override { t.file.Close(); }

  // Adds the names in order; record n holds names[n-1].
  void AddNames(const std::vector<std::string>& names) {
    for (const auto& n : names) ASSERT_NE(t.Add(n), 0u) << n;
  }

  TempDir dir;
  TestFile t;
};

TEST_F(KeyedFileTest, RecordRoundTripWithMemo) {
  ASSERT_EQ(t.Add("Alpha", -999999999, 255, "abc", "first memo"), 1u);
  ASSERT_EQ(t.Add("Beta", 999999999, 0, "", ""), 2u);
  EXPECT_EQ(t.file.Records(), 2u);
  t.file.Clear(Fill::Blank);
  t.file.Get(1);
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.rec.NAME.view(), "Alpha   ");
  EXPECT_EQ(t.rec.NUM.units(), -999999999);
  EXPECT_EQ(t.rec.BANK, 255);
  EXPECT_EQ(t.rec.CODE.view(), "abc");
  EXPECT_EQ(t.memo.view(), "first memo      ");
  t.file.Get(2);
  EXPECT_EQ(t.rec.NUM.units(), 999999999);
  EXPECT_EQ(t.rec.NUM.toString(), "99999.9999");
  EXPECT_TRUE(t.memo.blank());

  // Survives close and open.
  t.file.Close();
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.file.Records(), 2u);
  t.file.Get(1);
  EXPECT_EQ(t.rec.NUM.units(), -999999999);
  EXPECT_EQ(t.memo.str(), "first memo");
}

// Key rule 2: a-z folded, other bytes as they are, full width with trailing
// blanks; rule 1: equal values by record number.
TEST_F(KeyedFileTest, NameOrder) {
  // clang-format off
  AddNames({
      "abc",       // 1  equal to 3 and 5 (case)
      "ABCD",      // 2  longer than ABC: after it
      "ABC",       // 3
      "AB",        // 4  prefix: before ABC
      "aBc",       // 5
      "AB!",       // 6  '!' is above the blank: after AB, before ABC
      "9",         // 7  digits before letters
      "\x82t\x82", // 8  a byte above 7Fh ("\u00e9t\u00e9"): after everything ASCII
  });
  // clang-format on
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{7, 4, 6, 1, 3, 5, 2, 8}));
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadBackward(), (Recnos{8, 2, 5, 3, 1, 6, 4, 7}));
}

// Rule 2 where it is the padded code page 437 bytes and not any text
// collation: letters outside ASCII in their code page order, "[ \ ] ^ _ `"
// after the letters, a control byte below the blank before the blank (so
// before the shorter text). Each group is stored backwards and read in the
// order given.
TEST_F(KeyedFileTest, NameOrderIsThePaddedCodePageBytes) {
  struct Case {
    const char* why;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"letters outside ASCII in code page order: \u00fc \u00e9 \u00c4 \u00c9 \u00dc \u00a3 "
       "\u00f1 \u00d1",
       {"Z\x81", "Z\x82", "Z\x8e", "Z\x90", "Z\x9a", "Z\x9c", "Z\xa4", "Z\xa5"}},
      {"[ \\ ] ^ _ ` after the letters, a-z taken as A-Z",
       {"A", "z", "[", "\\", "]", "^", "_", "`", "{"}},
      {"a control byte below the blank before the blank and the shorter text",
       {"AB\x01", "AB", "AB!"}},
      {"inside the text too", {"Ab\x01x", "Ab x", "AB\x7f"}},
  };
  for (const Case& c : cases) {
    t.file.Close();
    std::remove("TESTFILE.DAT");
    t.file.Create();
    Recnos expected(c.order.size());
    for (std::size_t i = c.order.size(); i-- > 0;) expected[i] = t.Add(c.order[i]);
    t.file.Set(t.byName);
    EXPECT_EQ(t.ReadForward(), expected) << c.why;
    // SET to each value finds it: a search binds the bytes the key holds.
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      t.rec.NAME = c.order[i];
      t.file.Set(t.byName, t.byName);
      t.file.Next();
      EXPECT_EQ(t.file.Pointer(), expected[i]) << c.why << " " << i;
    }
  }
}

// Rule 3 (signed decimals) and rule 4 (all-empty records absent).
TEST_F(KeyedFileTest, NumberOrderAndEmptyKeys) {
  ASSERT_EQ(t.Add("B", 15000), 1u);
  ASSERT_EQ(t.Add("A", -15000), 2u);
  ASSERT_EQ(t.Add("", 0), 3u);   // empty in both keys
  ASSERT_EQ(t.Add("A", 0), 4u);  // NUM 0 but a name: in BY_NUM
  ASSERT_EQ(t.Add("", -1), 5u);  // blank name but a number
  ASSERT_EQ(t.Add("A", 15000), 6u);
  t.file.Set(t.byNum);
  EXPECT_EQ(t.ReadForward(), (Recnos{2, 5, 4, 6, 1}));
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{2, 4, 6, 1}));

  // A PUT that gives record 3 a value enters it; one that empties it again
  // takes it out.
  t.file.Get(3);
  t.rec.NAME = "AA";
  t.file.Put();
  ASSERT_EQ(ErrorCode(), 0);
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{2, 4, 6, 3, 1}));
  t.file.Get(3);
  t.rec.NAME = "";
  t.file.Put();
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{2, 4, 6, 1}));
  EXPECT_EQ(t.file.Records(), 6u);
}

// A PUT sets only the sort columns it changes: after PUTs of one key field,
// of several, of none, and of a name's case alone, every key reads in the
// order of the records as they now are, also after the file is opened anew.
TEST_F(KeyedFileTest, PutChangesOnlyTheKeysOfTheFieldsItChanges) {
  ASSERT_EQ(t.Add("delta", 40000, 1, "D"), 1u);
  ASSERT_EQ(t.Add("alpha", 10000, 2, "A"), 2u);
  ASSERT_EQ(t.Add("charlie", 30000, 3, "C"), 3u);
  struct Case {
    std::uint32_t recno;
    const char* name;
    std::int64_t num;
    int bank;
    const char* code;
    Recnos byName, byNum;
  } cases[] = {
      {1, "delta", 40000, 9, "D", {2, 3, 1}, {2, 3, 1}},     // BANK: in no key
      {2, "alpha", 50000, 2, "A", {2, 3, 1}, {3, 1, 2}},     // NUM alone
      {3, "bravo", 30000, 3, "C", {2, 3, 1}, {3, 1, 2}},     // NAME alone
      {3, "BRAVO", 30000, 3, "C", {2, 3, 1}, {3, 1, 2}},     // case alone: same sort bytes
      {1, "echo", 20000, 1, "B", {2, 3, 1}, {1, 3, 2}},      // every key field
      {2, "zulu", 10000, 2, "Z", {3, 1, 2}, {2, 1, 3}},      // again, back to a lower number
  };
  auto check = [&](const Case& c) {
    t.file.Set(t.byName);
    EXPECT_EQ(t.ReadForward(), c.byName) << c.name;
    t.file.Set(t.byNum);
    EXPECT_EQ(t.ReadForward(), c.byNum) << c.name;
    t.file.Clear(Fill::Blank);
    t.rec.CODE = c.code;
    t.file.Get(t.byCode);
    EXPECT_EQ(ErrorCode(), 0) << c.code;
    EXPECT_EQ(t.file.Pointer(), c.recno) << c.code;
    EXPECT_EQ(t.rec.NAME.str(), c.name);
  };
  for (const Case& c : cases) {
    t.file.Get(c.recno);
    t.rec.NAME = c.name;
    t.rec.NUM.setUnits(c.num);
    t.rec.BANK = static_cast<std::uint8_t>(c.bank);
    t.rec.CODE = c.code;
    t.file.Put();
    ASSERT_EQ(ErrorCode(), 0) << c.name << " " << files::ErrorDetail();
    check(c);
  }
  t.file.Close();
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0);
  check(cases[std::size(cases) - 1]);
  t.rec.CODE = "A";  // the code record 2 gave up is free for another
  t.file.Get(t.byCode);
  EXPECT_NE(ErrorCode(), 0);
}

TEST_F(KeyedFileTest, EofAndBofOnEmptyFile) {
  t.file.Set(t.byName);
  EXPECT_TRUE(t.file.Eof());
  EXPECT_TRUE(t.file.Bof());
  t.rec.NAME = "keep";
  t.file.Next();
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(t.rec.NAME.str(), "keep");
  t.file.Previous();
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(t.file.Records(), 0u);
}

TEST_F(KeyedFileTest, EofAndBofAtBothEnds) {
  AddNames({"C", "A", "B"});
  t.file.Set(t.byName);
  EXPECT_FALSE(t.file.Eof());
  t.file.Next();  // A
  EXPECT_EQ(t.file.Pointer(), 2u);
  EXPECT_FALSE(t.file.Eof());
  t.file.Next();  // B
  t.file.Next();  // C, the last
  EXPECT_EQ(t.file.Pointer(), 1u);
  EXPECT_TRUE(t.file.Eof());
  t.file.Previous();  // back to B
  EXPECT_EQ(t.file.Pointer(), 3u);
  t.file.Previous();  // A, the first
  EXPECT_EQ(t.file.Pointer(), 2u);
  EXPECT_TRUE(t.file.Bof());
  t.rec.NAME = "keep";
  t.file.Previous();
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(t.rec.NAME.str(), "keep");

  // SET(key) then PREVIOUS reads the last record.
  t.file.Set(t.byName);
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 1u);
  // SET(key, key) beyond the last value: nothing follows.
  t.rec.NAME = "D";
  t.file.Set(t.byName, t.byName);
  EXPECT_TRUE(t.file.Eof());
}

TEST_F(KeyedFileTest, SetByValueAndFills) {
  AddNames({"B", "D", "B", "F"});
  t.rec.NAME = "b";
  t.file.Set(t.byName, t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{1, 3, 2, 4}));
  t.rec.NAME = "C";
  t.file.Set(t.byName, t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{2, 4}));
  t.rec.NAME = "D";  // PREVIOUS from a value reads the last record not above it
  t.file.Set(t.byName, t.byName);
  EXPECT_EQ(t.ReadBackward(), (Recnos{2, 3, 1}));

  t.file.Clear(Fill::Lowest);
  t.file.Set(t.byName, t.byName);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 1u);
  t.file.Clear(Fill::Highest);
  t.file.Set(t.byName, t.byName);
  EXPECT_TRUE(t.file.Eof());
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 4u);
  t.file.Clear(Fill::Highest);
  t.file.Set(t.byNum, t.byNum);
  EXPECT_TRUE(t.file.Eof());

  // The fills themselves.
  t.file.Clear(Fill::Lowest);
  EXPECT_EQ(t.rec.NUM.units(), -999999999);
  EXPECT_EQ(t.rec.BANK, 0);
  EXPECT_EQ(t.rec.NAME.data[0], '\0');
  t.file.Clear(Fill::Highest);
  EXPECT_EQ(t.rec.NUM.units(), 999999999);
  EXPECT_EQ(t.rec.BANK, 255);
  t.file.Clear(Fill::Blank);
  EXPECT_TRUE(t.rec.NAME.blank());
  EXPECT_TRUE(t.rec.NUM.zero());
  EXPECT_TRUE(t.memo.blank());
}

TEST_F(KeyedFileTest, SetOnRecordNumber) {
  AddNames({"A", "B", "B", "B", "C"});
  // NEXT and PREVIOUS both read the record itself.
  t.rec.NAME = "B";
  t.file.Set(t.byName, t.byName, 3);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 3u);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 4u);
  t.rec.NAME = "B";
  t.file.Set(t.byName, t.byName, 3);
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 3u);
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 2u);

  // A record that no longer exists: NEXT reads the one after its place,
  // PREVIOUS the one before.
  t.file.Get(3);
  t.file.Delete();
  ASSERT_EQ(ErrorCode(), 0);
  t.rec.NAME = "B";
  t.file.Set(t.byName, t.byName, 3);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 4u);
  t.rec.NAME = "B";
  t.file.Set(t.byName, t.byName, 3);
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 2u);
  // The last of its value deleted: NEXT goes on with the next value.
  t.file.Get(4);
  t.file.Delete();
  t.rec.NAME = "B";
  t.file.Set(t.byName, t.byName, 4);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 5u);
}

TEST_F(KeyedFileTest, Skip) {
  AddNames({"A", "B", "C", "D", "E", "F", "G", "H"});
  t.file.Set(t.byName);
  for (int i = 0; i < 6; ++i) t.file.Next();  // read F (6)
  ASSERT_EQ(t.file.Pointer(), 6u);
  t.file.Skip(-1);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 6u);  // F again
  t.file.Skip(-5);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 2u);  // 4 before F
  t.file.Skip(-10);                 // stops at the first record
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 1u);
  t.file.Skip(2);  // over B and C
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 4u);
  t.file.Skip(100);  // to the end
  EXPECT_TRUE(t.file.Eof());
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 7u);  // SKIP went over H, the last

  // The first record read, SKIP -1 reads it again (page around a record).
  t.rec.NAME = "A";
  t.file.Set(t.byName, t.byName);
  t.file.Next();
  t.file.Skip(-1);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 1u);
}

TEST_F(KeyedFileTest, PositionsInKeyOrder) {
  AddNames({"D", "B", "", "A", "C"});  // record 3 is not in BY_NAME
  for (std::uint32_t n = 1; n <= 4; ++n) {
    t.file.Set(t.byName, n);
    t.file.Next();
    EXPECT_EQ(t.file.Pointer(), (Recnos{4, 2, 5, 1}[n - 1]));
    EXPECT_EQ(t.file.Pointer(t.byName), n);
  }
  t.file.Set(t.byName, 3);
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 5u);
  t.file.Set(t.byName, 5);  // beyond the last
  EXPECT_TRUE(t.file.Eof());
  t.file.Previous();
  EXPECT_EQ(t.file.Pointer(), 1u);
  t.file.Get(3);
  EXPECT_EQ(t.file.Pointer(t.byName), 0u);  // not in the key
  EXPECT_EQ(t.file.Records(), 5u);
}

TEST_F(KeyedFileTest, DeletedNumbersAreReused) {
  AddNames({"A", "B", "C", "D", "E"});
  t.file.Get(3);
  t.file.Delete();
  EXPECT_EQ(t.file.Pointer(), 0u);
  EXPECT_EQ(t.file.Records(), 4u);
  EXPECT_EQ(t.Add("new"), 3u);
  for (std::uint32_t r : {4u, 2u}) {
    t.file.Get(r);
    t.file.Delete();
  }
  EXPECT_EQ(t.Add("x"), 2u);  // the lowest first
  EXPECT_EQ(t.Add("y"), 4u);
  EXPECT_EQ(t.Add("z"), 6u);
  // Also across a close.
  t.file.Get(5);
  t.file.Delete();
  t.file.Close();
  t.file.Open();
  ASSERT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.Add("w"), 5u);
  EXPECT_EQ(t.file.Records(), 6u);
}

TEST_F(KeyedFileTest, ReadsWithoutRecord) {
  AddNames({"A", "B"});
  t.rec.NAME = "keep";
  t.file.Get(7);
  EXPECT_EQ(ErrorCode(), 35);
  EXPECT_EQ(t.rec.NAME.str(), "keep");
  t.file.Get(1);
  t.file.Get(0);  // no current record
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(t.file.Pointer(), 0u);
  t.file.Put();
  EXPECT_EQ(ErrorCode(), 33);
  t.file.Delete();
  EXPECT_EQ(ErrorCode(), 33);
  EXPECT_EQ(t.file.Records(), 2u);

  // GET(key): the first record with the buffer's value.
  AddNames({"b"});
  t.rec.NAME = "B";
  t.file.Get(t.byName);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.file.Pointer(), 2u);
  t.rec.NAME = "BB";
  t.file.Get(t.byName);
  EXPECT_EQ(ErrorCode(), 35);
  EXPECT_EQ(t.rec.NAME.str(), "BB");
}

// A Get after ReadAhead gives what a Get gives, and never a copy older than
// the file.
TEST_F(KeyedFileTest, ReadAheadGetsAsGetDoes) {
  ASSERT_EQ(t.Add("Alpha", 10000, 1, "abc", "first memo"), 1u);
  ASSERT_EQ(t.Add("Beta", 20000, 2, "", ""), 2u);
  ASSERT_EQ(t.Add("Gamma", 30000, 3, "x", "third"), 3u);
  const std::uint32_t ahead[] = {3, 9, 1};
  t.file.Get(9);
  const int code = ErrorCode();
  t.file.ReadAhead(ahead, 3);
  EXPECT_EQ(ErrorCode(), code);  // a hint: the error code as it was
  t.file.Get(1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(t.file.Pointer(), 1u);
  EXPECT_EQ(t.rec.NAME.str(), "Alpha");
  EXPECT_EQ(t.memo.str(), "first memo");
  t.file.Get(3);
  EXPECT_EQ(t.rec.NUM.units(), 30000);
  EXPECT_EQ(t.memo.str(), "third");
  t.rec.NAME = "keep";
  t.file.Get(9);
  EXPECT_EQ(ErrorCode(), 35);
  EXPECT_EQ(t.rec.NAME.str(), "keep");

  // A write in between: the record as written, and one deleted is gone.
  t.file.ReadAhead(ahead, 3);
  t.file.Get(3);
  t.rec.NAME = "Changed";
  t.file.Put();
  t.file.Get(1);
  t.file.Delete();
  t.file.Get(3);
  EXPECT_EQ(t.rec.NAME.str(), "Changed");
  t.file.Get(1);
  EXPECT_EQ(ErrorCode(), 35);

  // Read inside a batch that is then given up: the record as it is after.
  t.file.BeginBatch();
  t.file.Get(2);
  t.rec.NAME = "InBatch";
  t.file.Put();
  const std::uint32_t two[] = {2};
  t.file.ReadAhead(two, 1);
  t.file.AbandonBatch();
  t.file.Get(2);
  EXPECT_EQ(t.rec.NAME.str(), "Beta");
}

TEST_F(KeyedFileTest, UniqueKey) {
  ASSERT_EQ(t.Add("one", 0, 0, "abc"), 1u);
  ASSERT_EQ(t.Add("two", 0, 0, ""), 2u);
  ASSERT_EQ(t.Add("three", 0, 0, ""), 3u);  // blanks never collide
  t.rec.NAME = "four";
  t.rec.CODE = "ABC";
  EXPECT_TRUE(t.file.Duplicate(t.byCode));
  t.file.Add();
  EXPECT_EQ(ErrorCode(), 40);
  EXPECT_EQ(files::Error(), "CREATES DUPLICATE KEY");
  EXPECT_EQ(t.file.Records(), 3u);
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{1, 3, 2}));

  // PUT that would duplicate: refused, the record unchanged.
  t.file.Get(2);
  t.rec.CODE = "Abc";
  EXPECT_TRUE(t.file.Duplicate(t.byCode));
  t.file.Put();
  EXPECT_EQ(ErrorCode(), 40);
  t.file.Get(2);
  EXPECT_TRUE(t.rec.CODE.blank());
  // The record's own value is no duplicate.
  t.file.Get(1);
  EXPECT_FALSE(t.file.Duplicate(t.byCode));
  t.rec.NAME = "uno";
  t.file.Put();
  EXPECT_EQ(ErrorCode(), 0);
}

// NEXT keeps a statement stepping; a write in between must be seen.
TEST_F(KeyedFileTest, ReadsAfterWritesSeeThem) {
  AddNames({"A", "C", "E", "G"});
  t.file.Set(t.byName);
  t.file.Next();               // A
  EXPECT_FALSE(t.file.Eof());  // C waits in the statement
  ASSERT_EQ(t.Add("B"), 5u);
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 5u);  // B, added after the position
  t.file.Next();                    // C
  t.rec.NAME = "Z";
  t.file.Put();  // C moves to the end
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 3u);  // E
  t.file.Get(4);
  t.file.Delete();  // G
  t.file.Next();
  EXPECT_EQ(t.file.Pointer(), 2u);  // Z (was C)
  EXPECT_TRUE(t.file.Eof());
}

TEST_F(KeyedFileTest, RecordOrderWithoutSet) {
  AddNames({"C", "A", "B"});
  t.file.Close();
  t.file.Open();
  EXPECT_EQ(t.ReadForward(), (Recnos{1, 2, 3}));
}

TEST_F(KeyedFileTest, ErrorTexts) {
  EXPECT_STREQ(files::ErrorText(2), "FILE NOT FOUND");
  EXPECT_STREQ(files::ErrorText(46), "KEY FILE MUST BE REBUILT");
  EXPECT_STREQ(files::ErrorText(73), "MEMO FILE NOT FOUND");
  EXPECT_STREQ(files::ErrorText(74), "UNKNOWN ERROR");
  EXPECT_STREQ(files::ErrorText(0), "");
  files::SetError(0);
  EXPECT_EQ(files::Error(), "");
}

TEST_F(KeyedFileTest, NotOpenAndLazyOpen) {
  AddNames({"A"});
  t.file.Close();
  t.file.Get(1);
  EXPECT_EQ(ErrorCode(), 37);
  files::SetLazyOpen(true);
  t.file.Get(1);
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_TRUE(t.file.IsOpen());
  EXPECT_EQ(t.rec.NAME.str(), "A");
  files::SetLazyOpen(false);
}

// A batch given up leaves the file, its record count and its free numbers
// as they were when it began.
TEST_F(KeyedFileTest, AbandonedBatchLeavesEverythingAsItWas) {
  AddNames({"A", "B", "C", "D"});
  t.file.Get(2);
  t.file.Delete();  // 2 is free
  t.file.BeginBatch();
  ASSERT_EQ(t.Add("E"), 2u);
  t.file.Get(3);
  t.file.Delete();
  ASSERT_EQ(t.Add("F"), 3u);
  EXPECT_EQ(t.Add("G"), 5u);
  t.file.AbandonBatch();
  EXPECT_EQ(t.file.Records(), 3u);
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{1, 3, 4}));
  EXPECT_EQ(t.Add("H"), 2u);
  EXPECT_EQ(t.Add("I"), 5u);
}

// A batch that builds the keys at its end: meanwhile records are read by
// number; after it every key holds them, and the file opens without a
// rebuild. Given up, the file is as it was, keys and all; a value the unique
// key refuses makes the end store nothing.
TEST_F(KeyedFileTest, BatchWithTheKeysBuiltAtItsEnd) {
  auto reopened = [&] {
    t.file.Close();
    t.file.Open();
    return ErrorCode();
  };
  t.file.BeginBatch(true);
  for (const char* n : {"D", "B", "C", "A"}) t.Add(n, 0, 0, n);
  t.file.Get(2);
  EXPECT_EQ(t.rec.NAME.str(), "B");
  t.file.EndBatch();
  ASSERT_EQ(ErrorCode(), 0) << files::ErrorDetail();
  t.file.Set(t.byName);
  EXPECT_EQ(t.ReadForward(), (Recnos{4, 2, 3, 1}));
  EXPECT_EQ(reopened(), 0) << files::ErrorDetail();

  t.file.BeginBatch(true);
  t.Add("E");
  t.file.AbandonBatch();
  EXPECT_EQ(t.file.Records(), 4u);
  t.file.Set(t.byCode);
  EXPECT_EQ(t.ReadForward(), (Recnos{4, 2, 3, 1}));
  EXPECT_EQ(reopened(), 0) << files::ErrorDetail();

  t.file.BeginBatch(true);
  t.Add("F", 0, 0, "X");
  t.Add("G", 0, 0, "x");
  t.file.EndBatch();
  EXPECT_NE(ErrorCode(), 0);
  EXPECT_EQ(t.file.Records(), 4u);
  EXPECT_EQ(reopened(), 0) << files::ErrorDetail();
  EXPECT_EQ(t.file.Records(), 4u);
  EXPECT_EQ(t.Add("H"), 5u);
}

}  // namespace
}  // namespace skelmar::testutil
