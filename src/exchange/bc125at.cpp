// The channel CSV of the BC125AT family of scanners (BC125AT, UBC125XLT,
// UBC126AT, SR30C), as the Linux tools for them read and write it:
//
//   Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority
//
//   # Bank 1
//   1,PMR Channel 1,446.0062,FM,none,2,no,no
//
// The columns are read by their place; a line whose first field is empty or
// starts with '#', or that has fewer than three fields (an empty channel),
// is passed over. Channels 1-500 are ten banks of 50: bank = (channel - 1) /
// 50 + 1, channel = (channel - 1) % 50 + 1. The modulation, the tone, the
// delay, the lockout and the priority are the remarks' settings (the radio
// programmer's where it has them): FM, AM or NFM is {Mode=...}, AUTO none;
// "114.8 Hz" is {Tone=TSQL; cToneFreq=114.8}, "DCS 023" {Tone=DTCS;
// DtcsCode=023}, "search" and "no tone" {Squelch=search} and {Squelch=no
// tone}, "none" nothing; a delay other than 2 {Delay=N}; lockout {Skip=S},
// priority {Skip=P} (both: {Skip=S; Priority=yes}).
#include <algorithm>
#include <array>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/csv.h"
#include "exchange/format_rows.h"
#include "exchange/scanner_tones.h"
#include "exchange/text.h"
#include "platform/text/ascii.h"

namespace skelmar::exchange {

namespace {

constexpr int kBanks = 10;
constexpr int kPerBank = 50;
constexpr int kChannels = kBanks * kPerBank;
constexpr std::size_t kNameWidth = 16;


// The scanner's tones and codes as views in sorted order, to be looked up.
template <std::size_t N>
std::vector<std::string_view> Sorted(const char* const (&words)[N]) {
  std::vector<std::string_view> v(std::begin(words), std::end(words));
  std::sort(v.begin(), v.end());
  return v;
}
bool IsCtcss(std::string_view tone) {
  static const std::vector<std::string_view> tones = Sorted(kBc125Ctcss);
  return std::binary_search(tones.begin(), tones.end(), tone);
}
bool IsDcs(std::string_view code) {
  static const std::vector<std::string_view> codes = Sorted(kBc125Dcs);
  return std::binary_search(codes.begin(), codes.end(), code);
}

// A tone as the list of tones writes it ("100.0"), or "" when it has none.
std::string Ctcss(std::string_view hz) {
  std::string_view whole = hz.substr(0, hz.find('.'));
  std::string_view frac = hz.size() > whole.size() ? hz.substr(whole.size() + 1) : "";
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (frac.size() > 1 && frac.back() == '0') frac.remove_suffix(1);
  std::string t = std::string(whole) + "." + (frac.empty() ? "0" : std::string(frac));
  return IsCtcss(t) ? t : std::string();
}

std::string Dcs(std::string_view code) {
  if (code.empty() || code.size() > 3) return {};
  std::string c = std::string(3 - code.size(), '0') + std::string(code);
  return IsDcs(c) ? c : std::string();
}

bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A number of the form 114.8 (one decimal, two or three digits before).
bool ToneNumber(std::string_view s) {
  const std::size_t point = s.find('.');
  return point != std::string_view::npos && point >= 2 && point <= 3 &&
         Digits(s.substr(0, point)) && s.size() == point + 2 && Digits(s.substr(point + 1));
}

// The remarks' group of settings, written as the settings come:
// "{Mode=FM; Tone=TSQL; cToneFreq=100.0}" (WithSettings("", ...)).
class SettingsText {
 public:
  void clear() { text_.clear(); }
  void Add(std::string_view key, std::string_view value) {
    text_ += text_.empty() ? "{" : "; ";
    text_ += key;
    text_ += '=';
    text_ += value;
  }
  bool empty() const { return text_.empty(); }
  // The group, closed; "" when there is no setting.
  std::string_view str() {
    if (text_.empty()) return {};
    text_ += '}';
    return text_;
  }

 private:
  std::string text_;
};

// The settings of a CTCSS/DCS field as the tools read it (without regard to
// case: "114.8", "114.8Hz", "CTCSS 114.8 Hz", "26", "DCS026", "DCS 026",
// "none", "all", "search", "notone", "no tone"); false for another.
bool ToneSettings(std::string_view field, SettingsText* s) {
  const std::string_view trimmed = text::Trim(field);
  if (trimmed.empty() || text::SameFolded(trimmed, "NONE") || text::SameFolded(trimmed, "ALL"))
    return true;
  if (text::SameFolded(trimmed, "SEARCH")) {
    s->Add("Squelch", "search");
    return true;
  }
  if (text::SameFolded(trimmed, "NOTONE") || text::SameFolded(trimmed, "NO TONE")) {
    s->Add("Squelch", "no tone");
    return true;
  }
  const std::string t = text::UpperAscii(trimmed);
  std::string_view v = t;
  if (v.substr(0, 5) == "CTCSS") v = text::Trim(v.substr(5));
  if (v.size() >= 2 && v.substr(v.size() - 2) == "HZ") v = text::Trim(v.substr(0, v.size() - 2));
  if (ToneNumber(v)) {
    const std::string tone = Ctcss(v);
    if (tone.empty()) return false;
    s->Add("Tone", "TSQL");
    s->Add("cToneFreq", tone);
    return true;
  }
  v = t;
  if (v.substr(0, 3) == "DCS") v = text::Trim(v.substr(3));
  if ((v.size() == 2 || v.size() == 3) && Digits(v)) {
    const std::string code = Dcs(v);
    if (code.empty()) return false;
    s->Add("Tone", "DTCS");
    s->Add("DtcsCode", code);
    return true;
  }
  return false;
}

// "yes"/"no" as the tools read them; -1 for neither.
int Flag(std::string_view field) {
  const std::string_view f = text::Trim(field);
  if (f.empty() || f == "0" || text::SameFolded(f, "NO") || text::SameFolded(f, "FALSE")) return 0;
  if (f == "1" || text::SameFolded(f, "YES") || text::SameFolded(f, "TRUE")) return 1;
  return -1;
}

const char* const kDelays[] = {"-10", "-5", "0", "1", "2", "3", "4", "5"};
bool Delay(std::string_view d) {
  for (const char* k : kDelays)
    if (d == k) return true;
  return false;
}

enum Column { kChannel, kName, kFrequency, kModulation, kTone, kDelay, kLockout, kPriority };

class Bc125atMapper : public RowMapper {
 public:
  bool commentRows() const override { return true; }
  bool passOver(const std::vector<std::string>& fields) const override {
    return fields.size() < 3 || text::Trim(fields[0]).empty();
  }

  bool Map(FieldReader& f, Entry& e) override {
    int channel = 0;
    const std::string_view ch = text::Trim(f.raw(kChannel));
    if (!ParseSmall(ch, kChannels, &channel) || channel < 1)
      return f.Fail(kChannel, Quoted(ch) + " is not a channel from 1 to " +
                                  std::to_string(kChannels));
    e.rec.BANK = static_cast<std::uint8_t>((channel - 1) / kPerBank + 1);
    e.rec.CHANNEL = static_cast<std::uint8_t>((channel - 1) % kPerBank + 1);
    if (!f.Text(kName, text::Trim(f.raw(kName)), e.rec.NAME)) return false;
    std::string_view freq = text::Trim(f.raw(kFrequency));
    if (freq.size() >= 3 && text::SameFolded(freq.substr(freq.size() - 3), "MHZ"))
      freq = text::Trim(freq.substr(0, freq.size() - 3));
    if (freq.empty()) return f.Fail(kFrequency, "a channel needs a frequency");
    if (!f.Frequency(kFrequency, freq, e.rec.FREQ)) return false;

    SettingsText& settings = settings_;
    settings.clear();
    const std::string_view mode = text::Trim(f.raw(kModulation));
    if (text::SameFolded(mode, "FM") || text::SameFolded(mode, "AM") ||
        text::SameFolded(mode, "NFM"))
      settings.Add("Mode", text::UpperAscii(mode));
    else if (!mode.empty() && !text::SameFolded(mode, "AUTO"))
      return f.Fail(kModulation,
                    Quoted(f.raw(kModulation)) + " is not a modulation: AUTO, AM, FM or NFM");
    if (!ToneSettings(f.raw(kTone), &settings))
      return f.Fail(kTone, Quoted(text::Trim(f.raw(kTone))) +
                               " is not none, search, no tone, a CTCSS tone of the scanner "
                               "(114.8 Hz) or a DCS code of it (DCS 023)");
    const std::string_view delay = text::Trim(f.raw(kDelay));
    if (!delay.empty() && !Delay(delay))
      return f.Fail(kDelay, Quoted(delay) + " is not a delay: -10, -5 or 0 to 5");
    if (!delay.empty() && delay != "2") settings.Add("Delay", delay);
    const int lockout = Flag(f.raw(kLockout)), priority = Flag(f.raw(kPriority));
    if (lockout < 0) return f.Fail(kLockout, Quoted(f.raw(kLockout)) + " is neither yes nor no");
    if (priority < 0)
      return f.Fail(kPriority, Quoted(f.raw(kPriority)) + " is neither yes nor no");
    if (lockout) settings.Add("Skip", "S");
    if (priority) {
      if (lockout)
        settings.Add("Priority", "yes");
      else
        settings.Add("Skip", "P");
    }
    if (settings.empty()) return true;
    return f.Text(kTone, settings.str(), e.remarks);
  }

 private:
  SettingsText settings_;
};

// The characters the scanner takes in a name.
bool NameCharacter(char c) {
  static const std::array<bool, 256> kTaken = [] {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<std::size_t>(b)] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                                       (b >= '0' && b <= '9') ||
                                       std::string_view("!@#$%&*()-/<>.? ").find(
                                           static_cast<char>(b)) != std::string_view::npos;
    return t;
  }();
  return kTaken[static_cast<unsigned char>(c)];
}

}  // namespace

bool Bc125atHeader(const std::vector<std::string>& header) {
  return !header.empty() && text::Trim(header[0]) == "Channel" &&
         ColumnOf(header, "CTCSS/DCS") >= 0 && ColumnOf(header, "Frequency") >= 0;
}

std::unique_ptr<RowMapper> Bc125atRows(const std::vector<std::string>&, const ReadOptions&,
                                       std::string*) {
  return std::make_unique<Bc125atMapper>();
}

bool WriteBc125at(const EntrySource& source, Sink& out, const WriteOptions& options) {
  // The channels go out in their order, bank by bank: each row is kept at its
  // channel until every entry has been seen. The rows, and the names of the
  // entries they were written from, are kept in one text.
  struct Slot {
    bool held = false;
    std::size_t row = 0, rowSize = 0, name = 0, nameSize = 0;  // in kept
  };
  std::vector<Slot> slots(kChannels);
  std::string kept;
  kept.reserve(std::size_t{kChannels} * 64);  // a full scanner's rows and names
  std::vector<std::string> lost;
  std::vector<SettingView> settings;
  std::string nameBytes, remarksBytes, fixed, polarity;
  const bool ok = source([&](const Entry& e) {
    const std::string_view name = Cp437ToUtf8Trimmed(e.rec.NAME.view(), &nameBytes);
    auto tell = [&](const std::string& s) {
      if (options.note)
        options.note(Quoted(name) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": " + s);
    };
    if (e.rec.BANK < 1 || e.rec.BANK > kBanks || e.rec.CHANNEL < 1 || e.rec.CHANNEL > kPerBank) {
      tell("not placed: bank " + std::to_string(e.rec.BANK) + " channel " +
           std::to_string(e.rec.CHANNEL) + " is none of the scanner's (banks 1-10 of channels " +
           "1-50); left out");
      return;
    }
    const int channel = (e.rec.BANK - 1) * kPerBank + e.rec.CHANNEL;
    Slot& slot = slots[static_cast<std::size_t>(channel - 1)];
    if (slot.held) {
      tell("not placed: bank " + std::to_string(e.rec.BANK) + " channel " +
           std::to_string(e.rec.CHANNEL) + " is " +
           Quoted(std::string_view(kept).substr(slot.name, slot.nameSize)) + "'s; left out");
      return;
    }
    if (e.rec.FREQ.units() <= 0 || e.rec.FREQ.units() >= 10000 * 10000) {
      tell("left out: the scanner takes a frequency above 0 and below 10000 MHz");
      return;
    }
    lost.clear();
    // The name: the scanner's characters (another becomes '-'), at most 16.
    bool changed = false;
    std::size_t taken = 0;  // the scanner's characters from the start, at once
    while (taken < name.size() && NameCharacter(name[taken])) ++taken;
    fixed.assign(name.substr(0, taken));
    for (std::size_t i = taken; i < name.size();) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const bool taken = len == 1 && NameCharacter(name[i]);
      fixed += taken ? name[i] : '-';
      changed |= !taken;
      i += len;
    }
    const bool cut = fixed.size() > kNameWidth;
    if (cut) fixed.resize(text::TrimRight(std::string_view(fixed).substr(0, kNameWidth)).size());
    std::string renamed;
    if (cut || changed)
      renamed = std::string("written as ") + Quoted(fixed) + " (" +
                (cut ? "the scanner's names hold 16 characters" : "") +
                (cut && changed ? "; " : "") +
                (changed ? "letters, digits, blanks and !@#$%&*()-/<>.? only" : "") + ")";

    std::string_view mode = "AUTO", delay = "2", lockout = "no", priority = "no";
    std::string tone = "none";
    std::string_view toneMode, ctone, dcs, squelch;
    polarity.clear();
    const std::string_view remarks = Cp437ToUtf8Trimmed(e.remarks.view(), &remarksBytes);
    if (SettingViews(remarks, &settings)) {
      for (const SettingView& s : settings) {
        const std::string_view v = text::Trim(s.value);
        auto lose = [&] { lost.push_back(std::string(s.key) + "=" + std::string(v)); };
        if (s.key == "Mode") {
          if (text::SameFolded(v, "FM"))
            mode = "FM";
          else if (text::SameFolded(v, "AM"))
            mode = "AM";
          else if (text::SameFolded(v, "NFM"))
            mode = "NFM";
          else if (!text::SameFolded(v, "AUTO"))
            lose();
        } else if (s.key == "Tone") {
          toneMode = v;
        } else if (s.key == "cToneFreq") {
          ctone = v;
        } else if (s.key == "DtcsCode") {
          dcs = v;
        } else if (s.key == "DtcsPolarity") {
          polarity = text::UpperAscii(v);
        } else if (s.key == "Squelch") {
          if (text::SameFolded(v, "SEARCH"))
            squelch = "search";
          else if (text::SameFolded(v, "NO TONE"))
            squelch = "no tone";
          else
            lose();
        } else if (s.key == "Delay") {
          if (Delay(v))
            delay = v;
          else
            lose();
        } else if (s.key == "Skip") {
          if (text::SameFolded(v, "S"))
            lockout = "yes";
          else if (text::SameFolded(v, "P"))
            priority = "yes";
          else if (!v.empty())
            lose();
        } else if (s.key == kExactFrequencyKey) {
          // the Frequency column's
        } else if (s.key == "Priority") {
          if (Flag(v) == 1)
            priority = "yes";
          else if (Flag(v) != 0)
            lose();
        } else {
          lose();
        }
      }
    }
    // The squelch: the tone or code the scanner opens on.
    const bool tsql = text::SameFolded(toneMode, "TSQL"), dtcs = text::SameFolded(toneMode, "DTCS");
    if (tsql) {
      const std::string t = Ctcss(ctone.empty() ? "88.5" : ctone);
      if (!t.empty())
        tone = t + " Hz";
      else
        lost.push_back("Tone=TSQL; cToneFreq=" + std::string(ctone) +
                       " (not a tone the scanner has)");
    } else if (dtcs) {
      const std::string d = Dcs(dcs.empty() ? "023" : dcs);
      if (!d.empty() && (polarity.empty() || polarity == "NN"))
        tone = "DCS " + d;
      else
        lost.push_back("Tone=DTCS; DtcsCode=" + std::string(dcs.empty() ? "023" : dcs) +
                       (polarity.empty() ? "" : "; DtcsPolarity=" + polarity) +
                       " (not a code the scanner has)");
    } else if (!toneMode.empty()) {
      lost.push_back("Tone=" + std::string(toneMode));
    }
    if (!tsql && !ctone.empty()) lost.push_back("cToneFreq=" + std::string(ctone));
    if (!dtcs && !dcs.empty()) lost.push_back("DtcsCode=" + std::string(dcs));
    if (!dtcs && !polarity.empty()) lost.push_back("DtcsPolarity=" + polarity);
    if (!squelch.empty()) {
      if (tone != "none")
        lost.push_back("Squelch=" + std::string(squelch) + " (the tone is " + tone + ")");
      else
        tone = squelch;
    }
    if (!renamed.empty() || !lost.empty()) {
      std::string line = renamed;
      if (!lost.empty()) {
        line += renamed.empty() ? "" : "; ";
        for (std::size_t i = 0; i < lost.size(); ++i) line += (i ? ", " : "") + lost[i];
        line += " left out: the BC125AT CSV has no place for " +
                std::string(lost.size() == 1 ? "it" : "them");
      }
      tell(line);
    }
    slot.held = true;
    slot.row = kept.size();
    // Only the name may need quotes (a leading blank); the other columns are
    // the scanner's words and numbers.
    kept += std::to_string(channel);
    kept += ',';
    AppendCsvField(kept, fixed);
    kept += ',';
    kept += FrequencyMhz(e);  // the tools read every decimal given
    for (std::string_view field : {mode, std::string_view(tone), delay, lockout, priority}) {
      kept += ',';
      kept += field;
    }
    kept += '\n';
    slot.rowSize = kept.size() - slot.row;
    slot.name = kept.size();
    slot.nameSize = name.size();
    kept += name;
  });
  if (!ok) return false;
  std::string& b = out.buffer();
  b += "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n";
  for (int bank = 1; bank <= kBanks; ++bank) {
    bool heading = false;
    for (int c = 0; c < kPerBank; ++c) {
      const Slot& slot = slots[static_cast<std::size_t>((bank - 1) * kPerBank + c)];
      if (!slot.held) continue;
      if (!heading) b += "\n# Bank " + std::to_string(bank) + "\n";
      heading = true;
      b.append(kept, slot.row, slot.rowSize);
    }
  }
  return true;
}

}  // namespace skelmar::exchange
