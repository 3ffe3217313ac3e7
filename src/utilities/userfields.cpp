#include "utilities/userfields.h"

#include "ui/forms/form_cycle.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "store/records.h"

namespace skelmar {

namespace {

constexpr int kSaveField = 4;
constexpr int kConfirmField = 5;
constexpr int kOptions = 3;  // shadow column and row

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(12, 51).At(10, 16).Hue(0x1F);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 50),                      // rows 1 to 11, columns 1 to 50
      Text(2, 17, "User Defined Fields"),
      Text(4, 5, "User Field 1........"),
      Text(6, 5, "User Field 2........"),
      Text(9, 9, "  Help  "),  Text(9, 22, "   Ok   "),  Text(9, 35, " Cancel "),
      Entry(9, 43),                                                                     // 1 start
      Entry(4, 25, "@s20", DEF.USER1).Hue(0x71).Selected(0x70).Help("USER1DEF").LeftJustify(),  // 2
      Entry(6, 25, "@s20", DEF.USER2).Hue(0x71).Selected(0x70).Help("USER2DEF").LeftJustify(),  // 3
      Entry(6, 45),                                                                     // 4 save
      Pause(6, 45),                                                                     // 5 confirm
      SeeThrough(1, 51, 12, 1),
      SeeThrough(12, 1, 1, 51),
  });
  // clang-format on
  return def;
}

// On opening: the settings record. Without one the labels show blank.
void ReadSettings(FormCycle&) {
  DEFAULTS.Get(1);
  if (files::ErrorCode() != 0) {
    DEF.USER1.clear();
    DEF.USER2.clear();
  }
}

// The save field: the labels go into the settings record.
void WriteSettings(FormCycle&) { DEFAULTS.Put(); }

FormDef MakeForm() {
  FormDef f;
  f.screen = &UserFieldsScreen();
  f.options = kOptions;
  f.hitMap = UserFieldsHitMap();
  f.saveField = kSaveField;
  f.confirmField = kConfirmField;
  f.titleLine = false;
  // The form writes no record by FormAction: its one write is the settings
  // record's rewrite.
  f.file = nullptr;
  f.readSettings = ReadSettings;
  f.afterWrite = WriteSettings;
  return f;
}

}  // namespace

const screen::ScreenDef& UserFieldsScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap UserFieldsHitMap() {
  const screen::ScreenDef& def = UserFieldsScreen();
  return {
      ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "), ButtonRegion(def, " Cancel "),
      FieldRegion(def, 2),  // user field 1
      FieldRegion(def, 3),  // user field 2
  };
}

void USERFIELDS(std::optional<std::int16_t> action) {
  static const FormDef form = MakeForm();
  RunForm(form, action);
}

}  // namespace skelmar
