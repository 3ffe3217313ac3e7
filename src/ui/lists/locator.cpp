#include "ui/lists/locator.h"

#include <optional>
#include <vector>

#include "ui/lists/reads.h"
#include "platform/host/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/picture.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"

namespace skelmar::browse {

namespace {

constexpr std::size_t kLocatorTextMax = 40;
constexpr std::uint32_t kDayCs = 8640000;  // hundredths of a second in a day

// The locator text lives as long as the program; each browse empties it when
// its field 2 completes.
std::string gText;


// What the display item shows for the typed text: a number display shows it
// in its picture (the longest start of it that is a number), empty for an
// empty text; with zeroIsEmpty a text of exactly "0" shows empty as well.
std::string DisplayText(const LocatorDisplay& d, const std::string& text, bool zeroIsEmpty) {
  const std::size_t width = static_cast<std::size_t>(d.width);
  if (text.empty() || (zeroIsEmpty && text == "0")) return std::string(width, ' ');
  if (d.picture.empty()) {
    std::string shown = text.substr(0, width);
    shown.resize(width, ' ');
    return shown;
  }
  const std::optional<screen::Picture> pic = screen::Picture::Parse(d.picture);
  if (!pic) return std::string(width, ' ');
  std::int64_t value = 0;
  for (std::size_t n = text.size(); n > 0; --n) {
    if (std::optional<std::int64_t> v = screen::ParseNumber(*pic, text.substr(0, n))) {
      value = *v;
      break;
    }
  }
  std::string shown = screen::FormatNumber(*pic, value).value_or(std::string());
  shown.resize(width, ' ');
  return shown;
}

// Puts the text into the display item's variable and draws it in the colour
// the item has on the screen.
void ShowDisplay(const LocatorDisplay& d, const std::string& text, bool zeroIsEmpty) {
  const std::string shown = DisplayText(d, text, zeroIsEmpty);
  d.var.setText(shown);
  const int saved = screen::Hue();
  screen::SetHue(screen::HueAt(d.row, d.col));
  screen::Show(d.row, d.col, shown);
  screen::SetHue(saved);
}

// The waiting key when it carries on the typing (a character or Backspace):
// taken from the keyboard and returned. Any other key stays first in the
// keyboard for the list field, and 0 is returned.
int TakeTypingKey() {
  int key = screen::ReadKey();
  if (LocatorTyping(key)) return key;
  std::vector<int> rest;
  while (screen::KeyWaiting()) rest.push_back(screen::ReadKey());
  screen::StuffKey(key);
  for (int k : rest) screen::StuffKey(k);
  return 0;
}

// Waits until typing has paused for more than kLocatorPauseCs, measured on the
// clock, or a key is waiting. Returns the next typed key, or 0 when the
// search is due.
int WaitForTyping() {
  host::Clock& clock = host::CurrentClock();
  const std::uint32_t start = clock.TimeOfDay();
  for (;;) {
    if (screen::KeyWaiting()) return TakeTypingKey();
    const std::uint32_t elapsed = (clock.TimeOfDay() + kDayCs - start) % kDayCs;
    if (elapsed > static_cast<std::uint32_t>(kLocatorPauseCs)) return 0;
    screen::PumpInput(kLocatorPauseCs + 1 - static_cast<int>(elapsed));
  }
}

}  // namespace

bool LocatorTyping(int key) { return (key >= 32 && key <= 254) || key == keys::Backspace; }

void LocatorEmpty(std::int32_t& count, const LocatorDisplay& display) {
  if (count == 0 && gText.empty()) return;
  count = 0;
  gText.clear();
  ShowDisplay(display, gText, false);
}

const std::string& LocatorText() { return gText; }

void StoreKeyText(const screen::Var& field, std::string_view text) {
  if (!field.isNumber()) {
    field.setText(text);
    return;
  }
  for (std::size_t n = text.size(); n > 0; --n)
    if (field.setText(text.substr(0, n))) return;
  field.clear();
}

int LOCATOR(std::int32_t& count, const LocatorDisplay& display, int listField,
            files::KeyedFile& file, const files::Key& key, std::uint32_t& target,
            const screen::Var& keyField) {
  if (LocatorReset == 1) {
    gText.clear();
    ShowDisplay(display, gText, false);
    count = 0;
    const int next = screen::NextField();
    if (next >= 1 && next <= listField - 2)
      screen::HideCursor();
    else
      screen::SetCursor(display.row, display.col);
    return 0;
  }

  StoreKeyText(keyField, gText);
  int typed = LastKey;
  for (;;) {
    if (typed >= 32 && typed <= 254) {
      if (count < display.width && static_cast<std::size_t>(count) < kLocatorTextMax) {
        gText.resize(static_cast<std::size_t>(count));
        gText += static_cast<char>(typed);
        ++count;
      }
    } else if (typed == keys::Backspace) {
      if (count > 0) {
        --count;
        gText.resize(static_cast<std::size_t>(count));
      }
    } else {
      count = 0;
      gText.clear();
    }
    StoreKeyText(keyField, gText);
    ShowDisplay(display, gText, false);
    screen::SetCursor(display.row, display.col + count);
    if (count == 0) return 0;

    typed = WaitForTyping();
    if (typed == 0) break;
    LastKey = static_cast<std::int16_t>(typed);
  }

  StoreKeyText(keyField, gText);
  ShowDisplay(display, gText, true);
  screen::SetCursor(display.row, display.col + count);

  io::SetByValue(file, key);
  io::Next(file);
  if (files::ErrorCode() != 0 && file.Eof()) {
    // Beyond the last key value: the last record.
    io::Set(file, key);
    io::Previous(file);
  }
  target = files::ErrorCode() == 0 ? file.Pointer() : 0;
  io::Skip(file, -5);
  return 1;
}

void LOOKUP(const screen::Var& display, const screen::Var& shownField, const screen::Var& keyField,
            const screen::Var& code, files::KeyedFile& file, const files::Key& key) {
  screen::Update();
  keyField.setText(code.text());
  io::Get(file, key);
  if (files::ErrorCode() != 0) {
    display.clear();
    shownField.clear();
  } else {
    display.setText(shownField.text());
  }
  screen::DisplayItems();
}

}  // namespace skelmar::browse
