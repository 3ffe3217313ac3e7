// Service codes that go with the entries an import stored.
//
// An import writes two files, SCANDATA and SERLIST, and a run can end between
// their two commits. So the codes the entries bring are also noted in
// SCANDATA, in the transaction that stores the entries; SERLIST commits them
// after it, and then the note goes. A note left behind (the run killed, a
// write failed) is finished at the next opening of the files: the codes
// SERLIST still lacks are added. The list and its codes change together.
#pragma once

#include <vector>

#include "store/records.h"

namespace skelmar {

// Notes codes (SER:SERV, SER:ABVR) in SCANDATA, as one more write of its open
// batch. No codes: nothing is written.
void NoteCodesDue(const std::vector<SerlistRecord>& codes);

// Adds to SERLIST each noted code it lacks (by SER:SABVR), in one
// transaction, and then removes the note. Both files must be open. True when
// nothing was due or all of it is done; false with the service's error set
// and *failed the file whose read or write failed (the note stays for the
// next opening). The buffer SER is used.
bool AddCodesDue(KeyedFile** failed);

// The codes noted and not yet known done (tests, and the undo of an import).
std::vector<SerlistRecord> CodesDue();

// Removes the note as one more write of SCANDATA's open batch, if any.
void ForgetCodesDue();

}  // namespace skelmar
