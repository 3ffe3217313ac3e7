#include "reports/filter_prompts.h"

#include <cstdint>
#include <functional>

#include "platform/screen/keys.h"
#include "platform/screen/picture.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "services/service_list.h"
#include "store/records.h"
#include "ui/forms/accept_step.h"
#include "ui/forms/form_cycle.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

constexpr int kPromptHue = 0x4F;  // white on red
constexpr int kEntryField = 2;
constexpr int kConfirmField = 3;

void Clear(FilterPromptValues& v) {
  v.state.clear();
  v.serviceText.clear();
  v.serviceCode.clear();
  v.frequency.clear();
}

FilterPromptValues& Values() {
  static FilterPromptValues v = [] {
    FilterPromptValues x;
    Clear(x);
    return x;
  }();
  return v;
}

// A prompt window of rows x 51: the block frame, the title, field 1 an
// invisible stop at the end of the button row, field 2 the entry, field 3 an
// invisible stop just after it, and the drop shadow see-through.
struct PromptLayout {
  int rows;
  int titleCol;
  const char* title;
  int entryCol;
  int entryWidth;
  int buttonRow;
  const char* help;
};

// clang-format off
//                                        rows  title                           entry at, wide  buttons  help
constexpr PromptLayout kStateLayout     = {11, 15, "Enter State for Filter",     25,  2, 7, "STATEFIL"};
constexpr PromptLayout kServiceLayout   = {12, 14, "Enter Service for Filter",   16, 20, 8, "SERVFILT"};
constexpr PromptLayout kFrequencyLayout = {12, 13, "Enter Frequency for Filter", 22,  9, 8, "FREQFILT"};
// clang-format on

screen::ScreenDef MakeScreen(const PromptLayout& l, const screen::Item& entry) {
  using namespace screen;
  ScreenDef def = Screen(l.rows, 51).At(8, 15).Hue(kPromptHue).Help(l.help);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, l.rows - 1, 50),
      Text(3, l.titleCol, l.title),
      Text(l.buttonRow, 9, "  Help  "), Text(l.buttonRow, 22, "   Ok   "), Text(l.buttonRow, 35, " Cancel "),
      Entry(l.buttonRow, 43),                           // 1
      entry,                                            // 2
      Entry(5, l.entryCol + l.entryWidth),              // 3
      SeeThrough(1, 51, l.rows, 1),
      SeeThrough(l.rows, 1, 1, 51),
  });
  // clang-format on
  return def;
}

HitMap MakeHitMap(const PromptLayout& l) {
  const auto b = static_cast<std::uint8_t>(l.buttonRow);
  // clang-format off
  return {
      // row col field             item height width
      {b,   9, regions::kButton,  0,   1,     8},   // Help
      {b,  22, regions::kButton,  0,   1,     8},   // Ok
      {b,  35, regions::kButton,  0,   1,     8},   // Cancel
      {5,  static_cast<std::uint8_t>(l.entryCol), kEntryField, 0, 1, static_cast<std::uint8_t>(l.entryWidth)},
  };
  // clang-format on
}

const PromptLayout& LayoutOf(FilterPrompt p) {
  switch (p) {
    case FilterPrompt::State:
      return kStateLayout;
    case FilterPrompt::Service:
      return kServiceLayout;
    case FilterPrompt::Frequency:
      break;
  }
  return kFrequencyLayout;
}

// The prompt loop: the entry's check (GETSERVICE's lookup) after field 2,
// and on field 3 the value into the record buffer.
void RunPrompt(FilterPrompt which, const std::function<void()>& entryDone,
               const std::function<void()>& confirmed) {
  DialogCancelled = 1;
  HitMap hitMap = FilterPromptHitMap(which);
  screen::Window window = OPENSCREEN(FilterPromptScreen(which), 3, hitMap);
  screen::Display();
  std::int16_t jump = 0;
  for (;;) {
    DialogStepStart(hitMap);
    WindowRows = static_cast<std::int16_t>(screen::Rows());
    WindowCols = static_cast<std::int16_t>(screen::Cols());
    const int r = ACCEPT_TEST(jump);
    StatusMessage.clear();
    if (r == 1) return;
    if (r == 2) continue;
    if (LastKey == events::kCommand) {
      DialogCommandWord();
      continue;
    }
    if (LastField == kEntryField && entryDone) entryDone();
    if (LastField == kConfirmField) {
      if (jump != 0) continue;
      confirmed();
      DialogCancelled = 0;
      return;
    }
  }
}

// The service description completed: the code of the service it names, found
// by description or chosen from the service list.
void ServiceEntered() {
  FilterPromptValues& v = Values();
  if (v.serviceText.blank() && LastKey != events::kLookup) {
    v.serviceCode = SER.ABVR.view();  // the service last read
    return;
  }
  std::int16_t savedAction = 0;
  if (REQLOOKUP(SER.SERV, v.serviceText, SERLIST, SER.SLIST, savedAction) != 0) {
    screen::Select(kEntryField);
    SERVLOOK();
    const bool chosen = FormAction == 0;
    FormAction = savedAction;
    if (!chosen) return;  // the entry and the code stay as they were
    v.serviceText = SER.SERV.view();
    screen::Display(kEntryField);
    screen::Select(kConfirmField);
  }
  v.serviceCode = SER.ABVR.view();
}

}  // namespace

FilterPromptValues& FilterValues() { return Values(); }

void ResetFilterPrompts() { Clear(Values()); }

const screen::ScreenDef& FilterPromptScreen(FilterPrompt prompt) {
  using namespace screen;
  FilterPromptValues& v = Values();
  // clang-format off
  static const ScreenDef defs[3] = {
      //         layout            the entry (field 2)
      MakeScreen(kStateLayout,     Entry(5, kStateLayout.entryCol, "@s2", v.state)
                                       .Help(kStateLayout.help).Upper().LeftJustify().ReplaceFirst()),
      MakeScreen(kServiceLayout,   Entry(5, kServiceLayout.entryCol, "@s20", v.serviceText)
                                       .Help(kServiceLayout.help).LeftJustify().ReplaceFirst()),
      MakeScreen(kFrequencyLayout, Entry(5, kFrequencyLayout.entryCol, "@n9.4", v.frequency)
                                       .Help(kFrequencyLayout.help).NumLock()),
  };
  // clang-format on
  return defs[static_cast<int>(prompt)];
}

HitMap FilterPromptHitMap(FilterPrompt prompt) {
  return MakeHitMap(LayoutOf(prompt));
}

namespace {

const screen::Item& EntryOf(FilterPrompt prompt) {
  return *FilterPromptScreen(prompt).field(kEntryField).item;
}

}  // namespace

std::optional<std::string> StateAsTyped(std::string_view text) {
  const screen::Item& entry = EntryOf(FilterPrompt::State);
  std::string_view typed = text::TrimRight(text);  // a field's blanks are padding
  if (entry.has(screen::kLeftJustify)) typed = text::TrimLeft(typed);
  std::string t = entry.has(screen::kUpper) ? text::UpperAscii(typed) : std::string(typed);
  if (t.size() > static_cast<std::size_t>(entry.picture.width)) return std::nullopt;
  return t;
}

bool FrequencyFitsPrompt(std::int64_t units) {
  return screen::FormatNumber(EntryOf(FilterPrompt::Frequency).picture, units).has_value();
}

void GETSTATE() {
  RunPrompt(FilterPrompt::State, nullptr, [] { SCA.STATE = Values().state.view(); });
}

void GETSERVICE() {
  RunPrompt(FilterPrompt::Service, ServiceEntered,
            [] { SCA.SERVABVR = Values().serviceCode.view(); });
}

void GETFREQ() {
  RunPrompt(FilterPrompt::Frequency, nullptr, [] { SCA.FREQ = Values().frequency; });
}

}  // namespace skelmar
