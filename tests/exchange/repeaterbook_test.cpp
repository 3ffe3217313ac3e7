// The amateur repeater directory's CSV export: a file as it writes one, every
// field where a user looks for it; rows that cannot be read, named by line
// and column; what does not fit the list's fields.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "exchange/formats.h"
#include "exchange/text.h"
#include "file_text.h"

namespace skelmar::exchange {
namespace {

const std::string kHeader =
    "Output Freq,Input Freq,Offset,Uplink Tone,Downlink Tone,Call,\"Location\",County,State,"
    "Modes,Digital Access\n";

std::string Text(std::string_view cp437) { return Cp437ToUtf8Trimmed(cp437); }

TEST(RepeaterBookImport, TheDirectorysOwnExportEveryField) {
  ReadResult r = ReadEntries(
      FileText(std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/repeaterbook_export.csv"),
      std::nullopt);
  ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
  ASSERT_EQ(r.format, Format::RepeaterBook);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  EXPECT_TRUE(r.notes.empty());
  struct Want {
    const char *name, *freq, *city, *county, *state, *remarks;
  } want[] = {
      {"KE5ABC Leander", "441.6000", "Leander", "Williamson", "TX",
       "KE5ABC; AllStar EchoLink {Tone=TSQL; cToneFreq=100.0; Duplex=+; Offset=5.000000}"},
      {"W5DEF Austin", "146.9400", "Austin", "Travis", "TX",
       "Medical Center; W5DEF {Tone=Tone; rToneFreq=131.8; Duplex=-; Offset=0.600000}"},
      {"W5DEF Austin", "1293.1000", "Austin", "Travis", "TX",
       "Medical Center; W5DEF {Mode=DV; Duplex=-; Offset=20.000000}"},
      // A dual-mode repeater is heard on FM; its NAC and the other modes stay words.
      {"K5GHI Austin", "927.1875", "Austin", "Travis", "TX",
       "K5GHI; AllStar EchoLink P-25; NAC 293 {Tone=TSQL; cToneFreq=151.4; Duplex=-; "
       "Offset=25.000000}"},
      {"N5JKL Round Rock", "442.3250", "Round Rock", "Williamson", "TX",
       "Water Tower; N5JKL; CC 1 {Mode=DMR; Tone=DTCS; DtcsCode=754; Duplex=+; Offset=5.000000}"},
      {"W5MNO Georgetown", "145.2100", "Georgetown", "Williamson", "TX",
       "W5MNO; WIRES-X {Mode=DN}"},
      {"W5UVW Austin", "444.5000", "Austin", "Travis", "TX",
       "W5UVW; uplink tone Restricted {Duplex=+; Offset=5.000000}"},
      {"VE2RST Montréal", "147.0600", "Montréal", "", "QC",
       "Mont Royal; VE2RST {Duplex=+; Offset=0.600000}"},
      {"PY1ABC Petrópolis", "147.1500", "Petrópolis", "", "",
       "Caixa D'água; Brazil; PY1ABC {Tone=Tone; Duplex=+; Offset=0.600000}"},
  };
  ASSERT_EQ(r.entries.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const Entry& e = r.entries[i];
    const Want& w = want[i];
    EXPECT_EQ(e.line, static_cast<int>(i) + 2);
    EXPECT_EQ(Text(e.rec.NAME.view()), w.name);
    EXPECT_EQ(FormatFrequency(e.rec.FREQ.units()), w.freq) << w.name;
    EXPECT_EQ(Text(e.rec.CITY.view()), w.city) << w.name;
    EXPECT_EQ(Text(e.rec.COUNTY.view()), w.county) << w.name;
    EXPECT_EQ(Text(e.rec.STATE.view()), w.state) << w.name;
    EXPECT_EQ(Text(e.remarks.view()), w.remarks) << w.name;
    EXPECT_EQ(e.rec.SERVABVR.str(), "HAM");
    EXPECT_EQ(e.category, "Amateur Radio");
    EXPECT_EQ(e.rec.BANK, 0);
  }
}

// A 6.25 kHz pair: the offset is that of the exact frequencies, not of the
// field's rounded one (5.000000, not 4.999950).
TEST(RepeaterBookImport, TheOffsetOfAnExactPairIsExact) {
  ReadResult r = ReadEntries(kHeader +
                                 "441.006250,446.006250,+,100.0,100.0,W1AW,\"Newington - Hill\","
                                 "Hartford,Connecticut,FM ,\n",
                             std::nullopt);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0].rec.FREQ.units(), 4410063);
  EXPECT_NE(Text(r.entries[0].remarks.view()).find("{Freq=441.00625; Tone=TSQL; "
                                                       "cToneFreq=100.0; Duplex=+; Offset=5.000000}"),
            std::string::npos)
      << Text(r.entries[0].remarks.view());
}

TEST(RepeaterBookImport, ARowItCannotReadIsNamedByLineAndColumn) {
  struct Case {
    std::string row, why;
  } cases[] = {
      {"146.9x,146.34000,-,,,W5DEF,\"Austin\",Travis,Texas,FM ,",
       "2:1: Output Freq: \"146.9x\" is not a frequency"},
      {"146.940000,146.3.4,-,,,W5DEF,\"Austin\",Travis,Texas,FM ,",
       "2:12: Input Freq: \"146.3.4\" is not a frequency"},
      // A character the list's code page lacks, where it stands.
      {"146.940000,146.34000,-,,,PY2ABC,\"S\xC3\xA3o Paulo\",,Brazil,FM ,",
       "2:35: Location: the character \"\xC3\xA3\" (U+00E3), which code page 437 lacks"},
      {"146.940000,146.34000,-,,,W5DEF,\"Austin\",Travis,Texas,FM ,,extra",
       "2: 12 fields where the header has 11"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(kHeader + c.row + "\n", std::nullopt);
    ASSERT_FALSE(r.fatal) << c.row;
    ASSERT_EQ(r.bad.size(), 1u) << c.row;
    EXPECT_EQ(Describe(r.bad[0]), c.why);
  }
  ReadResult r = ReadEntries("Output Frequency,Call\n146.52,X\n", Format::RepeaterBook);
  ASSERT_TRUE(r.fatal);
  EXPECT_EQ(Describe(*r.fatal), "1: a RepeaterBook file needs the column Output Freq");
}

TEST(RepeaterBookImport, WhatDoesNotFitTheListsFieldsIsCutAndSaid) {
  ReadResult r = ReadEntries(
      kHeader +
          "146.940000,146.34000,-,,,LU1ABC,\"San Fernando del Valle de Catamarca - Cerro "
          "Ancasti\",,Argentina,FM ,\n"
          "147.000000,147.60000,+,,,W1XYZ,\"Lee\",Matanuska-Susitna Borough,Alaska,FM ,\n"
          "448.000000,443.00000,-,D131,D025,W2XYZ,\"Town - " +
          std::string(100, 'x') + "\",,New York,DMR Fusion ,\n",
      std::nullopt);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  ASSERT_EQ(r.entries.size(), 3u);
  const Entry& city = r.entries[0];
  EXPECT_EQ(Text(city.rec.CITY.view()), "San Fernando del Val");
  EXPECT_EQ(Text(city.rec.NAME.view()), "LU1ABC San Fernando del Valle");
  EXPECT_EQ(Text(city.remarks.view()),
            "San Fernando del Valle de Catamarca; Cerro Ancasti; Argentina; LU1ABC {Duplex=-; "
            "Offset=0.600000}");
  EXPECT_EQ(Text(r.entries[1].rec.COUNTY.view()), "Matanuska-Susitna Bo");
  EXPECT_EQ(Text(r.entries[1].rec.STATE.view()), "AK");
  EXPECT_EQ(Text(r.entries[1].remarks.view()),
            "Matanuska-Susitna Borough; W1XYZ {Duplex=+; Offset=0.600000}");
  // The settings are kept whole; the words give way.
  const std::string remarks = Text(r.entries[2].remarks.view());
  const std::string settings =
      "{Mode=DMR; Tone=Cross; CrossMode=DTCS->DTCS; DtcsCode=131; RxDtcsCode=025; Duplex=-; "
      "Offset=5.000000}";
  EXPECT_EQ(remarks.size(), 120u);
  EXPECT_EQ(remarks.substr(remarks.size() - settings.size()), settings);
  EXPECT_EQ(remarks.substr(0, 6), "xxxxxx");
  EXPECT_NE(remarks.find("... {"), std::string::npos) << remarks;
  ASSERT_EQ(r.notes.size(), 3u);
  EXPECT_EQ(Describe(r.notes[0]),
            "2: the city cut to the field's 20 characters (the whole in the remarks)");
  EXPECT_EQ(Describe(r.notes[1]),
            "3: the county cut to the field's 20 characters (the whole in the remarks)");
  EXPECT_EQ(Describe(r.notes[2]), "4: the remarks hold 120 characters: the words cut short");
}

}  // namespace
}  // namespace skelmar::exchange
