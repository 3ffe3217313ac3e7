#include "ui/forms/form_cycle.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "ui/forms/accept_step.h"
#include "platform/files/error_map.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "ui/globals.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

constexpr int kHotKeyEvent = events::kCommand;
constexpr int kFirstDataField = 2;

// CENTER within the width: the text without its outer blanks, with half the
// room left over in front of it.
std::string Centred(std::string_view s, std::size_t width) {
  const std::string t(text::Trim(s));
  if (t.size() >= width) return t.substr(0, width);
  std::size_t left = (width - t.size()) / 2;
  return std::string(left, ' ') + t + std::string(width - t.size() - left, ' ');
}

void CentreStatusMessage() { StatusMessage = Centred(StatusMessage.view(), 30); }

// A text that reads as a number: an optional sign, digits with at most one
// point, and at least one digit; blanks around it allowed.
bool IsNumberEqualToZero(std::string_view s) {
  const std::string_view t = text::Trim(s);
  if (t.empty()) return false;
  std::size_t i = 0;
  if (t[0] == '-' || t[0] == '+') i = 1;
  bool digit = false, point = false, nonZero = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      if (c != '0') nonZero = true;
    } else {
      return false;
    }
  }
  return digit && !nonZero;
}

// The required notice: 8 x 46, white on red, the half-block frame on rows 1
// to 7 and columns 1 to 45, the last column and row see-through for the drop
// shadow; no fixed position (it opens next to the field just left).
screen::ScreenDef MakeRequiredNotice() {
  screen::ScreenDef def = screen::Screen(8, 46).Hue(0x4F);
  // clang-format off
  def.Items({
      screen::BlockFrame(1, 1, 7, 45),
      screen::Text(2, 3, "This field is Required.   You must enter"),
      screen::Text(3, 3, "a valid response to complete this screen."),
      screen::Text(5, 13, "Help"),
      screen::Text(5, 32, "Ok"),
      screen::SeeThrough(1, 46, 8, 1),
      screen::SeeThrough(8, 1, 1, 46),
  });
  // clang-format on
  return def;
}

// The notice's two buttons, "  Help  " from column 11 and "   Ok   " from 29.
HitMap RequiredNoticeHitMap() {
  // clang-format off
  return {
      //  row col field                 item height width
      {5,  11, regions::kButton, 0, 1,     8},
      {5,  29, regions::kButton, 0, 1,     8},
  };
  // clang-format on
}

}  // namespace

const screen::ScreenDef& RequiredNoticeScreen() {
  static const screen::ScreenDef def = MakeRequiredNotice();
  return def;
}

// ------------------------------------------------------------- helpers ---

void FORMMESSAGE(const std::string& noun) {
  const std::string n(text::TrimRight(std::string_view(noun).substr(0, 12)));
  switch (FormAction) {
    case 1:
      StatusMessage = Centred(n + " will be Added", 30);
      break;
    case 2:
      StatusMessage = Centred(n + " will be Changed", 30);
      break;
    case 3:
      StatusMessage = Centred("Press Enter to Delete " + n, 30);
      break;
    default:
      break;
  }
}

int REQUIRED(const std::string& fields) {
  const int field = screen::Field();
  const bool listed =
      fields.empty() ||
      (field >= 1 && field <= 255 && fields.find(static_cast<char>(field)) != std::string::npos);
  if (!listed || screen::NextField() < field) return 0;
  const std::string text = screen::Contents(field);
  if (!text::IsBlank(text) && !IsNumberEqualToZero(text)) return 0;

  screen::Beep();
  int key = 0;
  {
    HitMap hitMap = RequiredNoticeHitMap();
    screen::Window notice = OPENSCREEN(RequiredNoticeScreen(), 3, hitMap);
    SETCLMGROUP(hitMap, screen::Row(), screen::Col());
    SHADOW(hitMap, 0, screen::Row(), screen::Col(), screen::Rows(), screen::Cols());
    key = screen::Ask();
  }
  screen::Select(field);
  if (key == keys::F(1)) screen::Help(field);
  return 1;
}

int CKJUMP2FIELD(std::int16_t& flag) {
  if (flag != 1) return 0;
  screen::Select(kFirstDataField);
  screen::Select();
  flag = 0;
  return 1;
}

int REQLOOKUP(const screen::Var& lookupCode, const screen::Var& typedCode,
              files::KeyedFile& lookupFile, const files::Key& lookupKey,
              std::int16_t& savedAction) {
  lookupCode.setText(typedCode.text());
  int status;
  if (LastKey == events::kLookup) {
    status = -1;
  } else if (typedCode.blankOrZero()) {
    status = -2;
  } else {
    lookupKey.file().Get(lookupKey);
    status = files::ErrorCode();
  }
  if (status == 0) return 0;
  // No current record in the lookup file; its error is of no interest.
  lookupFile.Get(0);
  savedAction = FormAction;
  FormAction = 4;
  return 1;
}

// ---------------------------------------------------------- the cycle ---

void RunForm(const FormDef& def, std::optional<std::int16_t> action) { FormCycle(def).Run(action); }

void FormCycle::Run(std::optional<std::int16_t> action) {
  // 1 - 6: open, read, title, action, entry action, fresh start.
  screen::Window window = OPENSCREEN(*def_.screen, def_.options, hitMap_);
  // A key a field refuses is explained in the title line.
  screen::SetMessageLine(screen::Var(StatusMessage));
  if (def_.readSettings) def_.readSettings(*this);
  FORMMESSAGE(def_.noun);
  if (action) FormAction = *action;
  entryAction_ = FormAction;
  ClearFormState();
  screen::Display();

  for (;;) {
    Top();                             // 7
    Refresh();                         // 8
    const int r = ACCEPT_TEST(jump_);  // 9
    if (r == 1) break;
    if (r == 2) continue;
    CheckBoxes();                   // 10
    FORMMESSAGE(def_.noun);         // 11: a message lasts for one pass
    if (LastKey == kHotKeyEvent) {  // 12
      HotKeyEvent();
      continue;
    }
    if (def_.required && REQUIRED(*def_.required) == 1) continue;  // 13
    if (Dispatch() == Next::Leave) break;                          // 14
  }

  // Leaving: 0 when written, else the action the form was called with.
  FormAction = entryAction_;
  SavedPointers.Free();
}

void FormCycle::Top() {
  screen::Alert();
  screen::Display();
  SETCLMGROUP(hitMap_, screen::Row(), screen::Col());
  CentreStatusMessage();
  ClearAcceptStep();
  // The window's size is set after the block is cleared (it is part of it),
  // so that the mouse layer sees it during the accept step.
  WindowRows = static_cast<std::int16_t>(screen::Rows());
  WindowCols = static_cast<std::int16_t>(screen::Cols());
  EscStaysOpen = 0;
  DirectJump = 0;
}

void FormCycle::Refresh() {
  INITTOGGLE(hitMap_);
  HILIGHTMENU(std::string_view{});
  if (def_.bullet) {
    // The marks show the form's own states: a window opened meanwhile (the
    // required notice, a lookup list) has cleared ToggleStates.
    std::memcpy(ToggleStates, toggles_, sizeof toggles_);
    BULLET(screen::Row(), screen::Col(), 2);
  }
  screen::Update();
  if (def_.refresh) def_.refresh(*this);
  if (def_.titleLine) screen::DisplayItems();
}

void FormCycle::CheckBoxes() {
  if (def_.checkBoxes.empty()) return;
  std::memcpy(ToggleStates, toggles_, sizeof toggles_);
  for (const FormCheckBox& box : def_.checkBoxes) ASSIGNMENU(box.field, box.var);
  std::memcpy(toggles_, ToggleStates, sizeof toggles_);
}

std::int16_t FormCycle::HotKeyEvent() {
  const std::int16_t saved = FormAction;
  std::int16_t handled = 0;
  GLOBALHOT2(handled);
  GLOBALHOT(handled);
  // The field the event ended is edited again: going on to the next one would
  // pass it by without its checks (a blank required Name could be stored).
  screen::Select(LastField);
  FormAction = saved;
  if (handled == 0) CHIRP();
  CheckBoxes();
  return handled;
}

FormCycle::Next FormCycle::Dispatch() {
  const int field = LastField;
  if (field == 1) {
    if (FormAction == 3) screen::Select(def_.confirmField);
    return Next::Loop;
  }
  if (field == def_.saveField) {
    screen::Select(def_.saveField);
    std::int16_t flag = 0;  // the form's jump flag: nothing in the system sets it
    if (CKJUMP2FIELD(flag) == 1) return Next::Loop;
    return Write();
  }
  if (field == def_.confirmField) {
    if (LastKey == keys::Enter || LastKey == keys::CtrlEnter)
      screen::Select(def_.saveField);
    else
      screen::Beep();
    return Next::Loop;
  }
  if (def_.fieldCheck) def_.fieldCheck(*this, field);
  return Next::Loop;
}

FormCycle::Next FormCycle::Write() {
  if (def_.file) {
    switch (FormAction) {
      case 1:
        def_.file->Add();
        break;
      case 2:
        def_.file->Put();
        break;
      case 3:
        def_.file->Delete();
        break;
      default:
        break;
    }
  }
  if (WriteFailed()) return Next::Loop;
  if (def_.afterWrite) {
    def_.afterWrite(*this);
    if (WriteFailed()) return Next::Loop;
  }
  entryAction_ = 0;
  return Next::Leave;
}

// A failed write keeps the form open with everything typed: the error text in
// the title line for one pass and the cursor on the first data field. Any
// failure other than a duplicate key is shown in the STOP box first.
bool FormCycle::WriteFailed() {
  const std::string error = files::Error();
  if (files::ErrorCode() != files::kDuplicateKey) {
    if (error.empty()) return false;
    STOP(error, files::ErrorDetail());
  }
  StatusMessage = error;
  screen::Select(kFirstDataField);
  return true;
}

}  // namespace skelmar
