// The service code list: the services of SERLIST in a window, ordered by
// description, with Add, Change and Delete through the service code form.
//
// The same list chooses a service for a form or prompt: with FormAction 4
// (select mode) it opens on the first service whose description is at or
// after the one in the SER buffer, and Enter leaves it with FormAction 0 and
// the chosen service in the buffer. Every other way out leaves FormAction at
// 4 (nothing chosen).
#pragma once

#include "platform/screen/definition.h"
#include "ui/hit_map.h"

namespace skelmar {

void SERVLOOK();

// The list's window (22 x 43, white on blue, no fixed position) and its
// click regions.
const screen::ScreenDef& ServiceListScreen();
HitMap ServiceListHitMap();

}  // namespace skelmar
