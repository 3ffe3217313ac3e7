// The import over the record files: what a plan holds, and a failed store
// leaving both files as they were.
#include "exchange/list_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "store/records.h"
#include "test_dir.h"

namespace skelmar::exchange {
namespace {

using files::ErrorCode;

class ListFiles : public ::testing::Test {
 protected:
  ListFiles() {
    for (KeyedFile* f : {&SCANDATA, &SERLIST}) f->Create();
  }
  ~ListFiles() override {
    for (KeyedFile* f : {&SCANDATA, &SERLIST}) f->Close();
  }
  static Entry Named(const char* name, std::int64_t freq, const char* code, int line) {
    Entry e = BlankEntry();
    e.rec.NAME = name;
    e.rec.FREQ.setUnits(freq);
    e.rec.SERVABVR = code;
    e.line = line;
    return e;
  }
  testutil::TempDir dir;  // made before the files, removed after them
};

// Runs entries through an import: the duplicates' reasons, in order.
std::vector<std::string> Feed(ImportRun& run, const std::vector<Entry>& entries) {
  std::vector<std::string> duplicates;
  std::string why;
  EXPECT_TRUE(run.Begin(&why)) << why;
  for (const Entry& e : entries) {
    Problem d;
    ImportRun::Took took = run.Take(e, &d, &why);
    EXPECT_NE(took, ImportRun::Took::Failed) << why;
    if (took == ImportRun::Took::Duplicate) duplicates.push_back(Describe(d));
  }
  return duplicates;
}

TEST_F(ListFiles, StoredCodesAreKnownWithoutRegardToCase) {
  SER.SERV = "Police";
  SER.ABVR = "POL";
  SERLIST.Add();
  ServiceCode listed;
  listed.SERV = "Weather radio";
  listed.ABVR = "wx";
  ImportRun run({listed}, false, true);
  Feed(run, {Named("A", 1, "pol", 2), Named("B", 2, "WX", 3), Named("C", 3, "NEW", 4),
             Named("D", 4, "new", 5)});
  const std::vector<ServiceCode>& services = run.services();
  ASSERT_EQ(services.size(), 2u);
  EXPECT_EQ(services[0].ABVR.str(), "wx");  // from the services file, its description
  EXPECT_EQ(services[0].SERV.str(), "Weather radio");
  EXPECT_TRUE(services[0].fromServicesFile);
  EXPECT_EQ(services[1].ABVR.str(), "NEW");  // no description anywhere: the code
  EXPECT_EQ(services[1].SERV.str(), "NEW");
  EXPECT_EQ(services[1].line, 4);
  EXPECT_EQ(run.added(), 4u);
}

// Duplicates are found in the list and earlier in the file, through the key
// and without it (no list yet: a dry run), the same way; blank keys, which
// the key leaves out, as well. Many rows make the table of keys grow.
TEST_F(ListFiles, DuplicatesAreTheSameWithAndWithoutTheList) {
  SCA.NAME = "Kept";
  SCA.FREQ.setUnits(1465200);
  SCANDATA.Add();
  std::vector<Entry> entries;
  for (int i = 0; i < 3000; ++i)
    entries.push_back(Named(("R" + std::to_string(i)).c_str(), 1000000 + i, "", i + 2));
  entries.push_back(Named("kept", 1465200, "", 3002));  // the list's, in another case
  entries.push_back(Named("r17", 1000017, "", 3003));   // line 19's
  entries.push_back(Named("R17", 1000018, "", 3004));   // another frequency: not one
  entries.push_back(Named("", 0, "", 3005));
  entries.push_back(Named("", 0, "", 3006));
  ImportRun withList({}, false, true);
  const std::vector<std::string> found = Feed(withList, entries);
  EXPECT_EQ(found,
            (std::vector<std::string>{"3002: \"kept\" on 146.5200 is already in the list; skipped",
                                      "3003: \"r17\" on 100.0017 is already on line 19; skipped",
                                      "3006: \"\" on 0.0000 is already on line 3005; skipped"}));
  EXPECT_EQ(withList.added(), 3002u);
  withList.Abandon();
  EXPECT_EQ(SCANDATA.Records(), 1u);
  // Without the list the stored entry is not known; the rest is the same.
  ImportRun without({}, false, false);
  std::vector<std::string> alone = Feed(without, entries);
  EXPECT_EQ(alone, (std::vector<std::string>(found.begin() + 1, found.end())));
  // Allowed, every one is added.
  ImportRun allowed({}, true, true);
  EXPECT_TRUE(Feed(allowed, entries).empty());
  EXPECT_EQ(allowed.added(), entries.size());
}

TEST_F(ListFiles, AFailedWriteStoresNothingInEitherFile) {
  SCA.NAME = "Kept";
  SCANDATA.Add();
  std::string why;
  {
    ImportRun run({}, false, true);
    Feed(run, {Named("New", 1465200, "HAM", 2), Named("Other", 1465300, "HAM", 3)});
    ASSERT_EQ(run.services().size(), 1u);
    // The code taken meanwhile: its add fails.
    SER.SERV = "Ham radio";
    SER.ABVR = "ham";
    SERLIST.Add();
    ASSERT_EQ(ErrorCode(), 0);
    EXPECT_FALSE(run.Commit(&why));
  }
  EXPECT_EQ(why.rfind("SERLIST: CREATES DUPLICATE KEY", 0), 0u) << why;
  EXPECT_NE(why.find("nothing was stored"), std::string::npos) << why;
  EXPECT_EQ(SCANDATA.Records(), 1u);
  EXPECT_EQ(SERLIST.Records(), 1u);
  // The files work on after it.
  ImportRun again({}, false, true);
  Feed(again, {Named("New", 1465200, "HAM", 2)});
  EXPECT_TRUE(again.Commit(&why)) << why;
  EXPECT_EQ(SCANDATA.Records(), 2u);
  EXPECT_EQ(SERLIST.Records(), 1u);
}

TEST_F(ListFiles, TheHighestBankFromTheKeyPlacesEntriesAsAFirstLookAtEveryOneDoes) {
  std::uint8_t bank = 9, channel = 9;
  ASSERT_TRUE(HighestStoredBank(100, &bank, &channel));
  EXPECT_EQ(bank, 0);  // an empty list
  const int banks[][2] = {{5, 120}, {0, 0}};
  for (const auto& b : banks) {
    SCANDATA.Clear();
    SCA.NAME = "E" + std::to_string(b[0]) + "/" + std::to_string(b[1]);
    SCA.FREQ.setUnits(1465200);
    SCA.BANK = static_cast<std::uint8_t>(b[0]);
    SCA.CHANNEL = static_cast<std::uint8_t>(b[1]);
    SCANDATA.Add();
  }
  ASSERT_TRUE(HighestStoredBank(100, &bank, &channel));
  EXPECT_EQ(bank, 0);  // no entry has a channel below 100
  const int more[][2] = {{255, 200}, {3, 150}, {3, 100}, {2, 99}, {2, 5}, {1, 0}, {2, 99}};
  for (const auto& b : more) {
    SCANDATA.Clear();
    SCA.NAME = "E" + std::to_string(b[0]) + "/" + std::to_string(b[1]) +
               (SCANDATA.Records() % 2 ? "" : "b");
    SCA.FREQ.setUnits(1465200);
    SCA.BANK = static_cast<std::uint8_t>(b[0]);
    SCA.CHANNEL = static_cast<std::uint8_t>(b[1]);
    SCANDATA.Add();
  }
  ASSERT_TRUE(HighestStoredBank(100, &bank, &channel));
  EXPECT_EQ(bank, 2);
  EXPECT_EQ(channel, 99);

  StringSink firstLook, fromKey;
  ASSERT_TRUE(WriteEntries(Format::Chirp, ForEachStoredEntry, firstLook));
  WriteOptions options;
  options.highestBank = HighestStoredBank;
  ASSERT_TRUE(WriteEntries(Format::Chirp, ForEachStoredEntry, fromKey, options));
  EXPECT_EQ(fromKey.str(), firstLook.str());
  EXPECT_NE(fromKey.str().find("\r\n199,E2/99"), std::string::npos) << fromKey.str();
  EXPECT_NE(fromKey.str().find("\r\n200,"), std::string::npos) << fromKey.str();
}

TEST_F(ListFiles, TheCodesFromTheServiceKeyListTheTagsAsAFirstLookAtEveryEntryDoes) {
  std::vector<std::string> codes;
  ASSERT_TRUE(StoredEntryCodes(&codes));
  EXPECT_TRUE(codes.empty());
  struct Stored {
    const char* name;
    const char* code;
  } stored[] = {{"A", "POL"}, {"B", "pol"}, {"C", ""},    {"D", "FIRE"},
                {"E", "POL"}, {"F", "Z,Y"}, {"G", "AIR"}, {"H", "FIRE"}};
  for (const Stored& e : stored) {
    SCANDATA.Clear();
    SCA.NAME = e.name;
    SCA.SERVABVR = e.code;
    SCA.FREQ.setUnits(1465200);
    SCANDATA.Add();
  }
  // A name of the highest bytes, where the key goes on past a code.
  SCANDATA.Clear();
  SCA.NAME = std::string(30, '\xFF');
  SCA.SERVABVR = "FIRE";
  SCANDATA.Add();
  // And an entry without a name, which the Name key leaves out: it comes first.
  SCANDATA.Clear();
  SCA.FREQ.setUnits(10000);
  SCANDATA.Add();
  ASSERT_TRUE(StoredEntryCodes(&codes));
  std::vector<std::string> folded;
  for (const std::string& c : codes) folded.push_back(text::UpperAscii(c));
  EXPECT_EQ(folded, (std::vector<std::string>{"", "AIR", "FIRE", "POL", "Z,Y"}));

  StringSink firstLook, fromKey;
  ASSERT_TRUE(WriteEntries(Format::Gqrx, ForEachStoredEntry, firstLook));
  WriteOptions options;
  options.entryCodes = StoredEntryCodes;
  ASSERT_TRUE(WriteEntries(Format::Gqrx, ForEachStoredEntry, fromKey, options));
  EXPECT_EQ(fromKey.str(), firstLook.str());
  EXPECT_EQ(fromKey.str().substr(0, fromKey.str().find("\n\n")),
            "# Tag name          ;  color\n"
            "AIR                 ; #ff0000\n"
            "FIRE                ; #00aa00\n"
            "POL                 ; #0055ff\n"
            "Untagged            ; #c0c0c0\n"
            "Z_Y                 ; #ff8800");
  EXPECT_NE(fromKey.str().find("; Tags\n     1000000; "), std::string::npos) << fromKey.str();
}

}  // namespace
}  // namespace skelmar::exchange
