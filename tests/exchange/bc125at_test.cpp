// The BC125AT family's channel CSV: a file as its tools write it, every field
// checked; rows they would refuse; an export held to the file's rules (the
// tools' own checks, written out below); the round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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

const std::string kFixture = std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/bc125at_channels.csv";

TEST(Bc125atImport, TheToolsOwnFileEveryField) {
  ReadResult r = ReadEntries(FileText(kFixture), std::nullopt);
  ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
  ASSERT_EQ(r.format, Format::Bc125at);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  struct Want {
    int line, bank, channel;
    const char* name;
    const char* freq;
    const char* remarks;
  } want[] = {
      {4, 1, 1, "NOAA WX1", "162.5500", ""},
      {5, 1, 2, "Fire Dispatch", "154.2800", "{Mode=NFM; Tone=TSQL; cToneFreq=151.4; Skip=P}"},
      {6, 1, 3, "Sheriff", "155.4750", "{Mode=FM; Tone=DTCS; DtcsCode=023; Delay=-10; Skip=S}"},
      {7, 1, 4, "Tone search", "462.5625", "{Mode=FM; Squelch=search; Delay=5; Skip=S; Priority=yes}"},
      {8, 1, 5, "Quiet", "467.5625", "{Mode=NFM; Squelch=no tone; Delay=0}"},
      {12, 2, 1, "Tower", "118.1000", "{Mode=AM}"},
      {15, 10, 50, "Last", "460.0250", ""},
  };
  ASSERT_EQ(r.entries.size(), std::size(want));  // channel 6 is empty: passed over
  for (std::size_t i = 0; i < std::size(want); ++i) {
    const Entry& e = r.entries[i];
    EXPECT_EQ(e.line, want[i].line);
    EXPECT_EQ(e.rec.BANK, want[i].bank);
    EXPECT_EQ(e.rec.CHANNEL, want[i].channel);
    EXPECT_EQ(Cp437ToUtf8Trimmed(e.rec.NAME.view()), want[i].name);
    EXPECT_EQ(FormatFrequency(e.rec.FREQ.units()), want[i].freq);
    EXPECT_EQ(Cp437ToUtf8Trimmed(e.remarks.view()), want[i].remarks) << want[i].name;
    EXPECT_TRUE(e.rec.SERVABVR.blank() && e.rec.CITY.blank());
  }
}

TEST(Bc125atImport, ARowTheToolsWouldRefuseIsNamedByLineAndColumn) {
  const std::string head = "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n";
  struct Case {
    std::string row, why;
  } cases[] = {
      {"0,A,146.5200,FM,none,2,no,no", "2:1: Channel: \"0\" is not a channel from 1 to 500"},
      {"501,A,146.5200,FM,none,2,no,no", "2:1: Channel: \"501\" is not a channel from 1 to 500"},
      {"7,A,146.5200501,FM,none,2,no,no",
       "2:5: Frequency: \"146.5200501\" needs more than six decimals; a frequency is kept to "
       "the hertz"},
      {"7,A,,FM,none,2,no,no", "2:5: Frequency: a channel needs a frequency"},
      {"7,A,146.5200,USB,none,2,no,no",
       "2:14: Modulation: \"USB\" is not a modulation: AUTO, AM, FM or NFM"},
      {"7,A,146.5200,FM,100.1 Hz,2,no,no",
       "2:17: CTCSS/DCS: \"100.1 Hz\" is not none, search, no tone, a CTCSS tone of the scanner "
       "(114.8 Hz) or a DCS code of it (DCS 023)"},
      {"7,A,146.5200,FM,DCS 024,2,no,no",
       "2:17: CTCSS/DCS: \"DCS 024\" is not none, search, no tone, a CTCSS tone of the scanner "
       "(114.8 Hz) or a DCS code of it (DCS 023)"},
      {"7,A,146.5200,FM,none,7,no,no", "2:22: Delay: \"7\" is not a delay: -10, -5 or 0 to 5"},
      {"7,A,146.5200,FM,none,2,maybe,no", "2:24: Lockout: \"maybe\" is neither yes nor no"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(head + c.row + "\n8,B,146.5200,FM,none,2,no,no\n", std::nullopt);
    ASSERT_FALSE(r.fatal);
    ASSERT_EQ(r.bad.size(), 1u) << c.row;
    EXPECT_EQ(Describe(r.bad[0]), c.why);
    EXPECT_EQ(r.entries.size(), 1u);
  }
  // The tools' forgiving spellings.
  ReadResult r = ReadEntries(head + "9,A,146.52 MHz,fm,CTCSS 100.0 Hz,,,\n10,B,146.5,,dcs26,,1,true\n",
                             std::nullopt);
  ASSERT_EQ(r.entries.size(), 2u) << (r.bad.empty() ? "" : Describe(r.bad[0]));
  EXPECT_EQ(r.entries[0].remarks.str(), "{Mode=FM; Tone=TSQL; cToneFreq=100.0}");
  EXPECT_EQ(r.entries[1].remarks.str(), "{Tone=DTCS; DtcsCode=026; Skip=S; Priority=yes}");
}

// --- What the tools' importer takes (bc125csv's Importer.read) ---
// The first row is the header; a row of fewer than three fields, or whose
// channel (after the fields are stripped) is empty or starts with '#', or
// whose frequency is empty, is passed over. Every other row is parsed column
// by column, and a row it refuses, or a channel seen before, is an error
// (and then the tool takes nothing). The tables are the tool's own.
const char* const kToolCtcss[] = {
    "67.0",  "69.3",  "71.9",  "74.4",  "77.0",  "79.7",  "82.5",  "85.4",  "88.5",  "91.5",
    "94.8",  "97.4",  "100.0", "103.5", "107.2", "110.9", "114.8", "118.8", "123.0", "127.3",
    "131.8", "136.5", "141.3", "146.2", "151.4", "156.7", "159.8", "162.2", "165.5", "167.9",
    "171.3", "173.8", "177.3", "179.9", "183.5", "186.2", "189.9", "192.8", "196.6", "199.5",
    "203.5", "206.5", "210.7", "218.1", "225.7", "229.1", "233.6", "241.8", "250.3", "254.1"};
const char* const kToolDcs[] = {
    "023", "025", "026", "031", "032", "036", "043", "047", "051", "053", "054", "065", "071",
    "072", "073", "074", "114", "115", "116", "122", "125", "131", "132", "134", "143", "145",
    "152", "155", "156", "162", "165", "172", "174", "205", "212", "223", "225", "226", "243",
    "244", "245", "246", "251", "252", "255", "261", "263", "265", "266", "271", "274", "306",
    "311", "315", "325", "331", "332", "343", "346", "351", "356", "364", "365", "371", "411",
    "412", "413", "423", "431", "432", "445", "446", "452", "454", "455", "462", "464", "465",
    "466", "503", "506", "516", "523", "526", "532", "546", "565", "606", "612", "624", "627",
    "631", "632", "654", "662", "664", "703", "712", "723", "731", "732", "734", "743", "754"};

bool OneOf(const std::string& v, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (v == w) return true;
  return false;
}
template <std::size_t N>
bool InTable(const std::string& v, const char* const (&table)[N]) {
  for (const char* t : table)
    if (v == t) return true;
  return false;
}
std::string Lower(std::string v) {
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v;
}
// Python's int(): blanks around, a sign, digits.
bool PyInt(const std::string& v, long* value) {
  if (!std::regex_match(v, std::regex(R"(\s*[+-]?\d+\s*)"))) return false;
  *value = std::stol(v);
  return true;
}
bool ToneOrCode(const std::string& v) {
  if (OneOf(v, {"", "none", "all", "search", "notone", "no tone"})) return true;
  std::smatch m;
  const auto icase = std::regex::icase;
  if (std::regex_match(v, m, std::regex(R"((?:ctcss)?\s*(\d{2,3}\.\d)\s*(?:hz)?)", icase))) {
    std::string tone = m[1].str();
    tone.erase(0, tone.find_first_not_of('0'));
    if (InTable(tone, kToolCtcss)) return true;
  }
  if (std::regex_match(v, m, std::regex(R"((?:dcs)?\s*(\d{2,3}))", icase))) {
    std::string code = m[1].str();
    code.insert(0, 3 - code.size(), '0');
    if (InTable(code, kToolDcs)) return true;
  }
  return false;
}

// Every row the tool would refuse, each with its reason; and its reading of
// the rows it takes, by channel.
struct ToolRead {
  std::vector<std::string> refused;
  std::map<long, std::vector<std::string>> channels;  // stripped fields
};
ToolRead Bc125csvRead(const std::string& file) {
  ToolRead out;
  CsvReader csv(file);
  std::vector<std::string> row;
  bool header = true;
  while (csv.Next(row)) {
    if (header) {
      header = false;
      continue;
    }
    if (row.size() == 1 && row[0].empty()) continue;  // an empty line: no fields
    if (row.size() < 3) continue;
    for (std::string& f : row) f = std::string(text::TrimLine(f));
    if (row[0].empty() || row[0][0] == '#' || row[2].empty()) continue;
    row.resize(std::max<std::size_t>(row.size(), 8));
    const std::string at = "line " + std::to_string(csv.line()) + ": ";
    auto refuse = [&](const char* what, const std::string& v) {
      out.refused.push_back(at + what + " \"" + v + "\"");
    };
    long index = 0, delay = 2;
    if (!PyInt(row[0], &index) || index < 1 || index > 500) refuse("index", row[0]);
    static const std::regex name(R"([A-Za-z0-9!@#$%&*()/<>.? -]*)");
    if (!std::regex_match(row[1], name)) refuse("name", row[1]);
    static const std::regex freq(R"((\d{1,4})(\.\d+)?\s*(?:mhz)?)", std::regex::icase);
    if (!std::regex_match(row[2], freq)) refuse("frequency", row[2]);
    if (!row[3].empty() && !OneOf(Lower(row[3]), {"fm", "am", "auto", "nfm"}))
      refuse("modulation", row[3]);
    if (!ToneOrCode(row[4])) refuse("CTCSS/DCS", row[4]);
    if (!row[5].empty() && (!PyInt(row[5], &delay) || (delay != -10 && delay != -5 &&
                                                        (delay < 0 || delay > 5))))
      refuse("delay", row[5]);
    for (int flag : {6, 7})
      if (!row[flag].empty() && !OneOf(Lower(row[flag]), {"0", "no", "false", "1", "yes", "true"}))
        refuse(flag == 6 ? "lockout" : "priority", row[flag]);
    if (out.channels.count(index)) refuse("channel seen before:", row[0]);
    out.channels[index] = row;
  }
  if (!csv.error().empty()) out.refused.push_back("the CSV: " + csv.error());
  return out;
}

// The tool's rules, and the scanner's and the file's layout besides: line
// feeds alone, a name of at most 16 characters, the frequency with four
// decimals (the scanner's step), channels in order under the heading of
// their bank.
void CheckAgainstTheFormat(const std::string& file) {
  EXPECT_EQ(Bc125csvRead(file).refused, std::vector<std::string>{}) << file;
  std::istringstream in(file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority");
  EXPECT_EQ(file.find('\r'), std::string::npos) << "lines end in a line feed alone";
  const std::regex name(".{0,16}"), freq("[1-9][0-9]{0,3}\\.[0-9]{4}");
  int lastChannel = 0, bankHeading = 0;
  std::string previous = line;
  while (std::getline(in, line)) {
    if (line.empty()) {
      previous = line;
      continue;
    }
    if (line.rfind("# Bank ", 0) == 0) {
      EXPECT_TRUE(previous.empty()) << "a blank line before " << line;
      bankHeading = std::stoi(line.substr(7));
      previous = line;
      continue;
    }
    std::vector<std::string> f;
    CsvReader csv(line);
    ASSERT_TRUE(csv.Next(f));
    ASSERT_EQ(f.size(), 8u) << line;
    const int channel = std::stoi(f[0]);
    EXPECT_GT(channel, lastChannel) << "channels in order, each once: " << line;
    EXPECT_EQ((channel - 1) / 50 + 1, bankHeading) << line;
    lastChannel = channel;
    EXPECT_TRUE(std::regex_match(f[1], name)) << line;
    EXPECT_TRUE(std::regex_match(f[2], freq)) << line;
    previous = line;
  }
}

TEST(Bc125atExport, EveryRowAsTheToolsReadItAndWhatCouldNotGoSaid) {
  std::vector<Entry> entries;
  auto add = [&](const char* name, std::int64_t units, int bank, int channel,
                 const char* remarks) {
    Entry e = BlankEntry();
    e.rec.NAME = name;
    e.rec.FREQ.setUnits(units);
    e.rec.BANK = static_cast<std::uint8_t>(bank);
    e.rec.CHANNEL = static_cast<std::uint8_t>(channel);
    e.remarks = remarks;
    entries.push_back(e);
  };
  add("Greene County Sheriff", 1554750, 1, 1, "Troop D {Mode=nfm; Tone=TSQL; cToneFreq=100}");
  add("O'Hare, Tower", 1181000, 3, 50, "{Mode=USB; Duplex=+; Offset=0.600000}");
  add("Repeater", 1469400, 3, 7, "{Tone=Tone; rToneFreq=88.5}");
  add("Reversed", 1469400, 3, 8, "{Tone=DTCS; DtcsCode=023; DtcsPolarity=RN}");
  add("No bank", 1465200, 0, 4, "");
  add("Channel 0", 1465200, 2, 0, "");
  add("Bank 11", 1465200, 11, 1, "");
  add("Second", 1465200, 1, 1, "");
  add("Zero", 0, 4, 4, "");
  std::vector<std::string> notes;
  const std::string file = Written(Format::Bc125at, entries, &notes);
  CheckAgainstTheFormat(file);
  EXPECT_EQ(Bc125csvRead(file).channels.size(), 4u);
  EXPECT_EQ(file,
            "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n"
            "\n# Bank 1\n"
            "1,Greene County Sh,155.4750,NFM,100.0 Hz,2,no,no\n"
            "\n# Bank 3\n"
            "107,Repeater,146.9400,AUTO,none,2,no,no\n"
            "108,Reversed,146.9400,AUTO,none,2,no,no\n"
            "150,O-Hare- Tower,118.1000,AUTO,none,2,no,no\n");
  const std::vector<std::string> said = {
      "\"Greene County Sheriff\" on 155.4750: written as \"Greene County Sh\" (the scanner's "
      "names hold 16 characters)",
      "\"O'Hare, Tower\" on 118.1000: written as \"O-Hare- Tower\" (letters, digits, blanks and "
      "!@#$%&*()-/<>.? only); Mode=USB, Duplex=+, Offset=0.600000 left out: the BC125AT CSV has "
      "no place for them",
      "\"Repeater\" on 146.9400: rToneFreq=88.5, Tone=Tone left out: the BC125AT CSV has no "
      "place for them",
      "\"Reversed\" on 146.9400: Tone=DTCS; DtcsCode=023; DtcsPolarity=RN (not a code the "
      "scanner has) left out: the BC125AT CSV has no place for it",
      "\"No bank\" on 146.5200: not placed: bank 0 channel 4 is none of the scanner's (banks "
      "1-10 of channels 1-50); left out",
      "\"Channel 0\" on 146.5200: not placed: bank 2 channel 0 is none of the scanner's (banks "
      "1-10 of channels 1-50); left out",
      "\"Bank 11\" on 146.5200: not placed: bank 11 channel 1 is none of the scanner's (banks "
      "1-10 of channels 1-50); left out",
      "\"Second\" on 146.5200: not placed: bank 1 channel 1 is \"Greene County Sheriff\"'s; left "
      "out",
      "\"Zero\" on 0.0000: left out: the scanner takes a frequency above 0 and below 10000 MHz",
  };
  EXPECT_EQ(notes, said);
}

TEST(Bc125atExport, TheDemoListIsEveryChannelTheToolTakes) {
  ReadResult demo =
      ReadEntries(FileText(std::string(SKELMAR_SOURCE_DIR) + "/demo/frequencies.csv"), Format::Native);
  ASSERT_EQ(demo.entries.size(), 48u);
  std::vector<std::string> notes;
  const std::string file = Written(Format::Bc125at, demo.entries, &notes);
  CheckAgainstTheFormat(file);
  EXPECT_EQ(Bc125csvRead(file).channels.size(), 48u);
}

TEST(Bc125atExport, TheToolsFileReadAndWrittenBackGivesTheSameFileAndEntries) {
  const std::string original = FileText(kFixture);
  ReadResult first = ReadEntries(original, std::nullopt);
  ASSERT_TRUE(first.bad.empty() && !first.fatal);
  std::vector<std::string> notes;
  const std::string again = Written(Format::Bc125at, first.entries, &notes);
  EXPECT_TRUE(notes.empty());
  std::string withoutEmpty = original;
  withoutEmpty.erase(withoutEmpty.find("6\n\n# Bank 2"), 2);  // the empty channel
  EXPECT_EQ(again, withoutEmpty);
  ReadResult second = ReadEntries(again, std::nullopt);
  ASSERT_EQ(second.entries.size(), first.entries.size());
  for (std::size_t i = 0; i < first.entries.size(); ++i) {
    EXPECT_EQ(std::memcmp(&second.entries[i].rec, &first.entries[i].rec, sizeof(ScandataRecord)), 0);
    EXPECT_EQ(second.entries[i].remarks.str(), first.entries[i].remarks.str());
  }
}

}  // namespace
}  // namespace skelmar::exchange
