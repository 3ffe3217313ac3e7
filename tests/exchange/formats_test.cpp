// The exchange formats read and written in memory: native rows and their
// problems, hand-written CHIRP and RadioReference files, the gqrx bookmarks.
#include "exchange/formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/text.h"
#include "exchange/written.h"

namespace skelmar::exchange {
namespace {

const std::string kHeader = std::string(kNativeHeader) + "\n";

// NAME holds code page 437 bytes; the conversion lets the tests compare with UTF-8 literals and
// drops the padding.
std::string Name(const Entry& e) { return Cp437ToUtf8Trimmed(e.rec.NAME.view()); }
std::string Remarks(const Entry& e) { return Cp437ToUtf8Trimmed(e.remarks.view()); }

// The two UTF-8 bytes of é become the single byte 82 hex and those of ½ become AB hex, so the
// stored name is shorter than the text in the file.
TEST(NativeFormat, EveryFieldReadWithUtf8AsCodePage437) {
  ReadResult r = ReadEntries(
      kHeader +
          "Caf\xC3\xA9 \xC2\xBD,FD,154.2800,Springfield,Greene,MO,X,07/04/91,2,17,u1,u2,"
          "\"ch 1, \"\"north\"\"\"\n",
      std::nullopt);
  ASSERT_EQ(r.format, Format::Native);
  // The text after << is evaluated only when the check fails. Then either bad has an element or
  // fatal is set, so one of the two can be described.
  ASSERT_TRUE(r.bad.empty() && !r.fatal) << Describe(r.bad.empty() ? *r.fatal : r.bad[0]);
  ASSERT_EQ(r.entries.size(), 1u);
  const ScandataRecord& s = r.entries[0].rec;
  EXPECT_EQ(s.NAME.str(), "Caf\x82 \xAB");  // code page 437 bytes
  // Units are ten-thousandths of a MHz: 154.2800 is 1542800.
  EXPECT_EQ(s.FREQ.units(), 1542800);
  EXPECT_EQ(s.STATE.str(), "MO");
  EXPECT_EQ(s.MONITOR.str(), "X");
  EXPECT_EQ(s.DATE.str(), "07/04/91");
  EXPECT_EQ(s.BANK, 2);
  EXPECT_EQ(s.CHANNEL, 17);
  EXPECT_EQ(Remarks(r.entries[0]), "ch 1, \"north\"");
  EXPECT_EQ(r.entries[0].line, 2);
}

TEST(NativeFormat, BadRowsNameLineColumnAndWhy) {
  struct Case {
    std::string row;
    int column;
    std::string why;
  } cases[] = {
      {"2m,HAM,146.5x,,,,,,,,,,", 8, "FREQ: \"146.5x\" is not a frequency"},
      {"snow \xE2\x98\x83,,146.52,,,,,,,,,,", 6,
       "NAME: the character \"\xE2\x98\x83\" (U+2603), which code page 437 lacks"},
      {"a,,769.4062501,,,,,,,,,,", 4,
       "FREQ: \"769.4062501\" needs more than six decimals; a frequency is kept to the hertz"},
      {"a,,123456.5,,,,,,,,,,", 4,
       "FREQ: \"123456.5\" is larger than the frequency field holds (99999.9999)"},
      {"a,,1,,,,,,256,,,,", 11, "BANK: \"256\" is not a whole number from 0 to 255"},
      {"a,,1,,,,,13/01/91,,,,,", 10, "DATE: \"13/01/91\" is not a date mm/dd/yy"},
      {"a,,1,,,,Y,,,,,,", 9, "MONITOR: \"Y\" is neither X nor empty"},
      {"a,TOOLONG,1,,,,,,,,,,", 3,
       "SERVABVR: \"TOOLONG\" is longer than the 5 characters the field holds"},
      {"a,,1", 0, "3 fields where the header has 13"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(kHeader + "ok,,1,,,,,,,,,,\n" + c.row + "\n", Format::Native);
    ASSERT_EQ(r.bad.size(), 1u) << c.row;
    EXPECT_EQ(r.bad[0].line, 3) << c.row;
    EXPECT_EQ(r.bad[0].column, c.column) << c.row;
    EXPECT_EQ(r.bad[0].why, c.why);
    EXPECT_EQ(r.entries.size(), 1u);
  }
}

TEST(NativeFormat, HostileFieldsAreQuotedEscapedAndCut) {
  const std::string huge(10 << 20, 'A');
  struct Case {
    std::string row;
    std::string why;
  } cases[] = {
      {"a,,\x1B]52;c;SGVsbG8=\x07,,,,,,,,,,",
       "FREQ: \"<U+001B>]52;c;SGVsbG8=<U+0007>\" is not a frequency"},
      {"a,,1,,,,,\x1B[2J,,,,,", "DATE: \"<U+001B>[2J\" is not a date mm/dd/yy"},
      {"a,,1,,,,\xFF\xC2\x9B,,,,,,", "MONITOR: \"<0xFF><U+009B>\" is neither X nor empty"},
      {huge + ",,1,,,,,,,,,,", "NAME: \"" + std::string(60, 'A') +
                                   "\"... is longer than the 30 characters the field holds"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(kHeader + c.row + "\n", Format::Native);
    ASSERT_EQ(r.bad.size(), 1u);
    EXPECT_EQ(r.bad[0].why, c.why);
  }
}

TEST(NativeFormat, FilesThatAreNotAListAtAll) {
  struct Case {
    std::string data;
    std::optional<Format> format;
    std::string why;
  } cases[] = {
      {"", std::nullopt, "1: the file is empty"},
      {"a,b,c\n1,2,3\n", std::nullopt,
       "1: the header line is not that of a native, CHIRP, RadioReference, RepeaterBook, gqrx, SDR++ or BC125AT file "
       "(give --format)"},
      {"NAME,FREQ\n", Format::Native,
       "1: the header of a native list is " + std::string(kNativeHeader)},
      {kHeader + "\"open,,1,,,,,,,,,,\n", std::nullopt, "2:1: a quoted field is not closed"},
      {"", Format::Gqrx, "1: the file is empty"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(c.data, c.format);
    ASSERT_TRUE(r.fatal) << c.data;
    EXPECT_EQ(Describe(*r.fatal), c.why);
  }
}

TEST(NativeFormat, WrittenBackExactly) {
  // The comparison is byte for byte, so this text must already have the writer's form: CRLF line
  // ends, four decimals, and quotes just where they are needed. The rows also carry the edge
  // values 99999.9999 and 255, a negative frequency and a name with a leading space.
  std::string file =
      "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,"
      "REMARKS\r\n"
      "\" lead\",WX,-0.5000,C,Co,ST,X,12/31/99,255,0,a,b,\"x, y\"\r\n"
      "\xE2\x98\xBA face,,99999.9999,,,,,,0,255,,,\r\n";
  ReadResult r = ReadEntries(file, std::nullopt);
  ASSERT_TRUE(r.bad.empty() && !r.fatal);
  EXPECT_EQ(Written(Format::Native, r.entries), file);
}

// A file as the radio programmer writes it, typed for this test.
const char kChirpFile[] =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\n"
    "0,CALL,146.520000,,0.600000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,simplex,,,,\n"
    "105,RPTR,147.090000,+,0.600000,Tone,100.0,88.5,023,NN,023,Tone->Tone,NFM,5.00,S,50W,"
    "club,,,,\n"
    "7,GUARD,121.500000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,AM,25.00,,50W,,,,,\n";

TEST(ChirpFormat, HandWrittenFileMapsLocationsAndKeepsSettings) {
  ReadResult r = ReadEntries(kChirpFile, std::nullopt);
  ASSERT_EQ(r.format, Format::Chirp);
  ASSERT_TRUE(r.bad.empty() && !r.fatal) << Describe(r.bad.empty() ? *r.fatal : r.bad[0]);
  ASSERT_EQ(r.entries.size(), 3u);
  struct Want {
    const char* name;
    std::int64_t freq;
    int bank, channel;
    const char* remarks;
  } want[] = {
      {"CALL", 1465200, 1, 0, "simplex {Offset=0.600000}"},
      {"RPTR", 1470900, 2, 5,
       "club {Duplex=+; Offset=0.600000; Tone=Tone; rToneFreq=100.0; Mode=NFM; Skip=S}"},
      {"GUARD", 1215000, 1, 7, "{TStep=25.00}"},  // AM is airband's usual mode
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(Name(e), want[i].name);
    EXPECT_EQ(e.rec.FREQ.units(), want[i].freq);
    EXPECT_EQ(e.rec.BANK, want[i].bank) << want[i].name;
    EXPECT_EQ(e.rec.CHANNEL, want[i].channel) << want[i].name;
    EXPECT_EQ(Remarks(e), want[i].remarks);
  }
}

// The braces in the remarks are taken apart again on export: the comment column holds just "club",
// and the second import rebuilds the same remarks.
TEST(ChirpFormat, ExportThenImportKeepsNameFrequencyBankAndChannel) {
  ReadResult first = ReadEntries(kChirpFile, std::nullopt);
  std::string exported = Written(Format::Chirp, first.entries);
  // The settings go back to their columns.
  EXPECT_NE(exported.find("105,RPTR,147.090000,+,0.600000,Tone,100.0,88.5,023,NN,023,"
                          "Tone->Tone,NFM,5.00,S,50W,club,,,,\r\n"),
            std::string::npos)
      << exported;
  ReadResult again = ReadEntries(exported, std::nullopt);
  // The loop indexes both lists by the size of the first, so a shorter second list has to stop the
  // test here.
  ASSERT_EQ(again.entries.size(), first.entries.size());
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    EXPECT_EQ(Name(again.entries[i]), Name(first.entries[i]));
    EXPECT_EQ(again.entries[i].rec.FREQ.units(), first.entries[i].rec.FREQ.units());
    EXPECT_EQ(again.entries[i].rec.BANK, first.entries[i].rec.BANK);
    EXPECT_EQ(again.entries[i].rec.CHANNEL, first.entries[i].rec.CHANNEL);
    EXPECT_EQ(Remarks(again.entries[i]), Remarks(first.entries[i]));
  }
}

TEST(ChirpFormat, EntriesTheBanksCannotPlaceFollowTheHighestLocation) {
  std::vector<Entry> entries(4, BlankEntry());
  const int banks[4][2] = {{0, 0}, {3, 9}, {1, 150}, {3, 9}};  // none, 209, channel too high, taken
  for (int i = 0; i < 4; ++i) {
    entries[static_cast<std::size_t>(i)].rec.NAME = "E" + std::to_string(i);
    entries[static_cast<std::size_t>(i)].rec.FREQ.setUnits(1465200);
    entries[static_cast<std::size_t>(i)].rec.BANK = static_cast<std::uint8_t>(banks[i][0]);
    entries[static_cast<std::size_t>(i)].rec.CHANNEL = static_cast<std::uint8_t>(banks[i][1]);
  }
  std::string out = Written(Format::Chirp, entries);
  for (const char* row : {"\r\n210,E0,", "\r\n209,E1,", "\r\n211,E2,", "\r\n212,E3,"})
    EXPECT_NE(out.find(row), std::string::npos) << row << out;
}

// A county export of the frequency database, typed for this test: the current
// header, then an older one with a single tone column.
const char kRadioReferenceFile[] =
    "Frequency Output,Frequency Input,FCC Callsign,Agency/Category,Description,Alpha Tag,"
    "PL Output Tone,PL Input Tone,Mode,Class Station Code,Tag\n"
    "154.43000,,KNFA123,Greene County Sheriff,Sheriff Dispatch,GC SO DISP,156.7 PL,156.7 PL,FMN,"
    "RM,Law Dispatch\n"
    "453.35000,458.35000,,Springfield Fire,Fireground Tactical Channel Two North District,,"
    "CSQ,,FM,RM,Fire-Tac\n"
    "851.01250,,,Greene County,County Trunk Control,GC P25,,,P25,FB2,Interop\n"
    "769.40625,,,State,VTAC 11,VTAC11,,,FMN,FB,Interop\n"
    "462.56250,,,Scouts,Camp,CAMP,,,FMN,,Youth Camps\n";

TEST(RadioReferenceFormat, HandWrittenCountyExport) {
  ReadOptions o;
  o.county = "Greene";
  o.state = "MO";
  ReadResult r = ReadEntries(kRadioReferenceFile, std::nullopt, o);
  ASSERT_EQ(r.format, Format::RadioReference);
  ASSERT_FALSE(r.fatal);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  ASSERT_EQ(r.entries.size(), 5u);
  struct Want {
    const char* name;
    std::int64_t freq;
    const char* code;
    const char* category;
    const char* remarks;
  } want[] = {
      {"GC SO DISP", 1544300, "LAW", "Law Enforcement",
       "Sheriff Dispatch; Greene County Sheriff; FCC KNFA123 {Mode=NFM; Tone=TSQL; "
       "cToneFreq=156.7}"},
      {"Fireground Tactical Channel Tw", 4533500, "FIRE", "Fire",
       "Fireground Tactical Channel Two North District; Springfield Fire {Duplex=+; "
       "Offset=5.000000}"},
      {"GC P25", 8510125, "MULTI", "Multi-Agency",
       "County Trunk Control; Greene County {Mode=P25}"},
      // A 6.25 kHz channel: rounded in the field, exact in the remarks.
      {"VTAC11", 7694063, "MULTI", "Multi-Agency", "VTAC 11; State {Freq=769.40625; Mode=NFM}"},
      {"CAMP", 4625625, "OTHER", "Other", "Camp; Scouts {Mode=NFM}"},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(Name(e), want[i].name);
    EXPECT_EQ(e.rec.FREQ.units(), want[i].freq);
    EXPECT_EQ(e.rec.SERVABVR.str(), want[i].code);
    EXPECT_EQ(e.category, want[i].category);
    EXPECT_EQ(Remarks(e), want[i].remarks);
    EXPECT_EQ(e.rec.COUNTY.str(), "Greene");
    EXPECT_EQ(e.rec.STATE.str(), "MO");
  }

  // The older export: one PL Tone column, and State in the file itself.
  ReadResult old = ReadEntries(
      "Frequency Output,Frequency Input,FCC Callsign,Agency/Category,Description,Alpha Tag,"
      "PL Tone,Mode,Class Station Code,Tag,State\n"
      "155.47500,,,State Patrol,Troop D,MSHP D,123.0 PL,FM,BM,Law Dispatch,MO\n",
      std::nullopt);
  ASSERT_EQ(old.entries.size(), 1u);
  EXPECT_EQ(Remarks(old.entries[0]), "Troop D; State Patrol {Tone=TSQL; cToneFreq=123.0}");
  EXPECT_EQ(old.entries[0].rec.STATE.str(), "MO");
}

TEST(GqrxFormat, TagSectionThenOneLinePerEntry) {
  std::vector<Entry> entries(3, BlankEntry());
  entries[0].rec.NAME = "Guard; air";
  entries[0].rec.FREQ.setUnits(1215000);
  entries[0].rec.SERVABVR = "AIR";
  entries[1].rec.NAME = "Net";
  entries[1].rec.FREQ.setUnits(1465200);
  entries[1].remarks = "{Mode=WFM}";
  entries[2].rec.NAME = "WX1";
  entries[2].rec.FREQ.setUnits(1624000);
  entries[2].rec.SERVABVR = "AIR";
  EXPECT_EQ(Written(Format::Gqrx, entries),
            "# Tag name          ;  color\n"
            "AIR                 ; #ff0000\n"
            "Untagged            ; #c0c0c0\n"
            "\n"
            "# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n"
            "   121500000; Guard, air               ; AM                  ;      10000; AIR\n"
            "   146520000; Net                      ; WFM (mono)          ;     160000; Untagged\n"
            "   162400000; WX1                      ; Narrow FM           ;      20000; AIR\n");
}

// The row without a code is reported and left out, and the others are kept. Column 9 is where the
// empty field starts, after the eight characters of "No code,".
TEST(ServicesFile, ReadAndWritten) {
  ServicesResult r = ReadServices("SERV,ABVR\r\nAmateur Radio,HAM\r\nWeather,WX\r\nNo code,\r\n");
  ASSERT_FALSE(r.fatal);
  ASSERT_EQ(r.codes.size(), 2u);
  ASSERT_EQ(r.bad.size(), 1u);
  EXPECT_EQ(Describe(r.bad[0]), "4:9: ABVR: a service code may not be empty");
  StringSink out;
  WriteServices(r.codes, out);
  EXPECT_EQ(out.str(), "SERV,ABVR\r\nAmateur Radio,HAM\r\nWeather,WX\r\n");
}

// Columns start again at 1 on the second line of the quoted field: R, V, the closing quote, then
// the x at 4.
TEST(ServicesFile, AFileThatCannotBeReadSaysWhere) {
  EXPECT_EQ(Describe(*ReadServices("").fatal), "1: the file is empty");
  // A quoted header field over two lines: the fault is on the second.
  EXPECT_EQ(Describe(*ReadServices("\"SE\nRV\"x,ABVR\r\n").fatal),
            "2:4: text after the closing quote of a field");
}

}  // namespace
}  // namespace skelmar::exchange
