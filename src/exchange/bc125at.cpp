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


// A tone as the list of tones writes it ("100.0"), or "" when it has none.
std::string Ctcss(std::string_view hz) {
  std::string_view whole = hz.substr(0, hz.find('.'));
  std::string_view frac = hz.size() > whole.size() ? hz.substr(whole.size() + 1) : "";
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  while (frac.size() > 1 && frac.back() == '0') frac.remove_suffix(1);
  std::string t = std::string(whole) + "." + (frac.empty() ? "0" : std::string(frac));
  for (const char* c : kBc125Ctcss)
    if (t == c) return t;
  return {};
}

std::string Dcs(std::string_view code) {
  if (code.empty() || code.size() > 3) return {};
  std::string c = std::string(3 - code.size(), '0') + std::string(code);
  for (const char* d : kBc125Dcs)
    if (c == d) return c;
  return {};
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

// The settings of a CTCSS/DCS field as the tools read it (without regard to
// case: "114.8", "114.8Hz", "CTCSS 114.8 Hz", "26", "DCS026", "DCS 026",
// "none", "all", "search", "notone", "no tone"); false for another.
bool ToneSettings(std::string_view field, std::vector<Setting>* s) {
  std::string t = text::UpperAscii(text::Trim(field));
  if (t.empty() || t == "NONE" || t == "ALL") return true;
  if (t == "SEARCH") {
    s->push_back({"Squelch", "search"});
    return true;
  }
  if (t == "NOTONE" || t == "NO TONE") {
    s->push_back({"Squelch", "no tone"});
    return true;
  }
  std::string_view v = t;
  if (v.substr(0, 5) == "CTCSS") v = text::Trim(v.substr(5));
  if (v.size() >= 2 && v.substr(v.size() - 2) == "HZ") v = text::Trim(v.substr(0, v.size() - 2));
  if (ToneNumber(v)) {
    const std::string tone = Ctcss(v);
    if (tone.empty()) return false;
    s->push_back({"Tone", "TSQL"});
    s->push_back({"cToneFreq", tone});
    return true;
  }
  v = t;
  if (v.substr(0, 3) == "DCS") v = text::Trim(v.substr(3));
  if ((v.size() == 2 || v.size() == 3) && Digits(v)) {
    const std::string code = Dcs(v);
    if (code.empty()) return false;
    s->push_back({"Tone", "DTCS"});
    s->push_back({"DtcsCode", code});
    return true;
  }
  return false;
}

// "yes"/"no" as the tools read them; -1 for neither.
int Flag(std::string_view field) {
  const std::string f = text::UpperAscii(text::Trim(field));
  if (f.empty() || f == "0" || f == "NO" || f == "FALSE") return 0;
  if (f == "1" || f == "YES" || f == "TRUE") return 1;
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
    if (freq.size() >= 3 && text::UpperAscii(freq.substr(freq.size() - 3)) == "MHZ")
      freq = text::Trim(freq.substr(0, freq.size() - 3));
    if (freq.empty()) return f.Fail(kFrequency, "a channel needs a frequency");
    if (!f.Frequency(kFrequency, freq, e.rec.FREQ)) return false;

    std::vector<Setting>& settings = settings_;
    settings.clear();
    const std::string mode = text::UpperAscii(text::Trim(f.raw(kModulation)));
    if (mode == "FM" || mode == "AM" || mode == "NFM")
      settings.push_back({"Mode", mode});
    else if (!mode.empty() && mode != "AUTO")
      return f.Fail(kModulation,
                    Quoted(f.raw(kModulation)) + " is not a modulation: AUTO, AM, FM or NFM");
    if (!ToneSettings(f.raw(kTone), &settings))
      return f.Fail(kTone, Quoted(text::Trim(f.raw(kTone))) +
                               " is not none, search, no tone, a CTCSS tone of the scanner "
                               "(114.8 Hz) or a DCS code of it (DCS 023)");
    const std::string_view delay = text::Trim(f.raw(kDelay));
    if (!delay.empty() && !Delay(delay))
      return f.Fail(kDelay, Quoted(delay) + " is not a delay: -10, -5 or 0 to 5");
    if (!delay.empty() && delay != "2") settings.push_back({"Delay", std::string(delay)});
    const int lockout = Flag(f.raw(kLockout)), priority = Flag(f.raw(kPriority));
    if (lockout < 0) return f.Fail(kLockout, Quoted(f.raw(kLockout)) + " is neither yes nor no");
    if (priority < 0)
      return f.Fail(kPriority, Quoted(f.raw(kPriority)) + " is neither yes nor no");
    if (lockout) settings.push_back({"Skip", "S"});
    if (priority) settings.push_back(lockout ? Setting{"Priority", "yes"} : Setting{"Skip", "P"});
    if (settings.empty()) return true;
    return f.Text(kTone, WithSettings("", settings), e.remarks);
  }

 private:
  std::vector<Setting> settings_;
};

// The characters the scanner takes in a name.
bool NameCharacter(char c) {
  static const std::string_view kMarks = "!@#$%&*()-/<>.? ";
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         kMarks.find(c) != std::string_view::npos;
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
  // channel until every entry has been seen.
  std::vector<std::string> rows(kChannels);
  std::vector<std::string> holders(kChannels);
  std::vector<std::string> row(8), lost;
  const bool ok = source([&](const Entry& e) {
    const std::string name = Utf8(e.rec.NAME);
    const std::string what = Quoted(name) + " on " + FormatFrequency(e.rec.FREQ.units()) + ": ";
    auto tell = [&](const std::string& s) {
      if (options.note) options.note(what + s);
    };
    if (e.rec.BANK < 1 || e.rec.BANK > kBanks || e.rec.CHANNEL < 1 || e.rec.CHANNEL > kPerBank) {
      tell("not placed: bank " + std::to_string(e.rec.BANK) + " channel " +
           std::to_string(e.rec.CHANNEL) + " is none of the scanner's (banks 1-10 of channels " +
           "1-50); left out");
      return;
    }
    const int channel = (e.rec.BANK - 1) * kPerBank + e.rec.CHANNEL;
    const std::size_t slot = static_cast<std::size_t>(channel - 1);
    if (!rows[slot].empty()) {
      tell("not placed: bank " + std::to_string(e.rec.BANK) + " channel " +
           std::to_string(e.rec.CHANNEL) + " is " + holders[slot] + "'s; left out");
      return;
    }
    if (e.rec.FREQ.units() <= 0 || e.rec.FREQ.units() >= 10000 * 10000) {
      tell("left out: the scanner takes a frequency above 0 and below 10000 MHz");
      return;
    }
    lost.clear();
    // The name: the scanner's characters (another becomes '-'), at most 16.
    std::string fixed;
    bool changed = false;
    for (std::size_t i = 0; i < name.size();) {
      const unsigned char c = static_cast<unsigned char>(name[i]);
      const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      const bool taken = len == 1 && NameCharacter(name[i]);
      fixed += taken ? name[i] : '-';
      changed |= !taken;
      i += len;
    }
    const bool cut = fixed.size() > kNameWidth;
    if (cut) fixed = std::string(text::TrimRight(std::string_view(fixed).substr(0, kNameWidth)));
    std::string renamed;
    if (cut || changed)
      renamed = std::string("written as ") + Quoted(fixed) + " (" +
                (cut ? "the scanner's names hold 16 characters" : "") +
                (cut && changed ? "; " : "") +
                (changed ? "letters, digits, blanks and !@#$%&*()-/<>.? only" : "") + ")";

    std::string mode = "AUTO", tone = "none", delay = "2", lockout = "no", priority = "no";
    const std::string remarks = Utf8(e.remarks);
    std::string toneMode, ctone, dcs, polarity, squelch;
    if (auto settings = Settings(remarks)) {
      for (const Setting& s : *settings) {
        const std::string v(text::Trim(s.value));
        const std::string upper = text::UpperAscii(v);
        auto lose = [&] { lost.push_back(s.key + "=" + v); };
        if (s.key == "Mode") {
          if (upper == "FM" || upper == "AM" || upper == "NFM")
            mode = upper;
          else if (upper != "AUTO")
            lose();
        } else if (s.key == "Tone") {
          toneMode = v;
        } else if (s.key == "cToneFreq") {
          ctone = v;
        } else if (s.key == "DtcsCode") {
          dcs = v;
        } else if (s.key == "DtcsPolarity") {
          polarity = upper;
        } else if (s.key == "Squelch") {
          if (upper == "SEARCH" || upper == "NO TONE")
            squelch = text::UpperAscii(v) == "SEARCH" ? "search" : "no tone";
          else
            lose();
        } else if (s.key == "Delay") {
          if (Delay(v))
            delay = v;
          else
            lose();
        } else if (s.key == "Skip") {
          if (upper == "S")
            lockout = "yes";
          else if (upper == "P")
            priority = "yes";
          else if (!upper.empty())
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
    const std::string folded = text::UpperAscii(toneMode);
    if (folded == "TSQL") {
      const std::string t = Ctcss(ctone.empty() ? "88.5" : ctone);
      if (!t.empty())
        tone = t + " Hz";
      else
        lost.push_back("Tone=TSQL; cToneFreq=" + ctone + " (not a tone the scanner has)");
    } else if (folded == "DTCS") {
      const std::string d = Dcs(dcs.empty() ? "023" : dcs);
      if (!d.empty() && (polarity.empty() || polarity == "NN"))
        tone = "DCS " + d;
      else
        lost.push_back("Tone=DTCS; DtcsCode=" + (dcs.empty() ? std::string("023") : dcs) +
                       (polarity.empty() ? "" : "; DtcsPolarity=" + polarity) +
                       " (not a code the scanner has)");
    } else if (!toneMode.empty()) {
      lost.push_back("Tone=" + toneMode);
    }
    if (folded != "TSQL" && !ctone.empty()) lost.push_back("cToneFreq=" + ctone);
    if (folded != "DTCS" && !dcs.empty()) lost.push_back("DtcsCode=" + dcs);
    if (folded != "DTCS" && !polarity.empty()) lost.push_back("DtcsPolarity=" + polarity);
    if (!squelch.empty()) {
      if (tone != "none") lost.push_back("Squelch=" + squelch + " (the tone is " + tone + ")");
      else tone = squelch;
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
    row[kChannel] = std::to_string(channel);
    row[kName] = fixed;
    row[kFrequency] = FrequencyMhz(e);  // the tools read every decimal given
    row[kModulation] = mode;
    row[kTone] = tone;
    row[kDelay] = delay;
    row[kLockout] = lockout;
    row[kPriority] = priority;
    AppendCsvRecord(rows[slot], row, "\n");
    holders[slot] = Quoted(name);
  });
  if (!ok) return false;
  std::string& b = out.buffer();
  b += "Channel,Name,Frequency,Modulation,CTCSS/DCS,Delay,Lockout,Priority\n";
  for (int bank = 1; bank <= kBanks; ++bank) {
    bool heading = false;
    for (int c = 0; c < kPerBank; ++c) {
      const std::string& r = rows[static_cast<std::size_t>((bank - 1) * kPerBank + c)];
      if (r.empty()) continue;
      if (!heading) b += "\n# Bank " + std::to_string(bank) + "\n";
      heading = true;
      b += r;
    }
  }
  return true;
}

}  // namespace skelmar::exchange
