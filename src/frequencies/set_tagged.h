// Set Tagged: one form that sets fields of every tagged frequency entry at
// once (Utilities, "Set Tagged", or Ctrl-E in a frequency browse when
// something is tagged).
//
// The fields: bank and first channel (the tagged entries are numbered in the
// order of the list they were set from: bank 3, channels 1, 2, 3 ...), the
// service code (looked up in the service list as the frequency form does; F4
// opens the list), city, county, state, and monitored (X sets the mark, N
// clears it). A field left blank leaves that field of every entry as it is.
//
// Ok (the last field completed, or Ctrl-Enter) checks what was typed, then a
// window says how many of the tagged entries will change and asks before
// anything is written. Numbering that would give a bank and channel an
// untagged entry already holds names that entry and asks first. The entries
// are written in one transaction; the tags are cleared afterwards, as after
// Change. Cancel (Esc at the top, Ctrl-Esc) writes nothing and keeps the tags.
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

// The form over the tagged entries, numbered in the order of `order` (a key
// of SCANDATA; tagged entries the key does not hold follow in the order they
// were tagged). With nothing tagged it beeps and returns. FormAction is 0
// when entries were written.
void SETTAGGED(const files::Key& order);

// The form's window and the question before writing, with their click
// regions.
const screen::ScreenDef& SetTaggedScreen();
HitMap SetTaggedHitMap();
const screen::ScreenDef& SetTaggedAskScreen();
HitMap SetTaggedAskHitMap();

}  // namespace skelmar
