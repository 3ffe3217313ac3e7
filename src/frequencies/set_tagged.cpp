#include "frequencies/set_tagged.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "frequencies/tagging.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "services/service_list.h"
#include "store/records.h"
#include "ui/forms/accept_step.h"
#include "ui/forms/form_cycle.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/lists/locator.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

// The form's fields by number.
constexpr int kBankField = 2;
constexpr int kChannelField = 3;
constexpr int kServiceField = 4;
constexpr int kCityField = 5;
constexpr int kStateField = 7;
constexpr int kMonitorField = 8;
constexpr int kOkField = 9;

constexpr int kFieldHue = 0x1E;     // yellow on blue
constexpr int kSelectedHue = 0x70;  // under the cursor

// What the form holds: blank is "leave as it is".
struct Typed {
  FixedString<2> bank;
  FixedString<3> channel;
  FixedString<5> service;
  FixedString<20> city, county;
  FixedString<2> state;
  FixedString<1> monitor;
  Typed() {
    bank.clear();
    channel.clear();
    service.clear();
    city.clear();
    county.clear();
    state.clear();
    monitor.clear();
  }
};
Typed gTyped;
FixedString<20> gServiceShown{};
// The question's lines.
FixedString<50> gAsk1{}, gAsk2{}, gAsk3{};

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(17, 64).At(4, 9).Hue(0x1F).Help("SETTAG");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 16, 63),
      Display(2, 18, 30, StatusMessage).Bright(),
      Text(4, 4,  "For every tagged entry; a field left blank stays as it is."),
      Text(6, 4,  "Bank......."),
      Text(6, 22, "First channel..."),
      Text(8, 4,  "Service Code....."),
      Display(8, 30, 20, gServiceShown).Hue(kFieldHue),
      Text(10, 4, "City......."),
      Text(11, 4, "County....."),
      Text(12, 4, "State......"),
      Text(13, 4, "Monitored.."),
      Text(13, 20, "X sets the mark, N clears it"),
      Text(15, 15, "  Help  "),
      Text(15, 28, "   Ok   "),
      Text(15, 41, " Cancel "),
      //     row col picture variable                                               no.
      Entry(15, 60),                                                             //  1 start
      Entry(6, 16, "@s2",  gTyped.bank)   .Hue(kFieldHue).Selected(kSelectedHue).Help("SETBANK")
                                          .LeftJustify(),                        //  2
      Entry(6, 39, "@s3",  gTyped.channel).Hue(kFieldHue).Selected(kSelectedHue).Help("SETBANK")
                                          .LeftJustify(),                        //  3
      Entry(8, 22, "@s5",  gTyped.service).Hue(kFieldHue).Selected(kSelectedHue).Help("ABVR")
                                          .LeftJustify(),                        //  4
      Entry(10, 16, "@s20", gTyped.city)  .Hue(kFieldHue).Selected(kSelectedHue).Help("CITY"),   //  5
      Entry(11, 16, "@s20", gTyped.county).Hue(kFieldHue).Selected(kSelectedHue).Help("COUNTY"), //  6
      Entry(12, 16, "@s2",  gTyped.state) .Hue(kFieldHue).Selected(kSelectedHue).Help("STATE")
                                          .Upper(),                              //  7
      Entry(13, 16, "@s1",  gTyped.monitor).Hue(kFieldHue).Selected(kSelectedHue).Help("SETMON")
                                          .Upper(),                              //  8
      Entry(13, 60),                                                             //  9 Ok
      SeeThrough(1, 64, 17, 1),
      SeeThrough(17, 1, 1, 64),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeAsk() {
  using namespace screen;
  ScreenDef def = Screen(10, 58).At(9, 12).Hue(0x4F).Help("SETTAG");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 9, 57),
      Display(3, 4, 50, gAsk1),
      Display(4, 4, 50, gAsk2),
      Display(5, 4, 50, gAsk3),
      Text(7, 20, "Yes"),
      Text(7, 36, "No"),
      SeeThrough(1, 58, 10, 1),
      SeeThrough(10, 1, 1, 58),
  });
  // clang-format on
  return def;
}

// A blank text, or a whole number from lo to hi.
bool Number(std::string_view text, int lo, int hi, int* value) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  *value = -1;
  if (text.empty()) return true;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

// The question window; true for yes (Enter, Ctrl-Enter, Y).
bool Ask(const std::string& line1, const std::string& line2, const std::string& line3) {
  gAsk1 = line1;
  gAsk2 = line2;
  gAsk3 = line3;
  HitMap hitMap = SetTaggedAskHitMap();
  screen::Window w = OPENSCREEN(SetTaggedAskScreen(), 3, hitMap);
  screen::Display();
  const int key = MOUSEASK();
  return key == keys::Enter || key == keys::CtrlEnter || key == 'y' || key == 'Y' ||
         CommandWordUpper == "YES";
}

// The tagged entries in the order of the key, then those it does not hold in
// the order of tagging.
std::vector<std::uint32_t> TaggedInOrder(const files::Key& order) {
  std::vector<std::uint32_t> out;
  out.reserve(TagList.Records());
  SCANDATA.RecordNumbers(order, false, [&](std::uint32_t recno, bool) {
    if (TagList.Holds(recno)) out.push_back(recno);
    return out.size() < TagList.Records();
  });
  if (out.size() < TagList.Records()) {
    std::vector<std::uint32_t> seen = out;
    std::sort(seen.begin(), seen.end());
    for (std::uint32_t recno : TagList.InOrder())
      if (!std::binary_search(seen.begin(), seen.end(), recno)) out.push_back(recno);
  }
  return out;
}

// The service code check of the frequency form: a blank code is no change; a
// code the list does not hold, or F4, opens the service list to choose one.
void CheckService() {
  if (gTyped.service.blank() && LastKey != events::kLookup) return;
  std::int16_t saved = 0;
  if (REQLOOKUP(SER.ABVR, gTyped.service, SERLIST, SER.SABVR, saved) == 0) return;
  screen::Select(kServiceField);
  SERVLOOK();
  const bool chosen = FormAction == 0;
  FormAction = saved;
  if (!chosen) return;  // the typed code stays, and the cursor on it
  gTyped.service = SER.ABVR.view();
  screen::Display(kServiceField);
  screen::Select(kCityField);
}

// What the form sets; bank -1: no numbering.
struct Plan {
  int bank = -1, first = 1;
  bool monitor = false;
  char monitorMark = ' ';
};

// The entry in the buffer as the plan sets it (n: its place in the order,
// from 0). True when that changes it.
bool Apply(const Plan& p, std::size_t n) {
  const ScandataRecord before = SCA;
  if (p.bank >= 0) {
    SCA.BANK = static_cast<std::uint8_t>(p.bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(p.first + static_cast<int>(n));
  }
  if (!gTyped.service.blank()) SCA.SERVABVR = gTyped.service.view();
  if (!gTyped.city.blank()) SCA.CITY = gTyped.city.view();
  if (!gTyped.county.blank()) SCA.COUNTY = gTyped.county.view();
  if (!gTyped.state.blank()) SCA.STATE = gTyped.state.view();
  if (p.monitor) SCA.MONITOR = std::string(1, p.monitorMark);
  return std::memcmp(&before, &SCA, sizeof SCA) != 0;
}

// An untagged entry holding one of the channels first..last of bank: its
// record number (0: none) and how many there are.
std::uint32_t TakenBy(int bank, int first, int last, std::size_t* count) {
  std::uint32_t found = 0;
  *count = 0;
  SCANDATA.KeyValues(ScandataRecord::BY_BANK, [&](std::uint32_t recno, const void* record) {
    const auto& r = *static_cast<const ScandataRecord*>(record);
    if (r.BANK < bank) return true;
    if (r.BANK > bank) return false;
    if (r.CHANNEL >= first && r.CHANNEL <= last && !TagList.Holds(recno)) {
      if (found == 0) found = recno;
      ++*count;
    }
    return true;
  });
  return found;
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The title line's text centred in its 30 characters.
void Centre(FixedString<30>& line) {
  std::string t = Trimmed(line.view());
  t.erase(0, t.find_first_not_of(' ') == std::string::npos ? t.size() : t.find_first_not_of(' '));
  const std::size_t left = t.size() < 30 ? (30 - t.size()) / 2 : 0;
  line = std::string(left, ' ') + t;
}

enum class Outcome { Stay, Written };

// Ok: check, ask, write.
Outcome Confirmed(const files::Key& order) {
  Plan p;
  int bank = -1, first = -1;
  if (!Number(gTyped.bank.view(), 1, 99, &bank)) {
    StatusMessage = "Bank: a number 1 to 99";
    screen::Select(kBankField);
    return Outcome::Stay;
  }
  if (!Number(gTyped.channel.view(), 1, 255, &first)) {
    StatusMessage = "Channel: a number 1 to 255";
    screen::Select(kChannelField);
    return Outcome::Stay;
  }
  if (bank < 0 && first >= 0) {
    StatusMessage = "Give the bank of the channels";
    screen::Select(kBankField);
    return Outcome::Stay;
  }
  const char mark = gTyped.monitor.view()[0];
  if (mark != ' ' && mark != 'X' && mark != 'N') {
    StatusMessage = "Monitored: X, N or blank";
    screen::Select(kMonitorField);
    return Outcome::Stay;
  }
  p.bank = bank;
  p.first = first < 0 ? 1 : first;
  p.monitor = mark != ' ';
  p.monitorMark = mark == 'X' ? 'X' : ' ';

  const std::vector<std::uint32_t> entries = TaggedInOrder(order);
  const int last = p.first + static_cast<int>(entries.size()) - 1;
  if (p.bank >= 0 && last > 255) {
    StatusMessage = "Channels would pass 255";
    screen::Select(kChannelField);
    return Outcome::Stay;
  }
  if (p.bank >= 0) {
    std::size_t taken = 0;
    if (const std::uint32_t other = TakenBy(p.bank, p.first, last, &taken)) {
      SCANDATA.Get(other);
      const std::string more = taken > 1 ? " and " + std::to_string(taken - 1) + " more" : "";
      if (!Ask("Bank " + std::to_string(p.bank) + " channel " + std::to_string(SCA.CHANNEL) +
                   " is taken by " + Trimmed(SCA.NAME.view()) + more + ",",
               "an entry that is not tagged.", "Number the tagged entries there all the same?")) {
        StatusMessage = "Channel taken: nothing set";
        screen::Select(kBankField);
        return Outcome::Stay;
      }
    }
  }
  std::size_t changing = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCANDATA.Get(entries[i]);
    if (files::ErrorCode() == 0 && Apply(p, i)) ++changing;
  }
  if (changing == 0) {
    StatusMessage = "Nothing would change";
    return Outcome::Stay;
  }
  if (!Ask(std::to_string(changing) + " of the " + std::to_string(entries.size()) +
               " tagged entries will change.",
           "", "Write them?")) {
    StatusMessage = "Nothing was written";
    return Outcome::Stay;
  }
  SCANDATA.BeginBatch();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCANDATA.Get(entries[i]);
    if (files::ErrorCode() != 0) continue;  // an entry that can no longer be read
    if (!Apply(p, i)) continue;
    SCANDATA.Put();
    if (files::ErrorCode() != 0) {
      const std::string error = files::Error(), detail = files::ErrorDetail();
      SCANDATA.AbandonBatch();
      STOP(error, detail);
      StatusMessage = "Nothing was written";
      return Outcome::Stay;
    }
  }
  SCANDATA.EndBatch();
  if (files::ErrorCode() != 0) {
    STOP(files::Error(), files::ErrorDetail());
    StatusMessage = "Nothing was written";
    return Outcome::Stay;
  }
  return Outcome::Written;
}

}  // namespace

const screen::ScreenDef& SetTaggedScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap SetTaggedHitMap() {
  const screen::ScreenDef& def = SetTaggedScreen();
  HitMap m = {ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "),
              ButtonRegion(def, " Cancel ")};
  for (int field = kBankField; field <= kMonitorField; ++field) m.push_back(FieldRegion(def, field));
  return m;
}

const screen::ScreenDef& SetTaggedAskScreen() {
  static const screen::ScreenDef def = MakeAsk();
  return def;
}

HitMap SetTaggedAskHitMap() {
  const screen::ScreenDef& def = SetTaggedAskScreen();
  return {TextRegion(def, "Yes", regions::kButton), TextRegion(def, "No", regions::kButton)};
}

void SETTAGGED(const files::Key& order) {
  if (TagList.Records() == 0) {
    screen::Beep();
    return;
  }
  gTyped = Typed{};
  gServiceShown.clear();
  StatusMessage.clear();
  HitMap hitMap = SetTaggedHitMap();
  screen::Window window = OPENSCREEN(SetTaggedScreen(), 3, hitMap);
  screen::SetMessageLine(screen::Var(StatusMessage));
  const std::string count = std::to_string(TagList.Records()) + " tagged entries";
  StatusMessage = count;
  screen::Display();
  std::int16_t jump = 0;
  for (;;) {
    screen::Alert();
    Centre(StatusMessage);
    screen::Display();
    SETCLMGROUP(hitMap, screen::Row(), screen::Col());
    ClearAcceptStep();
    WindowRows = static_cast<std::int16_t>(screen::Rows());
    WindowCols = static_cast<std::int16_t>(screen::Cols());
    screen::Update();
    browse::LOOKUP(gServiceShown, SER.SERV, SER.ABVR, gTyped.service, SERLIST, SER.SABVR);
    screen::DisplayItems();
    const int r = ACCEPT_TEST(jump);
    StatusMessage = count;
    if (r == 1) return;
    if (r == 2) continue;
    if (LastKey == events::kCommand) {
      DialogCommandWord();
      continue;
    }
    if (LastField == kServiceField) CheckService();
    if (LastField == kOkField) {
      if (jump != 0) continue;
      if (Confirmed(order) == Outcome::Written) {
        UntagAll();
        FormAction = 0;
        return;
      }
    }
  }
}

}  // namespace skelmar
