// The receiver's bookmarks read: a file as the receiver writes it, every
// field checked; rows it cannot read; Skelmar's own export read back. And
// the export held, row by row, to the rules by which the receiver loads its
// bookmarks file, for the demo list and for awkward names, codes and modes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/formats.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "file_text.h"
#include "exchange/written.h"

namespace skelmar::exchange {
namespace {

std::string Utf8Of(std::string_view bytes) { return Cp437ToUtf8Trimmed(bytes); }

// --- How the receiver loads its bookmarks file ---
// Each line is read with its ASCII white space trimmed; the tag section runs
// to the first empty line, each line of it that does not start with '#'
// being "name;colour" (exactly two fields split on ';'); after it, each line
// that is neither empty nor a '#' comment is a bookmark of exactly five
// fields split on ';' (another line is ignored): the frequency as a 64-bit
// whole number, the name trimmed, the modulation trimmed and looked up
// without regard to case among the receiver's own, the bandwidth as a 32-bit
// whole number, the tags split on ',' and each trimmed, an empty one being
// "Untagged". Names and tags are trimmed as Qt trims text: Unicode's spaces
// too.

// Qt's white space at the end of UTF-8 text (isSpace: \t-\r, U+0085, and the
// space separators), byte length of it; at the start with front.
std::size_t QtSpace(std::string_view s, bool front) {
  static const char* const kWide[] = {"\u0085", "\u00A0", "\u1680", "\u2000", "\u2001",
                                      "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
                                      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
                                      "\u2029", "\u202F", "\u205F", "\u3000"};
  if (s.empty()) return 0;
  const char c = front ? s.front() : s.back();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (std::string_view w : kWide)
    if (s.size() >= w.size() && (front ? s.substr(0, w.size()) : s.substr(s.size() - w.size())) == w)
      return w.size();
  return 0;
}
std::string QtTrimmed(std::string_view s) {
  while (std::size_t n = QtSpace(s, true)) s.remove_prefix(n);
  while (std::size_t n = QtSpace(s, false)) s.remove_suffix(n);
  return std::string(s);
}
std::string AsciiTrimmed(std::string_view s) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}
std::vector<std::string> SplitOn(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}
// QString::toLongLong / toInt: blanks around, a sign, decimal digits, in range.
bool QtNumber(const std::string& s, long long low, long long high, long long* value) {
  if (!std::regex_match(s, std::regex(R"(\s*[+-]?\d+\s*)"))) return false;
  errno = 0;
  *value = std::strtoll(s.c_str(), nullptr, 10);
  return errno == 0 && *value >= low && *value <= high;
}

struct Loaded {
  struct Bookmark {
    long long frequency = 0;
    std::string name, modulation;
    long long bandwidth = 0;
    std::vector<std::string> tags;
  };
  std::map<std::string, std::string> colours;  // tag -> colour
  std::vector<Bookmark> bookmarks;             // in the file's order
  std::vector<std::string> faults;             // lines ignored, values it could not take
};

Loaded GqrxLoad(const std::string& file) {
  static const char* const kModulations[] = {"Demod Off", "Raw I/Q",   "AM",         "AM-Sync",
                                             "LSB",       "USB",       "CW-L",       "CW-U",
                                             "Narrow FM", "WFM (mono)", "WFM (stereo)",
                                             "WFM (oirt)"};
  Loaded out;
  std::istringstream in(file);
  std::string raw;
  int number = 0;
  bool tags = true;
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = AsciiTrimmed(raw), at = "line " + std::to_string(number) + ": ";
    if (tags && line.empty()) {
      tags = false;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> f = SplitOn(line, ';');
    if (tags) {
      if (f.size() != 2) {
        out.faults.push_back(at + "a tag line ignored");
        continue;
      }
      const std::string name = QtTrimmed(f[0]), colour = QtTrimmed(f[1]);
      if (!std::regex_match(colour, std::regex("#[0-9a-fA-F]{6}")))
        out.faults.push_back(at + "colour \"" + colour + "\"");
      out.colours[name.empty() ? "Untagged" : name] = colour;
      continue;
    }
    if (f.size() != 5) {
      out.faults.push_back(at + std::to_string(f.size()) + " fields: the line is ignored");
      continue;
    }
    Loaded::Bookmark b;
    if (!QtNumber(f[0], LLONG_MIN, LLONG_MAX, &b.frequency))
      out.faults.push_back(at + "frequency \"" + f[0] + "\"");
    b.name = QtTrimmed(f[1]);
    b.modulation = QtTrimmed(f[2]);
    bool known = false;
    for (const char* m : kModulations) known |= text::SameFolded(b.modulation, m);
    if (!known) out.faults.push_back(at + "modulation \"" + b.modulation + "\" unknown");
    if (!QtNumber(f[3], INT_MIN, INT_MAX, &b.bandwidth))
      out.faults.push_back(at + "bandwidth \"" + f[3] + "\"");
    for (const std::string& t : SplitOn(f[4], ',')) {
      const std::string tag = QtTrimmed(t);
      b.tags.push_back(tag.empty() ? "Untagged" : tag);
    }
    out.bookmarks.push_back(b);
  }
  return out;
}

// The modulation the receiver is to demodulate an entry's mode with, and
// whether its filter is FM's wide one (20 kHz or more); "" for a mode it has
// no demodulator for.
struct Demodulation {
  const char* modulation;
  bool wide;
};
Demodulation DemodulationOf(const Entry& e) {
  std::string mode = e.rec.FREQ.units() >= 1080000 && e.rec.FREQ.units() < 1370000 ? "AM" : "FM";
  if (auto settings = Settings(Utf8Of(e.remarks.view())))
    for (const Setting& s : *settings)
      if (s.key == "Mode") mode = text::UpperAscii(s.value);
  static const std::map<std::string, Demodulation> kModes = {
      {"AM", {"AM", false}},          {"FM", {"Narrow FM", true}}, {"NFM", {"Narrow FM", false}},
      {"WFM", {"WFM (mono)", true}},  {"USB", {"USB", false}},     {"LSB", {"LSB", false}},
      {"CW", {"CW-U", false}}};
  const auto it = kModes.find(mode);
  return it == kModes.end() ? Demodulation{"", false} : it->second;
}

// Every difference between what the receiver loads from the file and the
// entries written: the name and the tag as the receiver can hold them (';'
// separates its fields and ',' its tags; it trims them), the frequency in Hz
// exactly, the demodulator of the entry's mode.
std::vector<std::string> MisreadByGqrx(const std::vector<Entry>& entries, const std::string& file) {
  const Loaded loaded = GqrxLoad(file);
  std::vector<std::string> faults = loaded.faults;
  if (loaded.bookmarks.size() != entries.size()) {
    faults.push_back(std::to_string(loaded.bookmarks.size()) + " bookmarks for " +
                     std::to_string(entries.size()) + " entries");
    return faults;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const Loaded::Bookmark& b = loaded.bookmarks[i];
    std::string name = Utf8Of(e.rec.NAME.view()), tag = text::UpperAscii(Utf8Of(e.rec.SERVABVR.view()));
    for (char& c : name) c = c == ';' ? ',' : c;
    for (char& c : tag) c = c == ';' || c == ',' ? '_' : c;
    tag = QtTrimmed(tag);
    if (tag.empty()) tag = "Untagged";
    const std::string what = "\"" + name + "\": ";
    if (b.frequency != e.rec.FREQ.units() * 100)
      faults.push_back(what + "frequency " + std::to_string(b.frequency));
    if (b.name != QtTrimmed(name)) faults.push_back(what + "name \"" + b.name + "\"");
    if (b.tags.size() != 1 || b.tags[0] != tag)
      faults.push_back(what + "tags \"" + b.tags[0] + "\"...");
    // A tag line that starts with '#' is a comment to the receiver: such a
    // tag is the receiver's grey, as "Untagged" is when it is not listed.
    if (tag != "Untagged" && tag[0] != '#' && !loaded.colours.count(tag))
      faults.push_back(what + "the tag " + tag + " has no colour");
    const Demodulation d = DemodulationOf(e);
    if (*d.modulation && !text::SameFolded(b.modulation, d.modulation))
      faults.push_back(what + "modulation \"" + b.modulation + "\" for " + d.modulation);
    if (b.bandwidth <= 0 || b.bandwidth > 200000 ||
        (*d.modulation && (b.bandwidth >= 20000) != d.wide))
      faults.push_back(what + "bandwidth " + std::to_string(b.bandwidth));
  }
  return faults;
}

// An entry of the name, frequency (100 Hz units), service code and remarks.
Entry Made(const char* name, std::int64_t units, const char* code, const char* remarks) {
  Entry e = BlankEntry();
  e.rec.NAME = name;
  e.rec.FREQ.setUnits(units);
  e.rec.SERVABVR = code;
  e.remarks = remarks;
  return e;
}

TEST(GqrxExport, EveryRowLoadsAsTheReceiverReadsItAndMeansTheEntry) {
  std::vector<Entry> awkward;
  auto add = [&](const char* name, std::int64_t units, const char* code, const char* remarks) {
    awkward.push_back(Made(name, units, code, remarks));
  };
  add("Fire; Dispatch;", 1545500, "FD", "");
  add("Smith, Tower", 1181000, "a,b", "");
  add("   Leading blanks", 1465200, " WX", "{Mode=nfm}");
  add("#1 Net", 1465200, "#HAM", "Net control {Mode=FM; Tone=TSQL; cToneFreq=100.0}");
  add("Caf\x82 \x01 \xE1", 4625625 / 10 * 10, "\x81" "ber", "{Mode=usb}");
  add("No break space\xFF", 1620000, "wx", "{Mode=LSB}");
  add("A name of thirty characters ab", 999999999, ";;", "{Mode=WFM}");
  add("", 70300, "", "{Mode=cw}");
  add("Digital", 4510000, "P25", "{Mode=DMR}");
  add("Airband FM", 1215000, "AIR", "{Mode=FM}");
  add("Zero", 0, "Z", "");
  const std::string source = SKELMAR_SOURCE_DIR;
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::vector<std::string> said;  // what the bookmarks could not hold
  } cases[] = {
      {"the demo list",
       ReadEntries(FileText(source + "/demo/frequencies.csv"), Format::Native).entries,
       {}},
      {"awkward names, codes and modes",
       awkward,
       {"\"Fire; Dispatch;\" on 154.5500: written as \"Fire, Dispatch,\" (the receiver separates "
        "its fields with ';')",
        "\"#1 Net\" on 146.5200: Tone=TSQL, cToneFreq=100.0 left out: gqrx bookmarks have no "
        "place for them",
        "\"Digital\" on 451.0000: Mode=DMR (written as Narrow FM) left out: gqrx bookmarks have no "
        "place for it"}},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.entries.empty()) << c.what;
    std::vector<std::string> notes;
    const std::string file = Written(Format::Gqrx, c.entries, &notes);
    EXPECT_EQ(MisreadByGqrx(c.entries, file), std::vector<std::string>{}) << c.what << "\n" << file;
    EXPECT_EQ(notes, c.said) << c.what;
  }
}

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
    entries.push_back(Made(name, units, code, remarks));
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
