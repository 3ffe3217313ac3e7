#include "ui/idle.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/host/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/picture.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"

namespace skelmar {

namespace {

constexpr std::int32_t kMemoryCap = 999999;  // what @n6 shows
constexpr std::uint32_t kCheckIntervalCs = 100;

// Time of the last once-a-second check.
std::uint32_t gLastCheck = 0;

std::string MinimumMemoryText() {
  auto digits = screen::FormatNumber(screen::Picture::Of("@n6"), LowestFreeMemory);
  return "Minimum Memory = " + digits.value_or("******");
}

}  // namespace

std::int32_t MEMORY() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  long long kb = 0;
  std::string unit;
  while (in >> name >> kb) {
    std::getline(in, unit);
    if (name == "MemAvailable:")
      return static_cast<std::int32_t>(std::clamp<long long>(kb, 0, kMemoryCap));
  }
  return kMemoryCap;  // unknown: nothing to lower the minimum with
}

void MOUSEIDLE() {
  MouseLayerState.idleFlag = 1;

  // Space ends a check box, so that ASSIGNMENU can flip it. While ACCEPT runs
  // the field it edits is NEXTFIELD (FIELD is the one completed before).
  const int field = InAccept ? screen::NextField() : screen::Field();
  if (field >= 1 && field <= 32 && IsCheckBox(field) && !screen::Alerted(' ')) screen::Alert(' ');

  if (ItemBeforeAccept != 0 && screen::Choice() != ItemBeforeAccept) {
    ItemBeforeAccept = static_cast<std::int16_t>(screen::Choice());
    if (MouseLayerState.marksShown) REBULLET();
    HILIGHTMENU();
  }

  if (InAccept) {
    ShiftHoldCount = 0;
    const std::int32_t free = MEMORY();
    if (free < LowestFreeMemory) LowestFreeMemory = free;
    MOUSESHOW();
  }

  for (;;) {
    // a. The layer moved the field cursor: end this ACCEPT so that the
    //    accept step follows it.
    if (InAccept && TakeLayerCursorMove() && screen::NextField() != FieldBeforeAccept) {
      ClickedItem = -1;
      KEYSTUFF(0x0003);
    }
    // b. The memory key (in place of both Shift keys held for three seconds),
    //    and the once-a-second check.
    if (TakeMemoryRequest()) {
      ShiftHoldCount = 3;
      STOP(MinimumMemoryText());
      ShiftHoldCount = 0;
    }
    const std::uint32_t now = host::CurrentClock().TimeOfDay();
    const std::uint32_t gap = now >= gLastCheck ? now - gLastCheck : gLastCheck - now;
    if (gap > kCheckIntervalCs) {
      ShiftHoldCount = 0;
      gLastCheck = now;
    }
    // c. Mouse reports into keystrokes.
    CHECKBUTTON();
    if (InAccept && TakeLayerCursorMove()) {
      ClickedItem = -1;
      KEYSTUFF(0x0003);
    }
    // d. A key is waiting: done. (Looking may take one more report from the
    //    terminal; a mouse report taken so is handled before anything that
    //    follows it, so that clicks and keys keep their order.)
    if (screen::KeyWaiting()) break;
    if (HandleMouseReports() > 0) continue;
    // e. Wait for input; the wait gives the processor back.
    screen::PumpInput(kIdleWaitCs);
  }

  if (InAccept) MOUSEHIDE();
  LastKeyTime = static_cast<std::int32_t>(host::CurrentClock().TimeOfDay());
  FieldBeforeAccept = 0;
  HILIGHTMENU(kRestoreHotLetters);
  MouseLayerState.idleFlag = 0;
}

}  // namespace skelmar
