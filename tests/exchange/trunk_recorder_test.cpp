// trunk-recorder's conventional channels file written: every row held to
// the file's rules as the program's documentation gives them, and what
// could not go said.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/formats.h"

namespace skelmar::exchange {
namespace {

TEST(TrunkRecorderExport, EveryRowAChannelOfTheFileAndWhatCouldNotGoSaid) {
  std::vector<Entry> entries;
  auto add = [&](const char* name, std::int64_t units, const char* code, const char* city,
                 const char* county, const char* remarks) {
    Entry e = BlankEntry();
    e.rec.NAME = name;
    e.rec.FREQ.setUnits(units);
    e.rec.SERVABVR = code;
    e.rec.CITY = city;
    e.rec.COUNTY = county;
    e.remarks = remarks;
    entries.push_back(e);
  };
  add("Town A Police", 4622750, "LAW", "Town A", "Greene", "Dispatch, north {Tone=TSQL; cToneFreq=94.8}");
  add("Town B DPW", 4622750, "PUBW", "", "Greene", "{Mode=NFM; Tone=DTCS; DtcsCode=23}");
  add("Repeater", 1469400, "HAM", "", "", "{Tone=Tone; rToneFreq=88.5; Duplex=-; Offset=0.600000}");
  add("Reversed", 1469400, "", "", "", "{Tone=DTCS; DtcsCode=023; DtcsPolarity=NR}");
  add("Zero", 0, "", "", "", "");
  StringSink out;
  std::vector<std::string> notes;
  WriteOptions o;
  o.note = [&](const std::string& n) { notes.push_back(n); };
  ASSERT_TRUE(WriteEntries(Format::TrunkRecorder,
                           [&](const EntryVisitor& visit) {
                             for (const Entry& e : entries) visit(e);
                             return true;
                           },
                           out, o));
  const std::string file = out.str();
  EXPECT_EQ(file,
            "TG Number,Frequency,Tone,Alpha Tag,Description,Tag,Category\n"
            "1,462275000,94.8,Town A Police,\"Dispatch, north\",LAW,Town A\n"
            "2,462275000,D023N,Town B DPW,,PUBW,Greene\n"
            "3,146940000,,Repeater,,HAM,\n"
            "4,146940000,,Reversed,,,\n");
  // The rules: the header first, TG Number counted up from 1, the frequency
  // in Hz, a tone of the forms the file takes, seven columns.
  CsvReader csv(file);
  std::vector<std::string> f;
  ASSERT_TRUE(csv.Next(f));
  EXPECT_EQ(f, (std::vector<std::string>{"TG Number", "Frequency", "Tone", "Alpha Tag",
                                          "Description", "Tag", "Category"}));
  const std::regex hz("[1-9][0-9]*"), tone("|[0-9]{2,3}\\.[0-9]|D[0-7]{3}N");
  for (int n = 1; csv.Next(f); ++n) {
    ASSERT_EQ(f.size(), 7u);
    EXPECT_EQ(f[0], std::to_string(n));
    EXPECT_TRUE(std::regex_match(f[1], hz)) << f[1];
    EXPECT_TRUE(std::regex_match(f[2], tone)) << f[2];
  }
  EXPECT_EQ(notes,
            (std::vector<std::string>{
                "\"Repeater\" on 146.9400: rToneFreq=88.5, Duplex=-, Offset=0.600000, Tone=Tone "
                "left out: the channel file has no place for them",
                "\"Reversed\" on 146.9400: Tone=DTCS; DtcsCode=023; DtcsPolarity=NR left out: the "
                "channel file has no place for it",
                "\"Zero\" on 0.0000: left out: a channel needs a frequency above 0"}));
}

}  // namespace
}  // namespace skelmar::exchange
