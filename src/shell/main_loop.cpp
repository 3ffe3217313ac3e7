#include "shell/main_loop.h"

#include "frequencies/frequency_browses.h"
#include "platform/host/clock.h"
#include "ui/globals.h"

namespace skelmar {

namespace {
// The browse of each order (index ViewOrder; 0 unused).
// clang-format off
BrowseProcedure gBrowses[6] = {
  nullptr,      // -
  NAMELIST,     // 1 name
  BANKNAME,     // 2 bank and channel
  STATELIST,    // 3 state
  SERVICELIST,  // 4 service
  FREQLIST,     // 5 frequency
};
// clang-format on
}  // namespace

BrowseProcedure BrowseFor(int viewOrder) {
  return viewOrder >= 1 && viewOrder <= 5 ? gBrowses[viewOrder] : nullptr;
}

void SetBrowseProcedure(int viewOrder, BrowseProcedure procedure) {
  if (viewOrder >= 1 && viewOrder <= 5) gBrowses[viewOrder] = procedure;
}

void MTMAIN() {
  ViewOrder = 1;
  TodayDate = host::CurrentClock().Today();
  for (;;) {
    BrowseProcedure browse = BrowseFor(ViewOrder);
    if (!browse) return;
    browse();
    if (ViewOrder == 0) return;
  }
}

}  // namespace skelmar
