// A windowed list over a file whose records are added, changed and deleted
// through a record form (the service list, printer controls): the commands and
// settings such lists share. The form is called with FormAction 1, 2 or 3 and
// leaves it at 0 when it wrote the record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ui/lists/engine.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"

namespace skelmar::browse {

using RecordForm = void (*)(std::optional<std::int16_t>);

// Add: a blank record (record number 0), or with keypad * a copy of the
// highlighted one. Once stored, the page is built around the new record.
template <typename Entry>
void FormAdd(Browse<Entry>& b, files::KeyedFile& file, RecordForm form) {
  if (LastKey == keys::KeypadStar) {
    b.CurrentRecord();
  } else {
    file.Clear();
    file.Get(0);
  }
  FormAction = 1;
  form(std::nullopt);
  if (FormAction != 0) return;
  TargetRecord = file.Pointer();
  if (b.scrollBar()) b.scrollBar()->SetRecordCount(file.Records());
  b.PageAround();
}

// Delete the highlighted record (the form asks first); once deleted, the page
// is refreshed from its first record, keeping the highlight index.
template <typename Entry>
void FormDelete(Browse<Entry>& b, RecordForm form) {
  b.CurrentRecord();
  if (files::ErrorCode() != 0) return;
  FormAction = 3;
  form(std::nullopt);
  if (FormAction != 0) return;
  if (b.scrollBar()) b.scrollBar()->RecordDeleted();
  RefreshRequest = 0;
  b.Refresh();
}

// LastKey 12 with a command word, Space on the list: such a list has no words
// of its own, so the hot-key handlers decide and an unhandled word chirps.
template <typename Entry>
void FormListCommands(Browse<Entry>& b) {
  if (LastField == kListField) {
    screen::Update();
    b.CurrentRecord();
  }
  std::int16_t handled = 0;
  GLOBALHOT2(handled);
  GLOBALHOT(handled);
  b.Refresh();
  screen::Select(kListField);
  if (handled == 0) CHIRP();
}

// The settings such a list shares: Esc leaves, a scroll bar in the window of
// the given OPENSCREEN options, the Add/Change/Delete codes, Ctrl-Left,
// Ctrl-Right and keypad * armed, and the command handling above.
template <typename Entry>
void FormListSettings(BrowseConfig<Entry>& c, int options) {
  c.escStaysOpen = 0;
  c.scrollBar = ScrollBarConfig{options, -1};
  c.alertKeys = {events::kAdd,   events::kChange, events::kDelete,
                 keys::CtrlLeft, keys::CtrlRight, keys::KeypadStar};
  c.commands = FormListCommands<Entry>;
}

// The key dispatch: Ins, the Add code and keypad * add; Enter, Ctrl-Enter and
// the Change code change; Del and the Delete code delete.
template <typename Entry>
std::vector<KeyCommand<Entry>> FormListKeys(const std::function<void(Browse<Entry>&)>& add,
                                            const std::function<void(Browse<Entry>&)>& change,
                                            const std::function<void(Browse<Entry>&)>& del) {
  // clang-format off
  return {
      {keys::Ins,        add},
      {events::kAdd,     add},
      {keys::KeypadStar, add},
      {keys::Enter,      change},
      {keys::CtrlEnter,  change},
      {events::kChange,  change},
      {keys::Del,        del},
      {events::kDelete,  del},
  };
  // clang-format on
}

}  // namespace skelmar::browse
