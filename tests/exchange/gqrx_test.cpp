// The receiver's bookmarks read: a file as the receiver writes it, every
// field checked; rows it cannot read; Skelmar's own export read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string Utf8Of(std::string_view bytes) { return Cp437ToUtf8Trimmed(bytes); }

TEST(GqrxImport, TheReceiversOwnFileEveryField) {
  ReadResult r =
      ReadEntries(FileText(std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/gqrx_bookmarks.csv"),
                  std::nullopt);
  ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
  ASSERT_EQ(r.format, Format::Gqrx);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  struct Want {
    int line;
    const char* name;
    const char* freq;
    const char* code;
    const char* category;
    const char* remarks;
  } want[] = {
      {7, "CW QRP", "7.0300", "", "", "{Mode=CW}"},
      {8, "PSK31", "14.0700", "", "", "{Mode=USB}"},
      {9, "KXYZ FM", "100.1000", "", "", "{Mode=WFM}"},
      {10, "Tower", "118.1000", "Aviat", "Aviation", ""},  // AM is the airband's own
      {11, "Guard", "121.5000", "Aviat", "Aviation", ""},
      {12, "APRS", "144.3900", "", "", "{Mode=NFM}"},
      {13, "Marine 16", "156.8000", "Marin", "Marine", ""},  // the wide filter: FM
      {14, "NOAA WX7", "162.5500", "", "", "{Mode=NFM}"},
  };
  ASSERT_EQ(r.entries.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(e.line, want[i].line);
    EXPECT_EQ(Utf8Of(e.rec.NAME.view()), want[i].name);
    EXPECT_EQ(FormatFrequency(e.rec.FREQ.units()), want[i].freq);
    EXPECT_EQ(Utf8Of(e.rec.SERVABVR.view()), want[i].code);
    EXPECT_EQ(e.category, want[i].category);
    EXPECT_EQ(Utf8Of(e.remarks.view()), want[i].remarks) << want[i].name;
    EXPECT_TRUE(e.rec.CITY.blank() && e.rec.BANK == 0 && e.rec.CHANNEL == 0);
  }
}

TEST(GqrxImport, ARowItCannotReadIsNamedByLineAndColumn) {
  const std::string head =
      "# Tag name          ;  color\nUntagged            ; #c0c0c0\n\n"
      "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n";
  struct Case {
    std::string row;
    std::string why;
  } cases[] = {
      {"   146520000; Calling ; Narrow FM ; 10000", "5:4: 4 fields where a bookmark has 5 "
                                                   "(frequency; name; modulation; bandwidth; tags)"},
      {"  146.520000; Calling; Narrow FM; 10000; Untagged",
       "5:3: Frequency: \"146.520000\" is not a frequency in Hz"},
      {"   99999999999; Calling; Narrow FM; 10000; Untagged",  // rounds to 100000 MHz
       "5:4: Frequency: \"99999999999\" Hz is larger than the frequency field holds (99999.9999 "
       "MHz)"},
      {"   146520000; Calling; FM; 10000; Untagged",
       "5:24: Modulation: \"FM\" is not a modulation gqrx has"},
      {"   146520000; Calling; Narrow FM; wide; Untagged",
       "5:35: Bandwidth: \"wide\" is not a bandwidth in Hz"},
      {"   146520000; Caf\xC3\xA9 \xE2\x82\xAC; AM; 10000; Untagged",
       "5:20: Name: the character \"\xE2\x82\xAC\" (U+20AC), which code page 437 lacks"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(head + c.row + "\n   146520000; Good; AM; 10000; Untagged\n",
                               std::nullopt);
    ASSERT_FALSE(r.fatal);
    ASSERT_EQ(r.bad.size(), 1u) << c.row;
    EXPECT_EQ(Describe(r.bad[0]), c.why);
    ASSERT_EQ(r.entries.size(), 1u);  // the next row is read all the same
  }
  // A tag line that is not "name; colour" is a bad row too; a name too long
  // is cut, and said.
  ReadResult r = ReadEntries(
      "# Tag name          ;  color\nUntagged\n\n"
      "   146520000; A name of more than thirty characters; AM; 10000; Untagged\n",
      Format::Gqrx);
  ASSERT_EQ(r.bad.size(), 1u);
  EXPECT_EQ(Describe(r.bad[0]), "2:1: 1 fields where a tag line has 2 (name; colour)");
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(Utf8Of(r.entries[0].rec.NAME.view()), "A name of more than thirty cha");
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(Describe(r.notes[0]),
            "4: the name is cut to the 30 characters the field holds: \"A name of more than "
            "thirty cha\"");
}

TEST(GqrxImport, WhatSkelmarExportedReadsBackTheSame) {
  std::vector<Entry> entries;
  auto add = [&](const char* name, std::int64_t units, const char* code, const char* remarks) {
    Entry e = BlankEntry();
    e.rec.NAME = name;
    e.rec.FREQ.setUnits(units);
    e.rec.SERVABVR = code;
    e.remarks = remarks;
    entries.push_back(e);
  };
  add("Tower", 1181000, "AIR", "");
  add("Guard FM", 1215000, "AIR", "{Mode=FM}");
  add("Calling", 1465200, "HAM", "");
  add("Narrow", 4625625 / 10 * 10, "gmrs", "{Mode=NFM}");
  add("Broadcast", 1001000, "", "{Mode=WFM}");
  add("Sideband", 140700, "HAM", "{Mode=USB}");
  add("Lower", 37850, "HAM", "{Mode=LSB}");
  add("Morse", 70300, "HAM", "{Mode=CW}");
  add("AM here", 270850, "CB", "{Mode=AM}");
  StringSink out;
  ASSERT_TRUE(WriteEntries(Format::Gqrx,
                           [&](const EntryVisitor& visit) {
                             for (const Entry& e : entries) visit(e);
                             return true;
                           },
                           out));
  ReadResult r = ReadEntries(out.str(), std::nullopt);
  ASSERT_EQ(r.format, Format::Gqrx);
  ASSERT_TRUE(r.bad.empty() && !r.fatal);
  ASSERT_EQ(r.entries.size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(e.rec.NAME.str(), entries[i].rec.NAME.str());
    EXPECT_EQ(e.rec.FREQ.units(), entries[i].rec.FREQ.units());
    // The code comes back in capitals: the same code.
    EXPECT_EQ(e.rec.SERVABVR.str(), text::UpperAscii(entries[i].rec.SERVABVR.str()));
    EXPECT_EQ(e.remarks.str(), entries[i].remarks.str()) << entries[i].rec.NAME.str();
  }
}

}  // namespace
}  // namespace skelmar::exchange
