#include "services/addservice.h"

#include <string>

#include "ui/forms/form_cycle.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "store/records.h"

namespace skelmar {

namespace {

constexpr int kCodeField = 3;
constexpr int kSaveField = 4;
constexpr int kConfirmField = 5;
constexpr int kOptions = 3;  // shadow column and row

constexpr char kFull = static_cast<char>(219);
constexpr char kUpperHalf = static_cast<char>(223);
constexpr char kLowerHalf = static_cast<char>(220);

std::string FrameRow(char fill, int inner) { return kFull + std::string(inner, fill) + kFull; }

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(11, 40).Hue(0x1F);
  // clang-format off
  def.Items({
      Text(1, 1, FrameRow(kUpperHalf, 38)),
      Repeat(8, 2).Step(1, 38).Items({
          Text(2, 1, std::string(1, kFull)),               // sides: columns 1 and 39, rows 2 to 9
      }),
      Text(10, 1, FrameRow(kLowerHalf, 38)),
      Display(2, 6, 30, StatusMessage).Bright(),           // title line
      Text(4, 3, "Service......."),
      Text(5, 3, "Service Code................."),
      Text(8, 4, "  Help  "),  Text(8, 17, "   Ok   "),  Text(8, 30, " Cancel "),
      Entry(2, 36),                                                                  // 1 start
      Entry(4, 17, "@s20", SER.SERV).Hue(0x71).Selected(0x70).Help("SERV").LeftJustify(),  // 2
      Entry(5, 32, "@s5",  SER.ABVR).Hue(0x71).Selected(0x70).Help("ABVR").LeftJustify(),  // 3
      Entry(5, 37),                                                                  // 4 save
      Pause(5, 37),                                                                  // 5 confirm
      SeeThrough(1, 40, 11, 1),
      SeeThrough(11, 1, 1, 40),
  });
  // clang-format on
  return def;
}

// The code check: only other services count. An add compares with every
// stored service, also when it started as a copy of one (the copy's record is
// then still the current one).
bool CodeCheck(FormCycle& form, int field) {
  if (field != kCodeField) return false;
  if (form.entryAction() == 1) SERLIST.Get(0);
  if (!SERLIST.Duplicate(SerlistRecord::SABVR)) return true;
  LastKey = events::kCommand;
  CommandWordUpper = "DUP_SER:SABVR" + std::to_string(FormAction);
  form.HotKeyEvent();
  if (SERLIST.Duplicate(SerlistRecord::SABVR)) {
    screen::Select(kCodeField);
    StatusMessage = "Creates Duplicate Entry";
  }
  return true;
}

FormDef MakeForm() {
  FormDef f;
  f.screen = &AddServiceScreen();
  f.options = kOptions;
  f.hitMap = AddServiceHitMap();
  f.saveField = kSaveField;
  f.confirmField = kConfirmField;
  f.required = std::string(1, static_cast<char>(2));  // the description
  f.file = &SERLIST;
  f.fieldCheck = CodeCheck;
  return f;
}

}  // namespace

const screen::ScreenDef& AddServiceScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap AddServiceHitMap() {
  const screen::ScreenDef& def = AddServiceScreen();
  return {
      ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "), ButtonRegion(def, " Cancel "),
      FieldRegion(def, 2),  // description
      FieldRegion(def, 3),  // code
  };
}

void ADDSERVICE(std::optional<std::int16_t> action) {
  static const FormDef form = MakeForm();
  RunForm(form, action);
}

}  // namespace skelmar
