// The receiver's bookmarks file: a section of tags with their colours, then
// one line per frequency (in Hz) with its name, modulation, bandwidth and
// tags. The service code, in capitals (codes are the same code whatever their
// case), is the tag; an entry without one is "Untagged". The tags are listed
// in order, each with the colour of its place in that order.
#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

struct Modulation {
  const char* mode;  // as the remarks' settings name it
  const char* name;  // as the receiver names it
  int bandwidth;     // Hz
};
const Modulation kModulations[] = {
    {"AM", "AM", 10000},           {"FM", "Narrow FM", 10000}, {"NFM", "Narrow FM", 10000},
    {"WFM", "WFM (mono)", 160000}, {"USB", "USB", 2800},       {"LSB", "LSB", 2800},
    {"CW", "CW-U", 500},
};

const Modulation& ModulationOf(const Entry& e, const std::string& remarks) {
  std::string mode = IsAirband(e.rec.FREQ.units()) ? "AM" : "FM";
  if (auto settings = Settings(remarks))
    for (const Setting& s : *settings)
      if (s.key == "Mode") mode = text::UpperAscii(s.value);
  for (const Modulation& m : kModulations)
    if (mode == m.mode) return m;
  return kModulations[1];
}

// The receiver separates columns with ';' and tags with ','.
std::string Cleaned(std::string s, bool tag) {
  for (char& c : s)
    if (c == ';' || (tag && c == ',')) c = tag ? '_' : ',';
  return s;
}

// code: code page 437 bytes.
std::string TagOf(std::string_view code) {
  std::string t = Cleaned(text::UpperAscii(Cp437ToUtf8Trimmed(code)), true);
  return t.empty() ? "Untagged" : t;
}

const char* const kColours[] = {"#ff0000", "#00aa00", "#0055ff", "#ff8800", "#aa00ff",
                                "#00aaaa", "#aaaa00", "#ff00aa", "#808080"};

}  // namespace

bool WriteGqrx(const EntrySource& source, Sink& out, const WriteOptions& options) {
  std::map<std::string, int> tags;  // tag -> colour
  if (options.entryCodes) {
    std::vector<std::string> codes;
    if (!options.entryCodes(&codes)) return false;
    for (const std::string& c : codes) tags.emplace(TagOf(c), 0);
  } else if (!source([&](const Entry& e) { tags.emplace(TagOf(e.rec.SERVABVR.view()), 0); })) {
    return false;
  }
  int order = 0;
  for (auto& [tag, colour] : tags)
    if (tag != "Untagged") colour = order++;
  std::string& b = out.buffer();
  char line[512];
  b += "# Tag name          ;  color\n";
  for (const auto& [tag, colour] : tags) {
    const char* c = tag == "Untagged" ? "#c0c0c0" : kColours[colour % std::size(kColours)];
    std::snprintf(line, sizeof line, "%-20s; %s\n", tag.c_str(), c);
    b += line;
  }
  b += "\n# Frequency ; Name                     ; Modulation          ;  Bandwidth; Tags\n";
  return source([&](const Entry& e) {
    std::string remarks = Utf8(e.remarks);
    const Modulation& m = ModulationOf(e, remarks);
    std::string name = Cleaned(Utf8(e.rec.NAME), false);
    std::size_t chars = 0;  // the name's width in characters, for the padding
    for (char c : name) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (chars < 25) name.append(25 - chars, ' ');
    std::snprintf(line, sizeof line, "%12" PRId64 "; ", e.rec.FREQ.units() * 100);
    out.buffer() += line;
    out.buffer() += name;
    std::snprintf(line, sizeof line, "; %-20s; %10d; %s\n", m.name, m.bandwidth,
                  TagOf(e.rec.SERVABVR.view()).c_str());
    out.buffer() += line;
    out.Spill();
  });
}

}  // namespace skelmar::exchange
