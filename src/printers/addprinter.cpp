#include "printers/addprinter.h"

#include "ui/forms/form_cycle.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "store/records.h"

namespace skelmar {

namespace {

constexpr int kSaveField = 7;
constexpr int kConfirmField = 8;
constexpr int kOptions = 3;  // shadow column and row

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(17, 69).Hue(0x1F);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 16, 68),                          // rows 1 to 16, columns 1 to 68
      Display(3, 21, 30, StatusMessage).Bright(),        // title line
      Text(5,  5, "Printer Name......."),
      Text(7,  5, "Compressed Print On...................."),
      Text(8,  5, "Compressed Print Off..................."),
      Text(9,  5, "Set 8 Lines to the Inch................"),
      Text(10, 5, "Set 6 Lines to the Inch................"),
      Text(13, 18, "  Help  "),  Text(13, 31, "   Ok   "),  Text(13, 44, " Cancel "),
      Entry(3, 51),                                                                            // 1 start
      Entry(5,  24, "@s40", PRT.PRINTERNAME).Hue(0x71).Selected(0x70).Help("PNAME").LeftJustify(), // 2
      Entry(7,  44, "@s20", PRT.CPRESSON).Hue(0x71).Selected(0x70).Help("COMON").LeftJustify(),    // 3
      Entry(8,  44, "@s20", PRT.CPRESSOFF).Hue(0x71).Selected(0x70).Help("COMPOFF").LeftJustify(), // 4
      Entry(9,  44, "@s20", PRT.LINES8).Hue(0x71).Selected(0x70).Help("LINE8").LeftJustify(),      // 5
      Entry(10, 44, "@s20", PRT.LINES6).Hue(0x71).Selected(0x70).Help("LINE6").LeftJustify(),      // 6
      Entry(10, 64),                                                                           // 7 save
      Pause(10, 64),                                                                           // 8 confirm
      SeeThrough(1, 69, 17, 1),
      SeeThrough(17, 1, 1, 69),
  });
  // clang-format on
  return def;
}

FormDef MakeForm() {
  FormDef f;
  f.screen = &AddPrinterScreen();
  f.options = kOptions;
  f.hitMap = AddPrinterHitMap();
  f.saveField = kSaveField;
  f.confirmField = kConfirmField;
  f.file = &PRTCTL;
  return f;
}

}  // namespace

const screen::ScreenDef& AddPrinterScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap AddPrinterHitMap() {
  const screen::ScreenDef& def = AddPrinterScreen();
  return {
      ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "), ButtonRegion(def, " Cancel "),
      FieldRegion(def, 2),  // printer name
      FieldRegion(def, 3),  // compressed print on
      FieldRegion(def, 4),  // compressed print off
      FieldRegion(def, 5),  // 8 lines to the inch
      FieldRegion(def, 6),  // 6 lines to the inch
  };
}

void ADDPRINTER(std::optional<std::int16_t> action) {
  static const FormDef form = MakeForm();
  RunForm(form, action);
}

}  // namespace skelmar
