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
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

bool WriteTrunkRecorder(const EntrySource& source, Sink& out, const WriteOptions& options) {
  out.buffer() += "TG Number,Frequency,Tone,Alpha Tag,Description,Tag,Category\n";
  std::vector<std::string> lost;
  std::vector<SettingView> settings;
  std::string nameBytes, remarksBytes, serviceBytes, placeBytes, polarity, tone;  // reused
  long number = 0;
  return source([&](const Entry& e) {
    const std::string_view name = Cp437ToUtf8Trimmed(e.rec.NAME.view(), &nameBytes);
    auto tell = [&](const std::string& s) {
      if (options.note)
        options.note(Quoted(name) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": " + s);
    };
    if (e.rec.FREQ.units() <= 0) {
      tell("left out: a channel needs a frequency above 0");
      return;
    }
    const std::string_view remarks = Cp437ToUtf8Trimmed(e.remarks.view(), &remarksBytes);
    std::string_view toneShown, ctone, dcs;
    polarity.clear();
    lost.clear();
    const bool hasSettings = SettingViews(remarks, &settings);
    if (hasSettings) {
      for (const SettingView& s : settings) {
        const std::string_view v = text::Trim(s.value);
        if (s.key == "Tone")
          toneShown = v;
        else if (s.key == "cToneFreq")
          ctone = v;
        else if (s.key == "DtcsCode")
          dcs = v;
        else if (s.key == "DtcsPolarity")
          polarity = text::UpperAscii(v);
        else if (s.key == "Mode" && (text::SameFolded(v, "FM") || text::SameFolded(v, "NFM")))
          continue;  // what the program's analog recorders hear
        else
          lost.push_back(std::string(s.key) + "=" + std::string(v));
      }
    }
    tone.clear();
    auto digits = [](std::string_view s, const char* set) {
      return !s.empty() && s.find_first_not_of(set) == std::string_view::npos;
    };
    if (text::SameFolded(toneShown, "TSQL")) {
      const std::string_view t = ctone.empty() ? "88.5" : ctone;
      if (digits(t, "0123456789.") && t.find('.') == t.rfind('.'))
        tone = t;
      else
        lost.push_back("cToneFreq=" + std::string(ctone));
    } else if (text::SameFolded(toneShown, "DTCS")) {
      const std::string_view code = dcs.empty() ? "023" : dcs;
      if (digits(code, "01234567") && code.size() <= 3 && (polarity.empty() || polarity == "NN"))
        tone = "D" + std::string(3 - code.size(), '0') + std::string(code) + "N";
      else
        lost.push_back("Tone=DTCS; DtcsCode=" + std::string(code) +
                       (polarity.empty() ? "" : "; DtcsPolarity=" + polarity));
    } else {
      if (!toneShown.empty()) lost.push_back("Tone=" + std::string(toneShown));
      if (!ctone.empty()) lost.push_back("cToneFreq=" + std::string(ctone));
      if (!dcs.empty()) lost.push_back("DtcsCode=" + std::string(dcs));
      if (!polarity.empty()) lost.push_back("DtcsPolarity=" + polarity);
    }
    if (!lost.empty()) {
      std::string line;
      for (std::size_t i = 0; i < lost.size(); ++i) line += (i ? ", " : "") + lost[i];
      tell(line + " left out: the channel file has no place for " +
           (lost.size() == 1 ? "it" : "them"));
    }
    std::string& b = out.buffer();
    b += std::to_string(++number);
    b += ',';
    b += std::to_string(e.rec.FREQ.units() * 100);
    b += ',';
    AppendCsvField(b, tone);
    b += ',';
    AppendCsvField(b, name);
    b += ',';
    // The words before the settings' group (found once, above).
    const std::string_view words = text::Trim(remarks);
    AppendCsvField(b, hasSettings ? text::Trim(words.substr(0, words.rfind('{'))) : words);
    b += ',';
    AppendCsvField(b, Cp437ToUtf8Trimmed(e.rec.SERVABVR.view(), &serviceBytes));
    b += ',';
    AppendCsvField(b, Cp437ToUtf8Trimmed(e.rec.CITY.blank() ? e.rec.COUNTY.view()
                                                            : e.rec.CITY.view(),
                                         &placeBytes));
    b += '\n';
    out.Spill();
  });
}

}  // namespace skelmar::exchange
