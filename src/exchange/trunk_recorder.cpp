// The conventional channels file of the trunk-recorder program (its
// channelFile), written only:
//
//   TG Number,Frequency,Tone,Alpha Tag,Description,Tag,Category
//   1,462275000,94.8,Town A Police,Town A Police Dispatch,LAW,Town A
//
// One channel an entry, numbered from 1 as the channels come: the frequency
// in Hz, the tone from the remarks' settings (a CTCSS tone "151.4", a DCS
// code of normal polarity "D023N", or nothing), the name as the alpha tag,
// the remarks' own words as the description, the service code as the tag
// and the city (or else the county) as the category.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

bool WriteTrunkRecorder(const EntrySource& source, Sink& out, const WriteOptions& options) {
  out.buffer() += "TG Number,Frequency,Tone,Alpha Tag,Description,Tag,Category\n";
  std::vector<std::string> row(7), lost;
  long number = 0;
  return source([&](const Entry& e) {
    const std::string name = Utf8(e.rec.NAME);
    auto tell = [&](const std::string& s) {
      if (options.note)
        options.note(Quoted(name) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": " + s);
    };
    if (e.rec.FREQ.units() <= 0) {
      tell("left out: a channel needs a frequency above 0");
      return;
    }
    const std::string remarks = Utf8(e.remarks);
    std::string toneMode, toneShown, ctone, dcs, polarity;
    lost.clear();
    const std::optional<std::vector<Setting>> settings = Settings(remarks);
    if (settings) {
      for (const Setting& s : *settings) {
        const std::string v(text::Trim(s.value));
        if (s.key == "Tone") {
          toneMode = text::UpperAscii(v);
          toneShown = v;
        }
        else if (s.key == "cToneFreq")
          ctone = v;
        else if (s.key == "DtcsCode")
          dcs = v;
        else if (s.key == "DtcsPolarity")
          polarity = text::UpperAscii(v);
        else if (s.key == "Mode" && (text::UpperAscii(v) == "FM" || text::UpperAscii(v) == "NFM"))
          continue;  // what the program's analog recorders hear
        else if (s.key == kExactFrequencyKey)
          continue;  // the frequency column's
        else
          lost.push_back(s.key + "=" + v);
      }
    }
    std::string tone;
    auto digits = [](const std::string& s, const char* set) {
      return !s.empty() && s.find_first_not_of(set) == std::string::npos;
    };
    if (toneMode == "TSQL") {
      const std::string t = ctone.empty() ? "88.5" : ctone;
      if (digits(t, "0123456789.") && t.find('.') == t.rfind('.'))
        tone = t;
      else
        lost.push_back("cToneFreq=" + ctone);
    } else if (toneMode == "DTCS") {
      const std::string code = dcs.empty() ? "023" : dcs;
      if (digits(code, "01234567") && code.size() <= 3 && (polarity.empty() || polarity == "NN"))
        tone = "D" + std::string(3 - code.size(), '0') + code + "N";
      else
        lost.push_back("Tone=DTCS; DtcsCode=" + code + (polarity.empty() ? "" : "; DtcsPolarity=" + polarity));
    } else {
      if (!toneMode.empty()) lost.push_back("Tone=" + toneShown);
      if (!ctone.empty()) lost.push_back("cToneFreq=" + ctone);
      if (!dcs.empty()) lost.push_back("DtcsCode=" + dcs);
      if (!polarity.empty()) lost.push_back("DtcsPolarity=" + polarity);
    }
    if (!lost.empty()) {
      std::string line;
      for (std::size_t i = 0; i < lost.size(); ++i) line += (i ? ", " : "") + lost[i];
      tell(line + " left out: the channel file has no place for " +
           (lost.size() == 1 ? "it" : "them"));
    }
    char hz[32];
    std::snprintf(hz, sizeof hz, "%" PRId64, FrequencyHz(e));
    row[0] = std::to_string(++number);
    row[1] = hz;
    row[2] = tone;
    row[3] = name;
    // The words before the settings' group (found once, above).
    const std::string_view words = text::Trim(remarks);
    row[4] = std::string(settings ? text::Trim(words.substr(0, words.rfind('{'))) : words);
    row[5] = Utf8(e.rec.SERVABVR);
    row[6] = e.rec.CITY.blank() ? Utf8(e.rec.COUNTY) : Utf8(e.rec.CITY);
    AppendCsvRecord(out.buffer(), row, "\n");
    out.Spill();
  });
}

}  // namespace skelmar::exchange
