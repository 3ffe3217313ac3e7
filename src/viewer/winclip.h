// WINCLIP: the viewer's way to the system clipboard (host/clipboard.h), with
// the contract of a staging buffer: test, open, write, send.
//
//   'T'  test: 'X' when a clipboard route exists in this environment
//   'O'  open: an empty staging buffer; 'X', or blank without a route
//   'W'  write: appends the text; blank, and nothing added, when the buffer
//        would pass 65 535 bytes; without an open buffer the STOP box
//   'S'  send: the staged text to the first route that works; the buffer is
//        released either way; a failure of every route goes to the STOP box
//        with what the last route said
//
// The text is what the clipboard receives, UTF-8 with LF line ends (see
// ClipboardText).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host/clipboard.h"

namespace skelmar::viewer {

constexpr std::size_t kClipCapacity = 65535;

char WINCLIP(char mode, std::string_view text = {});

// The route the last send took ("" when it failed or none was made).
const std::string& LastClipRoute();

// A shown line as clipboard text: code page 437 glyphs from 127 up as UTF-8,
// control bytes other than Tab left out, LF at the end.
std::string ClipboardText(std::string_view line);

// The environment the routes are chosen from (the process's unless a test
// set another); Reset gives the process's back.
void SetClipEnvironment(host::ClipEnvironment env);
void ResetClipEnvironment();

}  // namespace skelmar::viewer
