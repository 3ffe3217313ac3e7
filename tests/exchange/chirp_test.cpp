// CHIRP files as the radio programmer reads them: every exported row is held
// against the rules its CSV reader applies to each column, for the demo list,
// a real CHIRP file imported and a RadioReference import; settings it would
// refuse are left out and said; comment lines and a byte-order mark are read
// past on import.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/formats.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "file_text.h"
#include "exchange/written.h"

namespace skelmar::exchange {
namespace {

// --- What the radio programmer's reader takes, column by column ---

bool In(const std::string& v, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (v == w) return true;
  return false;
}
// int(): blanks around, a sign, digits.
bool PyInt(const std::string& v) { return std::regex_match(v, std::regex(R"(\s*[+-]?\d+\s*)")); }
// float(): as Python spells a decimal number.
bool PyFloat(const std::string& v) {
  return std::regex_match(v, std::regex(R"(\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*)"));
}
// parse_freq(): blank is 0; MHz with a point and up to six decimals; Hz out.
bool ParseFreq(const std::string& raw, long long* hz) {
  std::string v = std::string(text::Trim(raw));
  *hz = 0;
  if (v.empty()) return true;
  std::smatch m;
  if (!std::regex_match(v, m, std::regex(R"((-?\d*)(?:\.(\d{0,6}))?)"))) return false;
  std::string frac = m[2].str();
  frac.append(6 - frac.size(), '0');
  long long mhz = m[1].str().empty() || m[1].str() == "-" ? 0 : std::stoll(m[1].str());
  *hz = mhz * 1000000 + std::stoll(frac);
  return true;
}
bool Tone(const std::string& v) {
  if (!PyFloat(v)) return false;
  double t = std::stod(v);
  return t > 50 && t < 300;
}
bool Dtcs(const std::string& v) {
  if (!PyInt(v)) return false;
  int c = std::stoi(v);
  return c >= 0 && c <= 777 && c % 10 <= 7 && c / 10 % 10 <= 7;
}
bool Power(const std::string& v) {
  return std::regex_match(v, std::regex(R"(\d+)")) ||
         (std::regex_match(v, std::regex(R"(\s*[0-9.]+\s*[Ww]?\s*)")) &&
          PyFloat(std::regex_replace(v, std::regex(R"([Ww\s])"), "")));
}

// Every reason the reader would refuse or pass over a row of the file.
std::vector<std::string> ChirpRefuses(const std::string& file) {
  std::vector<std::string> faults;
  CsvReader csv(file);
  std::vector<std::string> header, row;
  if (!csv.Next(header)) return {"no header"};
  auto col = [&](const char* name) -> std::string {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i < row.size() ? row[i] : "";
    return "";
  };
  while (csv.Next(row)) {
    std::string at = "line " + std::to_string(csv.line()) + ": ";
    auto check = [&](const char* column, bool ok) {
      if (!ok) faults.push_back(at + column + " \"" + col(column) + "\"");
    };
    if (row.size() < header.size()) faults.push_back(at + "fewer columns than the header");
    long long hz = 0;
    check("Location", PyInt(col("Location")) && std::stoi(col("Location")) >= 0);
    check("Frequency", ParseFreq(col("Frequency"), &hz) && hz > 0);
    check("Offset", ParseFreq(col("Offset"), &hz) && hz >= 0);
    check("Duplex", In(col("Duplex"), {"", "+", "-", "split", "off"}));
    check("Tone", In(col("Tone"), {"", "Tone", "TSQL", "DTCS", "DTCS-R", "TSQL-R", "Cross"}));
    check("rToneFreq", Tone(col("rToneFreq")));
    check("cToneFreq", Tone(col("cToneFreq")));
    check("DtcsCode", Dtcs(col("DtcsCode")));
    check("RxDtcsCode", Dtcs(col("RxDtcsCode")));
    check("DtcsPolarity", In(col("DtcsPolarity"), {"NN", "NR", "RN", "RR"}));
    check("CrossMode", In(col("CrossMode"), {"Tone->Tone", "DTCS->", "->DTCS", "Tone->DTCS",
                                             "DTCS->Tone", "->Tone", "DTCS->DTCS", "Tone->"}));
    check("Mode", In(col("Mode"), {"WFM",  "FM",    "NFM", "AM",   "NAM", "DV",   "USB", "LSB",
                                   "CW",   "RTTY",  "DIG", "PKT",  "NCW", "NCWR", "CWR", "P25",
                                   "Auto", "RTTYR", "FSK", "FSKR", "DMR", "DN",   "NXDN"}));
    check("TStep", PyFloat(col("TStep")));
    check("Skip", In(col("Skip"), {"", "S", "P"}));
    check("Power", Power(col("Power")));
  }
  return faults;
}

std::size_t Rows(const std::string& file) {
  std::size_t n = 0;
  for (char c : file) n += c == '\n';
  return n - 1;
}

ReadResult ReadClean(const std::string& data) {
  ReadOptions o;
  o.state = "MO";
  ReadResult r = ReadEntries(data, std::nullopt, o);
  EXPECT_FALSE(r.fatal);
  EXPECT_TRUE(r.bad.empty()) << (r.bad.empty() ? "" : Describe(r.bad[0]));
  return r;
}

// A county export of the frequency database, typed for these tests.
const char kRadioReference[] =
    "Frequency Output,Frequency Input,FCC Callsign,Agency/Category,Description,Alpha Tag,"
    "PL Output Tone,PL Input Tone,Mode,Class Station Code,Tag\n"
    "453.92500,458.92500,KNFA123,Greene County Sheriff,Sheriff Dispatch,GC SO DISP,114.8 PL,,FMN,"
    "RM,Law Dispatch\n"
    "154.43000,,,Springfield Fire,Fire Dispatch,SFD DISP,D754 I,D754 I,FM,BM,Fire Dispatch\n"
    "851.01250,806.01250,,Greene County,County Trunk Control,GC P25,,,P25,FB2,Interop\n"
    "155.76000,,,Greene County,EMS,GC EMS,CSQ,,FMN,BM,EMS Dispatch\n"
    "121.50000,,,Aviation,Guard,GUARD,,,AM,,Aircraft\n"
    "460.05000,465.15000,,City,Odd split,ODD,,100.0 PL,FMN,RM,Public Works\n"
    "462.56250,,,Scouts,Camp,CAMP,,,ProVoice,,Youth Camps\n";

TEST(ChirpExport, EveryRowOfRealListsLoadsAsTheRadioProgrammerReadsIt) {
  const std::string source = SKELMAR_SOURCE_DIR;
  struct Case {
    const char* what;
    std::string data;
  } cases[] = {
      {"the demo list", FileText(source + "/demo/frequencies.csv")},
      {"a CHIRP file imported", FileText(source + "/tests/exchange/data/chirp_marinevhf.csv")},
      {"a RadioReference import", kRadioReference},
      {"a RepeaterBook import", FileText(source + "/tests/exchange/data/repeaterbook_export.csv")},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadClean(c.data);
    ASSERT_FALSE(r.entries.empty()) << c.what;
    std::vector<std::string> notes;
    std::string file = Written(Format::Chirp, r.entries, &notes);
    EXPECT_EQ(ChirpRefuses(file), std::vector<std::string>{}) << c.what << "\n" << file;
    EXPECT_EQ(Rows(file), r.entries.size()) << c.what;
    EXPECT_TRUE(notes.empty()) << c.what << ": " << notes[0];
  }
}

TEST(ChirpExport, SettingsTheRadioProgrammerRefusesAreLeftOutAndSaid) {
  std::vector<Entry> entries(2, BlankEntry());
  entries[0].rec.NAME = "Net";
  entries[0].rec.FREQ.setUnits(1465200);
  entries[0].remarks =
      "club {Mode=nfm; rToneFreq=abc; Power=High; DtcsCode=089; Offset=-0.6; Agency=Greene; "
      "Skip=s}";
  entries[1].rec.NAME = "Nothing";  // frequency 0, which the reader passes over
  std::vector<std::string> notes;
  std::string file = Written(Format::Chirp, entries, &notes);
  EXPECT_EQ(ChirpRefuses(file), std::vector<std::string>{}) << file;
  // Words are written as the reader spells them; the rest takes its usual value,
  // and a setting this list does not know stays in the comment.
  EXPECT_NE(file.find("\r\n0,Net,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,NFM,5.00,"
                      "S,50W,club {Agency=Greene},,,,\r\n"),
            std::string::npos)
      << file;
  EXPECT_EQ(Rows(file), 1u);
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "\"Net\" on 146.5200: rToneFreq: \"abc\" is not a tone in Hz above 50 and "
                       "below 300, which CHIRP takes; left out",
                       "\"Net\" on 146.5200: Power: \"High\" is not a power in watts such as 50W, "
                       "which CHIRP takes; left out",
                       "\"Net\" on 146.5200: DtcsCode: \"089\" is not a DTCS code of octal digits "
                       "such as 023, which CHIRP takes; left out",
                       "\"Net\" on 146.5200: Offset: \"-0.6\" is not a frequency in MHz of up to "
                       "six decimals, which CHIRP takes; left out",
                       "\"Nothing\" on 0.0000: left out: CHIRP takes no frequency of 0 or below",
                   }));
}

TEST(ChirpImport, ByteOrderMarkAndCommentLinesAreReadPast) {
  ReadResult r = ReadClean(
      "\xEF\xBB\xBF# Exported for the club\r\n"
      "#,note,with,commas\r\n"
      "Location,Name,Frequency,Comment\r\n"
      "1,CALL,146.520000,simplex\r\n"
      "# the repeaters\r\n"
      "2,RPTR,147.090000,\r\n"
      "\"#3\",QUOTED,147.330000,\r\n"
      "4,LAST,446.000000,\r\n");
  ASSERT_EQ(r.format, Format::Chirp);
  ASSERT_EQ(r.entries.size(), 3u);
  EXPECT_EQ(r.entries[0].line, 4);
  EXPECT_EQ(r.entries[1].line, 6);
  EXPECT_EQ(Cp437ToUtf8Trimmed(r.entries[2].rec.NAME.view()), "LAST");
  // Before its header a comment line is read past in any list; in a native
  // list's body a name may start with '#'.
  ReadResult native = ReadClean("# list\r\n" + std::string(kNativeHeader) +
                                "\r\n#1 Dispatch,,154.4300,,,,,,,,,,\r\n");
  ASSERT_EQ(native.entries.size(), 1u);
  EXPECT_EQ(Cp437ToUtf8Trimmed(native.entries[0].rec.NAME.view()), "#1 Dispatch");
}

TEST(RadioReferenceImport, ModeTonesAndInputBecomeTheRadioProgrammersSettings) {
  ReadResult r = ReadClean(kRadioReference);
  ASSERT_EQ(r.entries.size(), 7u);
  const char* const want[] = {
      "Sheriff Dispatch; Greene County Sheriff; FCC KNFA123 {Mode=NFM; Tone=TSQL; "
      "cToneFreq=114.8; Duplex=+; Offset=5.000000}",
      "Fire Dispatch; Springfield Fire {Tone=DTCS; DtcsCode=754; DtcsPolarity=RR}",
      "County Trunk Control; Greene County {Mode=P25; Duplex=-; Offset=45.000000}",
      "EMS; Greene County {Mode=NFM}",
      "Guard; Aviation",
      "Odd split; City {Mode=NFM; Tone=Tone; rToneFreq=100.0; Duplex=split; Offset=465.150000}",
      "Camp; Scouts; ProVoice (digital)",
  };
  for (std::size_t i = 0; i < 7; ++i)
    EXPECT_EQ(Cp437ToUtf8Trimmed(r.entries[i].remarks.view()), want[i]);

  // The issue's row, as the radio programmer gets it: NFM, tone squelch 114.8,
  // the input 5 MHz up.
  std::string file = Written(Format::Chirp, r.entries);
  EXPECT_NE(file.find(",GC SO DISP,453.925000,+,5.000000,TSQL,88.5,114.8,023,NN,023,Tone->Tone,"
                      "NFM,5.00,,50W,Sheriff Dispatch; Greene County Sheriff; FCC KNFA123,"),
            std::string::npos)
      << file;
}

TEST(RadioReferenceImport, TonesOnEachSideAndRemarksThatOverflow) {
  const std::string header =
      "Frequency Output,Frequency Input,FCC Callsign,Agency/Category,Description,Alpha Tag,"
      "PL Output Tone,PL Input Tone,Mode,Class Station Code,Tag\n";
  struct Case {
    const char* row;
    const char* remarks;
    const char* note;
  } cases[] = {
      {"146.94000,146.34000,,,,A,,,FM,,Ham", "{Duplex=-; Offset=0.600000}", ""},
      {"453.1000,,,,,B,114.8 PL,100.0 PL,FMN,,",
       "{Mode=NFM; Tone=Cross; rToneFreq=100.0; cToneFreq=114.8}", ""},
      {"453.1000,,,,,C,D023 N,114.8 PL,FMN,,",
       "{Mode=NFM; Tone=Cross; CrossMode=Tone->DTCS; rToneFreq=114.8}", ""},
      {"453.1000,,,,,D,,023 DPL,FMN,,", "{Mode=NFM; Tone=Cross; CrossMode=DTCS->}", ""},
      {"453.1000,,,,,F,NAC 293,,P25,,", "PL NAC 293 {Mode=P25}", ""},
      {"453.10000,458.10000,WQAB123,A long agency name for the county's public works,"
       "The description of this channel runs on and on past what the field holds,G,"
       "D754 I,D754 I,FMN,,",
       "The description of this channel runs... {Mode=NFM; Tone=DTCS; DtcsCode=754; "
       "DtcsPolarity=RR; Duplex=+; Offset=5.000000}",
       "2: the remarks hold 120 characters: the FCC callsign and the agency left out, the "
       "description cut short"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadClean(header + c.row + "\n");
    ASSERT_EQ(r.entries.size(), 1u) << c.row;
    EXPECT_EQ(Cp437ToUtf8Trimmed(r.entries[0].remarks.view()), c.remarks) << c.row;
    EXPECT_EQ(r.notes.empty() ? "" : Describe(r.notes[0]), c.note) << c.row;
    EXPECT_EQ(ChirpRefuses(Written(Format::Chirp, r.entries)), std::vector<std::string>{}) << c.row;
  }
}

}  // namespace
}  // namespace skelmar::exchange
