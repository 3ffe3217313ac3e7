#include "scanner/scanner.h"

#include <cstdio>
#include <vector>

#include "exchange/formats.h"
#include "exchange/scanner_tones.h"
#include "exchange/text.h"

namespace skelmar::scanner {

namespace {

using exchange::kBc125Ctcss;
using exchange::kBc125Dcs;

constexpr int kToneSearch = 127;
constexpr int kNoTone = 240;

std::vector<std::string_view> SplitCommas(std::string_view s) {
  std::vector<std::string_view> out;
  for (;;) {
    std::size_t c = s.find(',');
    out.push_back(s.substr(0, c));
    if (c == std::string_view::npos) return out;
    s.remove_prefix(c + 1);
  }
}

// A whole number of digits (a minus sign first when signed); false otherwise.
bool Number(std::string_view s, bool isSigned, std::int64_t* out) {
  bool neg = false;
  if (isSigned && !s.empty() && s[0] == '-') {
    neg = true;
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 9) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = neg ? -v : v;
  return true;
}

// "a second", "400 ms": how long an answer was waited for.
std::string Within(int ms) { return ms == 1000 ? "a second" : std::to_string(ms) + " ms"; }

bool Refused(std::string_view answer) {
  return answer == "ERR" || (answer.size() >= 3 && answer.substr(answer.size() - 3) == ",NG");
}

}  // namespace

int BaudOf(std::string_view model) { return model == "SR30C" ? 57600 : 9600; }

std::optional<std::string> CtcssTone(int code) {
  if (code >= 64 && code <= 113) return kBc125Ctcss[code - 64];
  return std::nullopt;
}
std::optional<std::string> DcsCode(int code) {
  if (code >= 128 && code <= 231) return kBc125Dcs[code - 128];
  return std::nullopt;
}

bool ParseChannel(std::string_view answer, int index, Channel* out, std::string* why) {
  const std::string quoted = exchange::Quoted(answer);
  std::vector<std::string_view> f = SplitCommas(answer);
  if (f.size() != 9 || f[0] != "CIN") {
    *why = "an answer that is no channel: " + quoted;
    return false;
  }
  std::int64_t n, units, tone = 0, delay, lockout, priority;
  if (!Number(f[1], false, &n) || n != index) {
    *why = "the answer is for another channel: " + quoted;
    return false;
  }
  const std::string_view mod = f[4];
  // The SR30C leaves the modulation and tone empty.
  const bool modOk = mod.empty() || mod == "AUTO" || mod == "AM" || mod == "FM" || mod == "NFM";
  if (f[2].size() > 16 || f[3].size() > 8 || !Number(f[3], false, &units) || !modOk ||
      (!f[5].empty() && !Number(f[5], false, &tone)) || !Number(f[6], true, &delay) ||
      !Number(f[7], false, &lockout) || lockout > 1 || !Number(f[8], false, &priority) ||
      priority > 1) {
    *why = "an answer that cannot be read: " + quoted;
    return false;
  }
  const bool toneOk = tone == 0 || tone == kToneSearch || tone == kNoTone || CtcssTone(int(tone)) ||
                      DcsCode(int(tone));
  const bool delayOk = delay == -10 || delay == -5 || (delay >= 0 && delay <= 5);
  if (!toneOk || !delayOk) {
    *why = "an answer that cannot be read: " + quoted;
    return false;
  }
  for (char c : f[2])
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) {
      *why = "an answer that cannot be read: " + quoted;
      return false;
    }
  Channel c;
  c.index = index;
  std::string_view name = f[2];
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  c.name = std::string(name);
  c.units = units;
  c.modulation = mod.empty() ? "AUTO" : std::string(mod);
  c.tone = int(tone);
  c.delay = int(delay);
  c.lockout = lockout == 1;
  c.priority = priority == 1;
  *out = std::move(c);
  return true;
}

exchange::Entry ToEntry(const Channel& c) {
  exchange::Entry e = exchange::BlankEntry();
  e.rec.NAME = c.name;
  e.rec.FREQ.setUnits(c.units);
  e.rec.BANK = static_cast<std::uint8_t>((c.index - 1) / kChannelsPerBank + 1);
  e.rec.CHANNEL = static_cast<std::uint8_t>((c.index - 1) % kChannelsPerBank + 1);
  std::vector<exchange::Setting> s;
  if (c.modulation != "AUTO") s.push_back({"Mode", c.modulation});
  if (auto t = CtcssTone(c.tone)) {
    s.push_back({"Tone", "TSQL"});
    s.push_back({"cToneFreq", *t});
  } else if (auto d = DcsCode(c.tone)) {
    s.push_back({"Tone", "DTCS"});
    s.push_back({"DtcsCode", *d});
  } else if (c.tone == kToneSearch) {
    s.push_back({"Squelch", "search"});
  } else if (c.tone == kNoTone) {
    s.push_back({"Squelch", "no tone"});
  }
  if (c.delay != 2) s.push_back({"Delay", std::to_string(c.delay)});
  // As the channel CSV names them: a locked-out channel is skipped (S), a
  // priority one is P, both S with Priority.
  if (c.lockout) s.push_back({"Skip", "S"});
  if (c.priority) s.push_back(c.lockout ? exchange::Setting{"Priority", "yes"}
                                        : exchange::Setting{"Skip", "P"});
  e.remarks = exchange::WithSettings("", s);
  return e;
}

bool InBands(std::int64_t units) {
  constexpr std::int64_t kMHz = 10000;
  return (units >= 25 * kMHz && units <= 54 * kMHz) || (units >= 108 * kMHz && units <= 174 * kMHz) ||
         (units >= 225 * kMHz && units <= 380 * kMHz) || (units >= 400 * kMHz && units <= 512 * kMHz);
}

Placed FromEntry(const exchange::Entry& e, Channel* out, std::string* why) {
  const int bank = e.rec.BANK, channel = e.rec.CHANNEL;
  if (bank == 0) return Placed::No;
  if (bank > kChannels / kChannelsPerBank || channel < 1 || channel > kChannelsPerBank) {
    *why = "bank " + std::to_string(bank) + " channel " + std::to_string(channel) +
           " is not on the scanner (banks 1 to 10, channels 1 to 50)";
    return Placed::Refused;
  }
  Channel c;
  c.index = (bank - 1) * kChannelsPerBank + channel;
  c.units = e.rec.FREQ.units();
  if (!InBands(c.units)) {
    *why = "the frequency is outside the scanner's bands";
    return Placed::Refused;
  }
  std::string name = e.rec.NAME.str();
  if (name.size() > 16) name.resize(16);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (char ch : name)
    if (ch == ',' || static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e) {
      *why = "the name holds a character the scanner cannot show";
      return Placed::Refused;
    }
  c.name = name;
  c.modulation = "AUTO";
  std::string tone, ctcss, dcs;
  const auto settings = exchange::Settings(e.remarks.str());
  for (const exchange::Setting& s : settings ? *settings : std::vector<exchange::Setting>{}) {
    const std::string& v = s.value;
    if (s.key == "Mode") {
      if (v == "AM" || v == "FM" || v == "NFM") c.modulation = v;
      else if (v != "Auto") {
        *why = "the scanner has no mode " + v;
        return Placed::Refused;
      }
    } else if (s.key == "Tone") tone = v;
    else if (s.key == "cToneFreq") ctcss = v;
    else if (s.key == "DtcsCode") dcs = v;
    else if (s.key == "Squelch" && v == "search") c.tone = kToneSearch;
    else if (s.key == "Squelch" && v == "no tone") c.tone = kNoTone;
    else if (s.key == "Delay") {
      std::int64_t d;
      if (!Number(v, true, &d) || !(d == -10 || d == -5 || (d >= 0 && d <= 5))) {
        *why = "the scanner has no delay " + v;
        return Placed::Refused;
      }
      c.delay = int(d);
    } else if (s.key == "Skip") {
      c.lockout = v == "S";
      c.priority = c.priority || v == "P";
    } else if (s.key == "Priority") c.priority = v == "yes";
  }
  auto codeOf = [](const char* const* table, int size, int first, const std::string& v) {
    for (int i = 0; i < size; ++i)
      if (v == table[i]) return first + i;
    return 0;
  };
  if (tone == "TSQL") {
    c.tone = codeOf(kBc125Ctcss, 50, 64, ctcss.empty() ? "88.5" : ctcss);
    if (c.tone == 0) {
      *why = "the scanner has no CTCSS tone " + ctcss;
      return Placed::Refused;
    }
  } else if (tone == "DTCS") {
    c.tone = codeOf(kBc125Dcs, 104, 128, dcs.empty() ? "023" : dcs);
    if (c.tone == 0) {
      *why = "the scanner has no DCS code " + dcs;
      return Placed::Refused;
    }
  } else if (!tone.empty()) {
    *why = "the scanner has no tone mode " + tone;
    return Placed::Refused;
  }
  *out = std::move(c);
  return Placed::Yes;
}

bool SameChannel(const Channel& a, const Channel& b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty();
  return a.name == b.name && a.units == b.units && a.modulation == b.modulation &&
         a.tone == b.tone && a.delay == b.delay && a.lockout == b.lockout &&
         a.priority == b.priority;
}

WritePlan PlanWrite(const std::vector<Channel>& current, const std::vector<Channel>& wanted,
                    int fromBank, int toBank) {
  std::vector<const Channel*> want(kChannels + 1, nullptr);
  for (const Channel& c : wanted)
    if (c.index >= 1 && c.index <= kChannels) want[c.index] = &c;
  WritePlan plan;
  for (int n = (fromBank - 1) * kChannelsPerBank + 1; n <= toBank * kChannelsPerBank; ++n) {
    const Channel* has = n < int(current.size()) ? &current[n] : nullptr;
    const bool holds = has && !has->empty();
    if (want[n]) {
      if (holds && SameChannel(*has, *want[n])) ++plan.unchanged;
      else plan.write.push_back(*want[n]);
    } else if (holds) {
      plan.erase.push_back(n);
    }
  }
  return plan;
}

bool Client::Ask(const std::string& command, std::string* answer, std::string* why) {
  return Ask(command, command, answer, why);
}

bool Client::Ask(const std::string& command, const std::string& label, std::string* answer,
                 std::string* why) {
  std::string sent;
  if (!port_.Send(command, &sent)) {
    *why = label + ": " + sent;
    return false;
  }
  const std::string word = command.substr(0, command.find(','));
  for (;;) {
    std::string got, whyNot;
    if (!port_.ReadLine(answerMs_, &got, &whyNot)) {
      *why = whyNot == "no answer" ? "no answer to " + label + " within " + Within(answerMs_)
                                   : label + ": " + whyNot;
      return false;
    }
    if (got == "ERR" || got.compare(0, word.size() + 1, word + ",") == 0) {
      *answer = got;
      return true;
    }
  }
}

bool Client::Model(std::string* model, std::string* why) {
  std::string a;
  if (!Ask("MDL", &a, why)) return false;
  if (Refused(a) || a.size() <= 4) {
    *why = "the device does not say its model (" + exchange::Quoted(a) + ")";
    return false;
  }
  *model = a.substr(4);
  return true;
}

bool Client::EnterProgramming(std::string* why) {
  std::string a;
  if (!Ask("PRG", &a, why)) return false;
  if (a != "PRG,OK") {
    *why = "the scanner refused programming mode (is one of its menus open?)";
    return false;
  }
  return true;
}

bool Client::LeaveProgramming(std::string* why) {
  std::string a;
  if (!Ask("EPG", &a, why)) return false;
  if (a != "EPG,OK") {
    *why = "the scanner did not leave programming mode (" + exchange::Quoted(a) + ")";
    return false;
  }
  return true;
}

bool Client::ReadChannel(int index, Channel* out, std::string* why) {
  std::string a;
  const std::string command = "CIN," + std::to_string(index);
  if (!Ask(command, &a, why)) return false;
  if (Refused(a)) {
    *why = "the scanner refused " + command + " (" + exchange::Quoted(a) + ")";
    return false;
  }
  std::string bad;
  if (!ParseChannel(a, index, out, &bad)) {
    *why = "channel " + std::to_string(index) + ": " + bad;
    return false;
  }
  return true;
}

std::string WriteCommand(const Channel& c) {
  char freq[16];
  std::snprintf(freq, sizeof freq, "%08lld", static_cast<long long>(c.units));
  return "CIN," + std::to_string(c.index) + "," + c.name + "," + freq + "," + c.modulation + "," +
         std::to_string(c.tone) + "," + std::to_string(c.delay) + "," +
         (c.lockout ? "1" : "0") + "," + (c.priority ? "1" : "0");
}

namespace {

// The answer to a write or a delete: word,OK; refused (the line works); or
// something else, which the line has garbled.
bool Done(const std::string& command, const std::string& answer, const std::string& word,
          std::string* why, bool* refused) {
  if (answer == word + ",OK") return true;
  if (Refused(answer)) {
    *why = "the scanner refused it (" + exchange::Quoted(answer) + ")";
    if (refused) *refused = true;
    return false;
  }
  *why = command.substr(0, command.find(',', 4)) + ": an answer that cannot be read: " +
         exchange::Quoted(answer);
  return false;
}

}  // namespace

bool Client::WriteChannel(const Channel& c, std::string* why, bool* refused) {
  if (refused) *refused = false;
  const std::string command = WriteCommand(c);
  const std::string label = "CIN," + std::to_string(c.index) + " (the write)";
  std::string a;
  return Ask(command, label, &a, why) && Done(command, a, "CIN", why, refused);
}

bool Client::DeleteChannel(int index, std::string* why, bool* refused) {
  if (refused) *refused = false;
  const std::string command = "DCH," + std::to_string(index);
  std::string a;
  return Ask(command, &a, why) && Done(command, a, "DCH", why, refused);
}

bool Connect(host::SerialPort& port, const std::string& path, int firstBaud, std::string* model,
             std::string* why, int answerMs) {
  for (int baud : {firstBaud, firstBaud == 9600 ? 57600 : 9600}) {
    if (!port.Open(path, baud, why)) return false;
    Client client(port, answerMs);
    if (client.Model(model, why)) {
      if (BaudOf(*model) == baud) return true;
      return port.Open(path, BaudOf(*model), why);
    }
    if (why->rfind("no answer", 0) != 0) return false;
  }
  *why = "no answer to MDL within " + Within(answerMs) +
         " (is it a scanner, attached and switched on?)";
  return false;
}

namespace {

// Leaves programming mode after a failure: what leaving said is added to why,
// unless the scanner is gone (then there is nothing to say).
void LeaveAfter(ProgrammingMode& mode, std::string* why) {
  std::string left;
  if (!mode.Leave(&left) && left.find("went away") == std::string::npos)
    *why += "; leaving programming mode failed too: " + left;
}

bool Stop(const ChannelRun& run) { return run.stop && run.stop(); }

void Step(const ChannelRun& run, int n, int total) {
  if (run.progress) run.progress(n, total);
}

}  // namespace

ReadResult ReadChannels(Client& client, const ChannelRun& run, int first, int last) {
  ReadResult r;
  r.channels.assign(kChannels + 1, Channel{});
  ProgrammingMode mode(client);
  if (!mode.Enter(&r.why)) return r;
  for (int n = first; n <= last; ++n) {
    Step(run, n - first + 1, last - first + 1);
    r.at = n;
    r.stopped = Stop(run);
    if (r.stopped) r.why = "stopped at channel " + std::to_string(n);
    Channel c;
    if (r.stopped || !client.ReadChannel(n, &c, &r.why)) {
      LeaveAfter(mode, &r.why);
      return r;
    }
    r.channels[n] = std::move(c);
  }
  r.at = 0;
  r.ok = mode.Leave(&r.why);
  return r;
}

WriteResult CarryOut(Client& client, const WritePlan& plan, const ChannelRun& run) {
  WriteResult r;
  r.unchanged = plan.unchanged;
  if (plan.write.empty() && plan.erase.empty()) {
    r.ok = true;
    return r;
  }
  ProgrammingMode mode(client);
  if (!mode.Enter(&r.why)) return r;
  const int changes = int(plan.write.size() + plan.erase.size());
  const int total = 2 * changes;
  // The channels to read back, with what each should read as.
  std::vector<Channel> expected;
  std::vector<bool> refused(kChannels + 1, false);
  int step = 0;
  auto failed = [&](const std::string& why) {
    r.why = why;
    LeaveAfter(mode, &r.why);
    return r;
  };
  auto stopped = [&](int n) {
    r.stopped = true;
    r.why = "stopped at channel " + std::to_string(n);
    LeaveAfter(mode, &r.why);
    return r;
  };
  for (const Channel& c : plan.write) {
    Step(run, ++step, total);
    if (Stop(run)) return stopped(c.index);
    std::string why;
    bool no = false;
    if (client.WriteChannel(c, &why, &no)) {
      ++r.written;
      expected.push_back(c);
    } else if (no) {
      r.unverified.push_back({c.index, why});
    } else {
      return failed(why);
    }
  }
  for (int n : plan.erase) {
    Step(run, ++step, total);
    if (Stop(run)) return stopped(n);
    std::string why;
    bool no = false;
    if (client.DeleteChannel(n, &why, &no)) {
      ++r.deleted;
      Channel empty;
      empty.index = n;
      expected.push_back(empty);
    } else if (no) {
      r.unverified.push_back({n, why});
    } else {
      return failed(why);
    }
  }
  step = changes;
  for (const Channel& want : expected) {
    Step(run, ++step, total);
    if (Stop(run)) return stopped(want.index);
    Channel got;
    std::string why;
    if (!client.ReadChannel(want.index, &got, &why)) return failed(why);
    if (SameChannel(got, want)) {
      ++r.verified;
    } else {
      r.unverified.push_back(
          {want.index, got.empty() ? std::string("it reads back empty")
                                   : "it reads back as " + WriteCommand(got)});
    }
  }
  r.ok = mode.Leave(&r.why) && r.unverified.empty();
  return r;
}

ProgrammingMode::~ProgrammingMode() {
  std::string why;
  if (in_) Leave(&why);
}

bool ProgrammingMode::Enter(std::string* why) {
  in_ = client_.EnterProgramming(why);
  return in_;
}

bool ProgrammingMode::Leave(std::string* why) {
  if (!in_) return true;
  in_ = false;
  return client_.LeaveProgramming(why);
}

}  // namespace skelmar::scanner
