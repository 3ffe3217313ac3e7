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
#include <charconv>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

bool WriteTrunkRecorder(const EntrySource& source, Sink& out, const WriteOptions& options) {
  out.buffer() += "TG Number,Frequency,Tone,Alpha Tag,Description,Tag,Category\n";
  std::vector<SettingView> settings;
  // Reused from entry to entry: room for the fields beyond ASCII, the tone,
  // what the entry loses ("Skip=S, Delay=3") and the note saying so.
  std::string nameBytes, remarksBytes, serviceBytes, placeBytes, polarity, tone, lost, note;
  std::size_t losses = 0;
  long number = 0;
  return source([&](const Entry& e) {
    const std::string_view name = Cp437ToUtf8Trimmed(e.rec.NAME.view(), &nameBytes);
    auto tell = [&](std::string_view s) {
      if (!options.note) return;
      note.assign(Quoted(name));  // into the room the last note left
      note.append(" on ").append(FormatFrequency(e.rec.FREQ.units())).append(": ").append(s);
      options.note(note);
    };
    if (e.rec.FREQ.units() <= 0) {
      tell("left out: a channel needs a frequency above 0");
      return;
    }
    auto lose = [&](std::string_view key, std::string_view value) {
      lost.append(losses++ ? ", " : "").append(key).append("=").append(value);
    };
    const std::string_view remarks = Cp437ToUtf8Trimmed(e.remarks.view(), &remarksBytes);
    std::string_view toneShown, ctone, dcs;
    polarity.clear();
    lost.clear();
    losses = 0;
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
        else if (s.key == kExactFrequencyKey)
          continue;  // the frequency column's
        else
          lose(s.key, v);
      }
    }
    tone.clear();
    // Made of the characters from '0' to last (and of '.' with point).
    auto digits = [](std::string_view s, char last, bool point) {
      for (char c : s)
        if (!((c >= '0' && c <= last) || (point && c == '.'))) return false;
      return !s.empty();
    };
    if (text::SameFolded(toneShown, "TSQL")) {
      const std::string_view t = ctone.empty() ? "88.5" : ctone;
      if (digits(t, '9', true) && t.find('.') == t.rfind('.'))
        tone = t;
      else
        lose("cToneFreq", ctone);
    } else if (text::SameFolded(toneShown, "DTCS")) {
      const std::string_view code = dcs.empty() ? "023" : dcs;
      if (digits(code, '7', false) && code.size() <= 3 && (polarity.empty() || polarity == "NN"))
        tone.append("D").append(3 - code.size(), '0').append(code).append("N");
      else
        lose("Tone", "DTCS; DtcsCode=" + std::string(code) +
                         (polarity.empty() ? "" : "; DtcsPolarity=" + polarity));
    } else {
      if (!toneShown.empty()) lose("Tone", toneShown);
      if (!ctone.empty()) lose("cToneFreq", ctone);
      if (!dcs.empty()) lose("DtcsCode", dcs);
      if (!polarity.empty()) lose("DtcsPolarity", polarity);
    }
    if (losses > 0) {
      lost.append(" left out: the channel file has no place for ")
          .append(losses == 1 ? "it" : "them");
      tell(lost);
    }
    // The numbers and the tone need no quotes; the words may.
    std::string& b = out.buffer();
    char numbers[48];
    char* end = std::to_chars(numbers, numbers + 24, ++number).ptr;
    *end++ = ',';
    end = std::to_chars(end, numbers + sizeof numbers - 1, FrequencyHz(e)).ptr;
    *end++ = ',';
    b.append(numbers, end);
    b += tone;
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
