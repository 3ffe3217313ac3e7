// The main loop: one frequency browse after another, in the order asked for.
#pragma once

namespace skelmar {

// ViewOrder := 1, TodayDate := today; run the browse ViewOrder names until a
// browse returns with ViewOrder 0.
void MTMAIN();

// The browse procedures by ViewOrder (1 name, 2 bank, 3 state, 4 service,
// 5 frequency). An order without a procedure ends the loop as a browse
// returning with ViewOrder 0 would.
using BrowseProcedure = void (*)();
BrowseProcedure BrowseFor(int viewOrder);
// Replaces the procedure of an order (tests; nullptr: none).
void SetBrowseProcedure(int viewOrder, BrowseProcedure procedure);

}  // namespace skelmar
