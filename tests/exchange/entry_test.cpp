// Exact frequencies: a fifth or sixth decimal of MHz read by every reader,
// kept rounded in the field and exactly in the remarks, and written back
// exactly by every writer while the field still gives it.
#include "exchange/entry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/text.h"
#include "file_text.h"
#include "exchange/written.h"

namespace skelmar::exchange {
namespace {

std::string Remarks(const Entry& e) { return Cp437ToUtf8Trimmed(e.remarks.view()); }

const std::string kNative = std::string(kNativeHeader) + "\n";

// Half away from zero: a 50 Hz remainder goes up, or down below zero.
TEST(ExactFrequency, RoundedHalfAwayFromZeroAndWrittenWithTheDecimalsItNeeds) {
  struct Case {
    const char* text;
    std::int64_t units;
    const char* exact;  // FormatMegahertz of the Hz
  } cases[] = {
      {"769.40625", 7694063, "769.40625"},   {"769.40615", 7694062, "769.40615"},
      {"769.406249", 7694062, "769.406249"}, {"851.006250", 8510063, "851.00625"},
      {"146.520001", 1465200, "146.520001"}, {"146.52", 1465200, "146.5200"},
      {"-0.00005", -1, "-0.00005"},          {"-0.00004", 0, "-0.00004"},
      {"99999.99994", 999999999, "99999.99994"},
  };
  for (const Case& c : cases) {
    std::int64_t hz = 0;
    ASSERT_EQ(ParseFrequencyHz(c.text, &hz), FreqParse::Ok) << c.text;
    EXPECT_EQ(RoundedUnits(hz), c.units) << c.text;
    EXPECT_EQ(FormatMegahertz(hz), c.exact);
  }
  std::int64_t hz = 0;
  EXPECT_EQ(ParseFrequencyHz("769.4062501", &hz), FreqParse::FinerThanHertz);
  EXPECT_EQ(FormatMegahertz(769406250, 6), "769.406250");
  EXPECT_EQ(FormatMegahertz(146520000, 0), "146.52");

  // Rounding up past the field's largest value is too large for it.
  ReadResult r = ReadEntries(kNative + "a,,99999.99995,,,,,,,,,,\n", Format::Native);
  ASSERT_EQ(r.bad.size(), 1u);
  EXPECT_EQ(r.bad[0].why,
            "FREQ: \"99999.99995\" is larger than the frequency field holds (99999.9999)");
}

// Every reader keeps the exact value first in the remarks' settings.
TEST(ExactFrequency, EveryReaderKeepsItInTheRemarks) {
  struct Case {
    const char* format;
    std::string file;
    const char* remarks;
  } cases[] = {
      {"native", kNative + "VTAC,,769.40625,,,,,,,,,,talk {Mode=NFM}\n",
       "talk {Freq=769.40625; Mode=NFM}"},
      // A Freq the remarks held already is replaced by the file's frequency.
      {"native, a Freq held", kNative + "VTAC,,769.40625,,,,,,,,,,{Freq=770.1; Mode=NFM}\n",
       "{Freq=769.40625; Mode=NFM}"},
      {"CHIRP", "Location,Name,Frequency,Mode,Comment\n0,VTAC,769.406250,NFM,talk\n",
       "talk {Freq=769.40625; Mode=NFM}"},
      {"BC125AT",
       "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n"
       "1,VTAC,769.40625,NFM,none,2,no,no\n",
       "{Freq=769.40625; Mode=NFM}"},
      {"gqrx",
       "# Tag name          ;  color\nUntagged            ; #c0c0c0\n\n"
       "   769406250; VTAC; Narrow FM; 10000; Untagged\n",
       "{Freq=769.40625; Mode=NFM}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ReadResult r = ReadEntries(c.file, std::nullopt);
    ASSERT_FALSE(r.fatal) << Describe(*r.fatal);
    ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
    ASSERT_EQ(r.entries.size(), 1u);
    const Entry& e = r.entries[0];
    EXPECT_EQ(e.rec.FREQ.units(), 7694063);
    EXPECT_EQ(Remarks(e), c.remarks);
    EXPECT_EQ(FrequencyHz(e), 769406250);
    EXPECT_EQ(r.rounded, 1u);
    EXPECT_EQ(RoundedMessage(r),
              "1 frequency has more than four decimals: the list keeps it rounded (line " +
                  std::to_string(e.line) + ") and the exact value in the remarks as {Freq=...}");
    EXPECT_TRUE(r.notes.empty());
  }

  // Four decimals are no rounding; more rows than are listed end in "...".
  std::string rows = kNative + "x,,146.52,,,,,,,,,,\n";
  for (int i = 0; i < 7; ++i) rows += "c" + std::to_string(i) + ",,769.40625,,,,,,,,,,\n";
  ReadResult r = ReadEntries(rows, Format::Native);
  EXPECT_EQ(Remarks(r.entries[0]), "");
  EXPECT_EQ(RoundedMessage(r),
            "7 frequencies have more than four decimals: the list keeps them rounded (lines 3, "
            "4, 5, 6, 7, ...) and the exact value in the remarks as {Freq=...}");
}

// The remarks hold 120 characters: the words give way first, then the other
// settings from the last; the row is read all the same and the note says so.
TEST(ExactFrequency, TheWordsGiveWayToIt) {
  const std::string words(110, 'w');
  const std::string setting = "{Long=" + std::string(95, 'v') + "; Mode=NFM}";
  struct Case {
    std::string remarks;
    std::string kept;
    const char* note;
  } cases[] = {
      {words, std::string(100, 'w') + "... {Freq=769.40625}",
       "the remarks hold 120 characters: the words cut short to keep {Freq=769.40625}"},
      {"Net " + setting, "{Freq=769.40625; Long=" + std::string(95, 'v') + "}",
       "the remarks hold 120 characters: the words left out; the settings Mode left out to keep "
       "{Freq=769.40625}"},
  };
  for (const Case& c : cases) {
    ReadResult r = ReadEntries(kNative + "a,,769.40625,,,,,,,,,,\"" + c.remarks + "\"\n",
                               Format::Native);
    ASSERT_EQ(r.entries.size(), 1u) << (r.bad.empty() ? "" : Describe(r.bad[0]));
    EXPECT_EQ(Remarks(r.entries[0]), c.kept);
    EXPECT_LE(c.kept.size(), 120u);
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(Describe(r.notes[0]), "2: " + std::string(c.note));
  }
}

// The writers write the exact value while it rounds to the field; a field
// changed since wins, and the setting is passed by (never named as lost).
TEST(ExactFrequency, EveryWriterWritesItWhileTheFieldStillGivesIt) {
  auto entry = [](std::int64_t units, const char* remarks) {
    Entry e = BlankEntry();
    e.rec.NAME = "VTAC";
    e.rec.FREQ.setUnits(units);
    e.rec.BANK = 1;
    e.rec.CHANNEL = 1;
    e.remarks = remarks;
    return e;
  };
  struct Case {
    const char* name;
    Entry e;
    const char* chirp;  // the Frequency column, and then the Comment
    const char* hz;     // gqrx and trunk-recorder
    const char* bc125at;
  } cases[] = {
      {"exact", entry(7694063, "talk {Freq=769.40625; Mode=NFM}"), "769.406250,", "769406250",
       "769.40625"},
      {"sixth decimal, not first", entry(8510063, "{Tone=TSQL; cToneFreq=100.0; Freq=851.006251}"),
       "851.006251,", "851006251", "851.006251"},
      {"changed since", entry(7700000, "talk {Freq=769.40625; Mode=NFM}"), "770.000000,",
       "770000000", "770.0000"},
      {"not a frequency", entry(7694063, "talk {Freq=high; Mode=NFM}"), "769.406300,",
       "769406300", "769.4063"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Entry> one{c.e};
    std::vector<std::string> notes;
    const std::string chirp = Written(Format::Chirp, one, &notes);
    EXPECT_NE(chirp.find("\r\n1,VTAC," + std::string(c.chirp)), std::string::npos) << chirp;
    EXPECT_EQ(chirp.find("Freq="), std::string::npos) << chirp;  // the column says it
    EXPECT_NE(Written(Format::Gqrx, one, &notes).find(std::string(c.hz) + "; VTAC"),
              std::string::npos);
    EXPECT_NE(Written(Format::TrunkRecorder, one, &notes).find("\n1," + std::string(c.hz) + ","),
              std::string::npos);
    EXPECT_NE(
        Written(Format::Bc125at, one, &notes).find("\n1,VTAC," + std::string(c.bc125at) + ","),
        std::string::npos);
    // No note says the exact frequency was lost (a tone's cToneFreq may be).
    for (const std::string& n : notes)
      for (std::size_t at = n.find("Freq="); at != std::string::npos; at = n.find("Freq=", at + 1))
        EXPECT_TRUE(at >= 4 && n.compare(at - 4, 4, "Tone") == 0) << n;
    // Native keeps the remarks as they are, the field with four decimals.
    EXPECT_NE(Written(Format::Native, one).find("," + FormatFrequency(c.e.rec.FREQ.units()) + ","),
              std::string::npos);
  }
}

// A 700 MHz system of the frequency database: its 6.25 kHz channels are
// imported (rounded in the field), and exported exactly.
TEST(ExactFrequency, ARadioReference700MhzSystemExportedExactly) {
  const std::string file =
      FileText(std::string(SKELMAR_SOURCE_DIR) + "/tests/exchange/data/radioreference_700mhz.csv");
  ReadResult r = ReadEntries(file, std::nullopt);
  ASSERT_EQ(r.format, Format::RadioReference);
  ASSERT_TRUE(r.bad.empty()) << Describe(r.bad[0]);
  ASSERT_EQ(r.entries.size(), 4u);
  struct Want {
    const char* freq;  // as the list shows it
    const char* remarks;
  } want[] = {
      {"769.4063",
       "700 MHz Tactical 11; State Interoperability {Freq=769.40625; Mode=NFM; Duplex=split; "
       "Offset=799.406250}"},
      // The input is 45 MHz from the exact output, not from the rounded one.
      {"851.0063",
       "Trunk Control; State Radio System; FCC WQAB123 {Freq=851.00625; Mode=P25; Duplex=-; "
       "Offset=45.000000}"},
      {"769.2438",
       "700 MHz Calling; State Interoperability {Freq=769.24375; Mode=P25; Duplex=split; "
       "Offset=799.243750}"},
      {"155.4750", "Statewide Mutual Aid; State Patrol {Tone=TSQL; cToneFreq=156.7}"},
  };
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(FormatFrequency(r.entries[i].rec.FREQ.units()), want[i].freq);
    EXPECT_EQ(Remarks(r.entries[i]), want[i].remarks);
  }
  EXPECT_EQ(RoundedMessage(r),
            "3 frequencies have more than four decimals: the list keeps them rounded (lines 2, "
            "3, 4) and the exact value in the remarks as {Freq=...}");

  const std::string chirp = Written(Format::Chirp, r.entries);
  for (const char* f : {",769.406250,", ",851.006250,", ",769.243750,", ",155.475000,"})
    EXPECT_NE(chirp.find(f), std::string::npos) << f << "\n" << chirp;
  const std::string gqrx = Written(Format::Gqrx, r.entries);
  for (const char* f : {"   769406250;", "   851006250;", "   769243750;", "   155475000;"})
    EXPECT_NE(gqrx.find(f), std::string::npos) << f << "\n" << gqrx;

  // Read back, each export gives the exact frequencies again; the native
  // file gives the same remarks too.
  for (Format f : {Format::Chirp, Format::Gqrx, Format::Native}) {
    SCOPED_TRACE(FormatName(f));
    ReadResult back = ReadEntries(Written(f, r.entries), f);
    ASSERT_EQ(back.entries.size(), r.entries.size());
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
      EXPECT_EQ(back.entries[i].rec.FREQ.units(), r.entries[i].rec.FREQ.units());
      EXPECT_EQ(FrequencyHz(back.entries[i]), FrequencyHz(r.entries[i]));
      if (f == Format::Native) {
        EXPECT_EQ(Remarks(back.entries[i]), Remarks(r.entries[i]));
      }
    }
    EXPECT_EQ(back.rounded, f == Format::Native ? 0u : 3u);
  }
}

}  // namespace
}  // namespace skelmar::exchange
