// The ten report procedures of the report menus. Each runs its report through
// the run frame (run_frame.h) on the screen: the filter prompt first for the
// "Selected" ones, then the destination dialog, the progress window with its
// pause, and at the end the viewer for a report sent to the screen.
#pragma once

namespace skelmar {

// Listings (by name, frequency, state, service) and the service codes.
void RPT_NAME();
void RPT_FREQ();
void PRSELFREQ();
void RPT_STATE();
void PRSELSTATE();
void RPT_SERVICE();
void PRSEL_SERV();
void PRINSC();
// Bank/channel lists.
void BANKSTD();
void BANKPOCKET();
// The check of the list (Utilities, "Check list"): clashes, duplicates and
// unknown service codes.
void CHECKLIST();

}  // namespace skelmar
