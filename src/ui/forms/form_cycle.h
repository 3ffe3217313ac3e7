// The form cycle shared by the record forms, and its helpers.
//
// Every record form is a window with a start field (1), its data fields, a
// save field and a confirm field (a pause at the same place), and usually a
// title line (a 30-character display of StatusMessage). A form declares
// itself as a FormDef and runs it with RunForm:
//
//   open the window; read what the form shows from other files; title by
//   action; then, until the form is left: disarm the keys, show the fields,
//   hand the hit map to the mouse layer, refresh, one accept step, check
//   boxes, hot-key events, required fields, and the check of the completed
//   field. Completing the save field writes the record (ADD, PUT or DELETE of
//   the form's file by FormAction).
//
// On return FormAction is 0 when the record was written and the action the
// form was called with when nothing was written; SavedPointers is empty;
// LastKey holds the key of the last accept step (Ctrl-Esc or 4 when the form
// was cancelled that way).
//
// A write that fails with a duplicate key (40) shows "CREATES DUPLICATE KEY"
// in the title line for one pass and puts the cursor on field 2. Any other
// failure shows the STOP box with the error text; when the user goes on, the
// form stays open in the same way (error text in the title line, cursor on
// field 2), with everything typed, so the entry can be retried or cancelled.
// Nothing is reported as written unless the write succeeded.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/keyed_file.h"
#include "platform/screen/definition.h"
#include "platform/screen/var.h"
#include "ui/hit_map.h"

namespace skelmar {

class FormCycle;

// A check box of a form: its field number and the variable holding "X" or a
// blank.
struct FormCheckBox {
  int field = 0;
  screen::Var var;
};

struct FormDef {
  const screen::ScreenDef* screen = nullptr;  // must outlive the form
  int options = 3;                            // OPENSCREEN option byte
  HitMap hitMap;                              // click regions of the window
  std::string noun = "Record";                // for FORMMESSAGE

  int saveField = 0;
  int confirmField = 0;
  // Characters with codes n name the fields checked by REQUIRED; nullopt:
  // the form has no required list (the step is skipped). An empty text
  // checks every field.
  std::optional<std::string> required;

  files::KeyedFile* file = nullptr;  // the file the save field writes
  std::vector<FormCheckBox> checkBoxes;
  bool titleLine = true;  // the window shows StatusMessage in a display item
  bool bullet = false;    // draw the check-box marks (BULLET) before each accept step

  // On opening: read what the form shows from other files (the settings record).
  std::function<void(FormCycle&)> readSettings;
  // Before every accept step: the form's own refresh, after UPDATE of all
  // fields and before the title line is shown.
  std::function<void(FormCycle&)> refresh;
  // After a data field (not the start, save or confirm field) was completed
  // and passed the required check: the form's own check of it; true when the
  // form handled the field. Either way the cycle goes on with the next step.
  std::function<bool(FormCycle&, int field)> fieldCheck;
  // After the record was written (and found without error): further writes
  // of the form (the label form rewrites the settings record). Its file
  // operation's error is tested like the write's.
  std::function<void(FormCycle&)> afterWrite;
};

// One run of a form. The hooks receive it to reach the form's own state.
class FormCycle {
 public:
  explicit FormCycle(const FormDef& def) : def_(def), hitMap_(def.hitMap) {}

  // Runs the form to its end. action: copied into FormAction first when given.
  void Run(std::optional<std::int16_t> action = std::nullopt);

  // The hot-key event handling (a raised event, LastKey 12): the program's
  // and the layer's handlers with FormAction kept, the chirp when neither
  // handled it, and the check boxes brought up to date. Returns the handled
  // flag.
  std::int16_t HotKeyEvent();

  const FormDef& def() const { return def_; }
  HitMap& hitMap() { return hitMap_; }
  std::int16_t& jump() { return jump_; }
  std::int16_t entryAction() const { return entryAction_; }
  // The form's copy of the check-box states ("X" or blank), by field number.
  char& toggle(int field) { return toggles_[static_cast<std::size_t>(field - 1)]; }

 private:
  enum class Next { Loop, Leave };
  void Top();
  void Refresh();
  void CheckBoxes();
  Next Dispatch();
  Next Write();
  bool WriteFailed();

  const FormDef& def_;
  HitMap hitMap_;
  std::int16_t jump_ = 0;
  std::int16_t entryAction_ = 0;
  char toggles_[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                       ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

// Runs def as a record form (FormCycle(def).Run(action)).
void RunForm(const FormDef& def, std::optional<std::int16_t> action = std::nullopt);

// StatusMessage from FormAction: "<noun> will be Added", "<noun> will be
// Changed", "Press Enter to Delete <noun>" (noun without trailing blanks),
// centred in 30; unchanged for other actions.
void FORMMESSAGE(const std::string& noun);

// The required check of the field just completed: when the field is listed
// in `fields` (characters with code n; empty: every field), the cursor moves
// forward, and the field's screen text is blank or a number equal to 0, show
// the required notice, put the cursor back on the field (F1 at the notice
// shows the field's help) and return 1; otherwise 0.
int REQUIRED(const std::string& fields);

// When flag is 1: cursor to field 2 in complete mode, flag := 0, return 1.
// Otherwise 0.
int CKJUMP2FIELD(std::int16_t& flag);

// The code check against another file: lookupCode := typedCode, then read
// lookupFile by lookupKey. 0 when the code was found (the lookup file's
// buffer holds its record). 1 when it must be chosen from a list: LastKey 5
// (lookup asked for), a blank code, or a failed read; the lookup file is left
// without a current record, savedAction := FormAction and FormAction := 4.
int REQLOOKUP(const screen::Var& lookupCode, const screen::Var& typedCode,
              files::KeyedFile& lookupFile, const files::Key& lookupKey, std::int16_t& savedAction);

// The required notice window (for tests and the help text).
const screen::ScreenDef& RequiredNoticeScreen();

}  // namespace skelmar
