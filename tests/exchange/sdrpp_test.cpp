// The SDR++ bookmarks: its export and its frequency manager's configuration
// as SDR++ writes them, every field checked; an export read as SDR++'s
// import reads it (with the JSON library SDR++ uses); Skelmar's own export
// read back; broken files named by line and column; the import verb's
// --dry-run and --skip-bad on such a file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/text.h"
#include "shell/run_binary.h"
#include "test_dir.h"
#include "file_text.h"
#include "exchange/written.h"

namespace skelmar::exchange {
namespace {

// A fixture of this folder's data/.
std::string DataFile(const std::string& name) {
  return FileText(std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/" + name);
}

std::string Utf8Of(std::string_view bytes) { return Cp437ToUtf8Trimmed(bytes); }

Entry Make(const char* name, std::int64_t units, const char* remarks, const char* code = "") {
  Entry e = BlankEntry();
  e.rec.NAME = name;
  e.rec.FREQ.setUnits(units);
  e.rec.SERVABVR = code;
  e.remarks = remarks;
  return e;
}

// What an export writes, and the notes it gives.
struct Want {
  int line;
  const char* name;
  const char* freq;
  const char* code;
  const char* category;
  const char* remarks;
};

void ExpectEntries(const ReadResult& r, const std::vector<Want>& want) {
  ASSERT_EQ(r.entries.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(e.line, want[i].line) << want[i].name;
    EXPECT_EQ(Utf8Of(e.rec.NAME.view()), want[i].name);
    EXPECT_EQ(FormatFrequency(e.rec.FREQ.units()), want[i].freq) << want[i].name;
    EXPECT_EQ(Utf8Of(e.rec.SERVABVR.view()), want[i].code) << want[i].name;
    EXPECT_EQ(e.category, want[i].category) << want[i].name;
    EXPECT_EQ(Utf8Of(e.remarks.view()), want[i].remarks) << want[i].name;
    EXPECT_TRUE(e.rec.CITY.blank() && e.rec.BANK == 0 && e.rec.CHANNEL == 0);
  }
}

TEST(SdrppImport, TheReceiversExportEveryField) {
  // One line, the names in SDR++'s order, the numbers as it writes them.
  ReadResult r = ReadEntries(DataFile("sdrpp_export.json"), std::nullopt);
  ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
  ASSERT_EQ(r.format, Format::Sdrpp);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  ExpectEntries(r, {
                       {1, "20m FT8", "14.0740", "", "", "{Mode=USB; Bandwidth=3000}"},
                       {1, "40m LSB", "7.2000", "", "", "{Mode=LSB}"},
                       {1, "APRS", "144.3900", "", "", "{Mode=NFM}"},
                       {1, "CW QRP", "7.0300", "", "", "{Mode=CW}"},
                       {1, "Caf\xC3\xA9 net", "145.5000", "", "", "{Mode=NFM}"},
                       {1, "KXYZ FM", "100.1000", "", "", "{Mode=WFM}"},
                       {1, "Marine 16", "156.8000", "", "", ""},  // 25 kHz: the list's FM
                       // Made without a receiver running: RAW of no bandwidth.
                       {1, "New Bookmark", "433.9200", "", "", "{Mode=RAW; Bandwidth=0}"},
                       {1, "Shortwave DSB", "9.5800", "", "", "{Mode=DSB}"},
                       {1, "Tower", "118.1000", "", "", ""},  // AM is the airband's own
                       {1, "WBZ 1030", "1.0300", "", "", "{Mode=AM}"},
                   });
}

TEST(SdrppImport, TheFrequencyManagersListsWithTheirNamesAsServiceCodes) {
  ReadResult r = ReadEntries(DataFile("frequency_manager_config.json"), std::nullopt);
  ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
  ASSERT_EQ(r.format, Format::Sdrpp);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  ExpectEntries(r, {
                       {6, "Guard", "121.5000", "Airba", "Airband", "{Bandwidth=8330}"},
                       {11, "Tower", "118.1000", "Airba", "Airband", ""},
                       {25, "NOAA WX7", "162.5500", "Gener", "General", "{Mode=NFM}"},
                       {35, "Marine 16", "156.8000", "Marin", "Marine VHF", ""},
                   });
}

// SDR++'s import as its frequency manager does it, with the same library:
// "bookmarks" an object, each bookmark's frequency, bandwidth and mode
// numbers (an absent one stops the import), the mode an index of its eight.
// Gives the bookmarks, or fails the test.
nlohmann::json AsSdrppImports(const std::string& file) {
  nlohmann::json j = nlohmann::json::parse(file);
  EXPECT_TRUE(j.contains("bookmarks") && j["bookmarks"].is_object());
  for (const auto& [name, bm] : j["bookmarks"].items()) {
    EXPECT_FALSE(name.empty());
    for (const char* field : {"frequency", "bandwidth", "mode"})
      EXPECT_TRUE(bm.contains(field) && bm[field].is_number()) << name << " " << field;
    EXPECT_TRUE(bm["mode"].is_number_integer() && bm["mode"] >= 0 && bm["mode"] <= 7) << name;
    EXPECT_GE(bm["bandwidth"].get<double>(), 0) << name;
  }
  return j["bookmarks"];
}

TEST(SdrppExport, EveryBookmarkAsSdrppImportsItNamedOnceWhatIsLostSaid) {
  const std::vector<Entry> entries = {
      Make("Calling", 1465200, ""),
      Make("Tower", 1181000, ""),
      Make("Calling", 1465500, "{Mode=NFM}"),      // a name written before
      Make("Calling (2)", 1465800, ""),              // a name a copy took
      Make("", 4624000, ""),                         // SDR++ needs a name
      Make("Repeater", 1469400, "Club {Duplex=-; Offset=0.600000; Tone=Tone; rToneFreq=100.0}"),
      Make("Digital", 4521000, "{Mode=DMR}"),        // a mode SDR++ lacks
      Make("Wide", 4620000, "{Mode=fm; Bandwidth=30000}"),
      Make("Narrow wide", 4621000, "{Mode=NFM; Bandwidth=25000}"),  // reads back as FM
      Make("Odd width", 4622000, "{Mode=USB; Bandwidth=narrow}"),
      Make("Raw", 4339200, "{Mode=RAW; Bandwidth=0}"),
      Make("Below", -1000, ""),                      // SDR++ tunes to nothing below 0
  };
  std::vector<std::string> notes;
  const std::string file = Written(Format::Sdrpp, entries, &notes);
  const nlohmann::json bookmarks = AsSdrppImports(file);
  struct Row {
    const char* name;
    double frequency, bandwidth;
    int mode;
  } want[] = {
      {"Calling", 146520000, 25000, 0},   {"Tower", 118100000, 10000, 2},
      {"Calling (2)", 146550000, 12500, 0}, {"Calling (2) (2)", 146580000, 25000, 0},
      {"462.4000", 462400000, 25000, 0},  {"Repeater", 146940000, 25000, 0},
      {"Digital", 452100000, 25000, 0},   {"Wide", 462000000, 30000, 0},
      {"Narrow wide", 462100000, 25000, 0}, {"Odd width", 462200000, 2800, 4},
      {"Raw", 433920000, 0, 7},
  };
  ASSERT_EQ(bookmarks.size(), std::size(want)) << file;  // no two of one name
  for (const Row& w : want) {
    ASSERT_TRUE(bookmarks.contains(w.name)) << w.name;
    const nlohmann::json& b = bookmarks[w.name];
    EXPECT_EQ(b["frequency"].get<double>(), w.frequency) << w.name;
    EXPECT_EQ(b["bandwidth"].get<double>(), w.bandwidth) << w.name;
    EXPECT_EQ(b["mode"].get<int>(), w.mode) << w.name;
  }
  // "Calling (2)" was taken by the time its own entry came: it is renamed too.
  const std::vector<std::string> said = {
      "\"Calling\" on 146.5500: named \"Calling (2)\" (SDR++ names each bookmark once)",
      "\"Calling (2)\" on 146.5800: named \"Calling (2) (2)\" (SDR++ names each bookmark once)",
      "\"\" on 462.4000: named \"462.4000\" (SDR++ needs a name)",
      "\"Repeater\" on 146.9400: left out Duplex=-, Offset=0.600000, Tone=Tone, "
      "rToneFreq=100.0 (SDR++ keeps a mode and a bandwidth)",
      "\"Digital\" on 452.1000: left out Mode=DMR (SDR++ keeps a mode and a bandwidth)",
      "\"Narrow wide\" on 462.1000: Mode=NFM with a bandwidth of 25000 Hz reads back as FM",
      "\"Odd width\" on 462.2000: left out Bandwidth=narrow (SDR++ keeps a mode and a "
      "bandwidth)",
      "\"Below\" on -0.1000: left out: SDR++ takes no frequency below 0",
  };
  EXPECT_EQ(notes, said);
  // An empty list is an empty object of bookmarks.
  EXPECT_TRUE(AsSdrppImports(Written(Format::Sdrpp, {}, &notes)).empty());
  // Many of one name (past the first sizes of the table of names): each its own.
  std::vector<Entry> many(1500, Make("Net", 1465200, ""));
  notes.clear();
  const nlohmann::json all = AsSdrppImports(Written(Format::Sdrpp, many, &notes));
  EXPECT_EQ(all.size(), many.size());
  EXPECT_TRUE(all.contains("Net") && all.contains("Net (2)") && all.contains("Net (1500)"));
  EXPECT_EQ(notes.size(), many.size() - 1);
}

TEST(SdrppImport, WhatSkelmarExportedReadsBackTheSame) {
  const std::vector<Entry> entries = {
      Make("Tower", 1181000, "", "AIR"),
      Make("Guard FM", 1215000, "{Mode=FM}"),
      Make("Calling", 1465200, ""),
      Make("Narrow", 4625500, "{Mode=NFM}"),
      Make("Broadcast", 1001000, "{Mode=WFM}"),
      Make("Sideband", 140700, "{Mode=USB; Bandwidth=3000}"),
      Make("Lower", 37850, "{Mode=LSB}"),
      Make("Morse", 70300, "{Mode=CW; Bandwidth=500.5}"),
      Make("AM here", 270850, "{Mode=AM}"),
      Make("Shortwave", 95800, "{Mode=DSB}"),
      Make("Raw", 4339200, "{Mode=RAW; Bandwidth=0}"),
      Make("Wide FM", 4620000, "{Bandwidth=30000}"),
      Make("Caf\x82 \xAB", 4621000, ""),  // code page 437: "Café ½"
      Make("Quote \"and\" \\", 4622000, ""),
  };
  std::vector<std::string> notes;
  ReadResult r = ReadEntries(Written(Format::Sdrpp, entries, &notes), std::nullopt);
  EXPECT_TRUE(notes.empty());
  ASSERT_EQ(r.format, Format::Sdrpp);
  ASSERT_TRUE(r.bad.empty() && !r.fatal);
  ASSERT_EQ(r.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(e.line, static_cast<int>(i) + 3);  // one bookmark a line
    EXPECT_EQ(e.rec.NAME.str(), entries[i].rec.NAME.str());
    EXPECT_EQ(e.rec.FREQ.units(), entries[i].rec.FREQ.units());
    // The export has no service codes; the settings come back as written.
    EXPECT_EQ(e.remarks.str(), entries[i].remarks.str()) << entries[i].rec.NAME.str();
  }
}

// A 6.25 kHz channel: shown rounded, kept exactly, written back to the hertz.
TEST(SdrppImport, AChannelOfSixDecimalsIsKeptExactly) {
  ReadResult r = ReadEntries(
      "{\"bookmarks\": {\"VTAC11\": {\"bandwidth\": 12500.0, \"frequency\": 769406250.0, "
      "\"mode\": 0}}}",
      std::nullopt);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(FormatFrequency(r.entries[0].rec.FREQ.units()), "769.4063");
  EXPECT_EQ(FrequencyHz(r.entries[0]), 769406250);
  EXPECT_EQ(r.rounded, 1u);
  StringSink out;
  std::vector<std::string> notes;
  Entry stored = r.entries[0];
  stored.fileHz.reset();  // as the list keeps it: the field and the remarks
  ASSERT_EQ(Cp437ToUtf8Trimmed(stored.remarks.view()).rfind("{Freq=769.40625", 0), 0u);
  WriteOptions options;
  options.note = [&](const std::string& n) { notes.push_back(n); };
  WriteEntries(
      Format::Sdrpp,
      [&](const EntryVisitor& visit) {
        visit(stored);
        return true;
      },
      out, options);
  EXPECT_NE(out.str().find("\"frequency\": 769406250.0"), std::string::npos) << out.str();
  EXPECT_TRUE(notes.empty()) << notes[0];
}

TEST(SdrppImport, ABrokenFileOrBookmarkIsNamedByLineAndColumn) {
  const std::string head = "{\n  \"bookmarks\": {\n";
  const std::string good = "    \"Good\": {\"bandwidth\": 12500.0, \"frequency\": 146520000.0, \"mode\": 0}";
  struct Case {
    std::string bookmark;
    std::string why;
  } bad[] = {
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": \"146.52\", \"mode\": 0}",
       "3:46: frequency: text, where SDR++ has a number"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": 146520000.5, \"mode\": 0}",
       "3:46: frequency: 146520000.5 Hz is not a whole number; a frequency is kept to the hertz"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": 1e12, \"mode\": 0}",
       "3:46: frequency: 1e12 Hz is larger than the frequency field holds (99999.9999 MHz)"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": -100, \"mode\": 0}",
       "3:46: frequency: -100 is not a frequency in Hz"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": 146520000.0, \"mode\": 8}",
       "3:67: mode: 8 is not a mode of SDR++ (0 NFM, 1 WFM, 2 AM, 3 DSB, 4 USB, 5 CW, 6 LSB, 7 "
       "RAW)"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"frequency\": 146520000.0, \"mode\": 1.5}",
       "3:67: mode: 1.5 is not a mode of SDR++ (0 NFM, 1 WFM, 2 AM, 3 DSB, 4 USB, 5 CW, 6 LSB, "
       "7 RAW)"},
      {"    \"A\": {\"bandwidth\": null, \"frequency\": 146520000.0, \"mode\": 0}",
       "3:24: bandwidth: null, where SDR++ has a number"},
      {"    \"A\": {\"bandwidth\": 12500.0, \"mode\": 0}",
       "3:5: the bookmark \"A\" has no \"frequency\", which SDR++ needs"},
      {"    \"A\": [146520000]", "3:10: the bookmark \"A\" is a list, where SDR++ has an object of "
                                 "frequency, bandwidth and mode"},
      {"    \"Snow \xE2\x98\x83\": {\"bandwidth\": 12500.0, \"frequency\": 146520000.0, \"mode\": 0}",
       "3:11: name: the character \"\xE2\x98\x83\" (U+2603), which code page 437 lacks"},
  };
  for (const Case& c : bad) {
    ReadResult r = ReadEntries(head + c.bookmark + ",\n" + good + "\n  }\n}\n", std::nullopt);
    ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
    ASSERT_EQ(r.bad.size(), 1u) << c.bookmark;
    EXPECT_EQ(Describe(r.bad[0]), c.why);
    ASSERT_EQ(r.entries.size(), 1u);  // the next bookmark is read all the same
  }
  // A bookmark without a bandwidth (SDR++ never writes one) has its mode's
  // usual one; a name too long is cut, and said.
  ReadResult r = ReadEntries(
      head + "    \"A name of more than thirty characters\": {\"frequency\": 7030000, \"mode\": 5}\n  }\n}",
      Format::Sdrpp);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(Utf8Of(r.entries[0].remarks.view()), "{Mode=CW}");
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(Describe(r.notes[0]),
            "3: the name is cut to the 30 characters the field holds: \"A name of more than "
            "thirty cha\"");

  // The whole file: not JSON, or not SDR++'s shape.
  struct Fatal {
    std::string file;
    std::string why;
    std::size_t before = 0;  // the bookmarks before the fault, read
  } fatal[] = {
      {head + good + "\n    \"B\": {}\n  }\n}\n",
       "4:7: not JSON: syntax error while parsing object - unexpected string literal; "
       "expected '}'",
       1},
      {head + good,
       "3:72: not JSON: syntax error while parsing object - unexpected end of input; expected '}'",
       1},
      {"{\"bookmarks\": {\"Caf\xC3\x28\": {}}}",
       "1:21: not JSON: syntax error while parsing object key - invalid string: ill-formed UTF-8 "
       "byte; last read: '\"Caf\xC3('; expected string literal"},
      {"{\n  \"bookmarks\": [\n  ]\n}\n", "2:16: \"bookmarks\" is a list, where SDR++ has an object"},
      {"{\"lists\": {\"General\": 5}, \"bookmarks\": {\"A\": {\"frequency\": 0, \"mode\": 0}}}",
       "1:23: the list \"General\" is a number, where SDR++ has an object"},
      {"{\"bookmarkDisplayMode\": 1}",
       "1: the file has no \"bookmarks\", which an SDR++ export and the lists of its frequency "
       "manager have"},
      {" \n", "1: the file is empty"},
  };
  for (const Fatal& c : fatal) {
    ReadResult f = ReadEntries(c.file, Format::Sdrpp);
    ASSERT_TRUE(f.fatal) << c.file;
    EXPECT_EQ(Describe(*f.fatal), c.why);
    EXPECT_EQ(f.entries.size(), c.before) << c.file;  // nothing after the fault
  }
  // Recognised by its first byte and its "bookmarks"; other JSON is not.
  EXPECT_EQ(ReadEntries(" \n" + head + good + "\n}}", std::nullopt).format, Format::Sdrpp);
  EXPECT_NE(ReadEntries("{\"other\": 1}\n", std::nullopt).format, Format::Sdrpp);
}

TEST(SdrppImportVerb, ABadBookmarkStopsTheImportUnlessSkippedAndADryRunStoresNothing) {
  testing::TempDir dir;
  {
    std::ofstream f(dir.path() + "/bookmarks.json");
    f << "{\"bookmarks\": {\n"
         "  \"Calling\": {\"bandwidth\": 25000.0, \"frequency\": 146520000.0, \"mode\": 0},\n"
         "  \"PMR 1\": {\"bandwidth\": 12500.0, \"frequency\": 446006250.5, \"mode\": 0}\n"
         "}}\n";
  }
  const std::string bad =
      "skelmar: bookmarks.json:3:48: frequency: 446006250.5 Hz is not a whole number; a frequency "
      "is kept to the hertz";
  testing::RunResult r = testing::RunSkelmar(dir.path(), {"import", "bookmarks.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, bad + "\nskelmar: bookmarks.json: 1 bad row; nothing was stored\n");

  r = testing::RunSkelmar(dir.path(), {"import", "bookmarks.json", "--skip-bad", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, bad + "; row skipped\n");
  EXPECT_NE(r.out.find("bookmarks.json:2: would add \"Calling\""), std::string::npos) << r.out;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/SCANDATA.DAT"));

  r = testing::RunSkelmar(dir.path(), {"import", "bookmarks.json", "--skip-bad"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "bookmarks.json: 1 entry, 0 service codes added; 1 bad row skipped\n");
  r = testing::RunSkelmar(dir.path(), {"export", "-", "--format", "sdrpp"});
  EXPECT_EQ(r.out,
            "{\n    \"bookmarks\": {\n        \"Calling\": {\"bandwidth\": 25000.0, \"frequency\": "
            "146520000.0, \"mode\": 0}\n    }\n}\n");
}

}  // namespace
}  // namespace skelmar::exchange
