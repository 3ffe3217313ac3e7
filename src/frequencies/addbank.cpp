#include "frequencies/addbank.h"

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/entry.h"
#include "ui/lists/locator.h"
#include "services/service_list.h"
#include "ui/forms/form_cycle.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "store/records.h"

namespace skelmar {

namespace {

// The form's fields by number.
constexpr int kNameField = 2;
constexpr int kFrequencyField = 3;
constexpr int kServiceCodeField = 4;
constexpr int kCityField = 5;
constexpr int kStateField = 7;
constexpr int kMonitoredField = 10;
constexpr int kSaveField = 15;
constexpr int kConfirmField = 16;

constexpr int kFieldHue = 0x1E;     // entry fields: yellow on blue
constexpr int kSelectedHue = 0x70;  // under the cursor: black on white

// What the display items show: the service description and the two user
// field labels with their dots.
FixedString<20> gServiceShown{};
FixedString<20> gUser1Label{};
FixedString<20> gUser2Label{};

// FormAction before the service code lookup switched it to select mode.
std::int16_t gSavedAction = 0;

// The label without trailing blanks, followed by dots up to 20 characters.
void SetDottedLabel(FixedString<20>& shown, const FixedString<20>& label) {
  std::string s = label.str();
  s.resize(20, '.');
  shown = s;
}

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(25, 80).At(1, 1).Hue(0x1F);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 24, 80),
      SeeThrough(25, 1, 1, 80),

      Display(3, 26, 30, StatusMessage).Bright(),
      Text(6, 4,   "Name......."),
      Text(6, 56,  "Frequency...."),
      Text(8, 4,   "Service Code....."),
      Text(8, 44,  "Service......."),
      Display(8, 58, 20, gServiceShown).Hue(kFieldHue),
      Text(10, 4,  "City......."),
      Text(10, 37, "County..."),
      Text(10, 68, "State..."),
      Text(12, 4,  "Bank......."),
      Text(12, 22, "Channel..."),
      Text(12, 61, "Date....."),
      Display(14, 4, 20, gUser1Label),
      Text(14, 24, "..."),
      Display(14, 45, 20, gUser2Label),
      Text(14, 65, "..."),
      Text(17, 13, "Remarks"),
      Text(22, 24, "  Help  "),
      Text(22, 37, "   Ok   "),
      Text(22, 50, " Cancel "),

      //     row col  picture  variable                                                       no.
      Entry(14, 65),                                                                       //  1 start
      Entry(6,  15, "@s30",  SCA.NAME)    .Hue(kFieldHue).Selected(kSelectedHue).Help("NAME"),       //  2
      Entry(6,  69, "@n9.4", SCA.FREQ)    .Hue(kFieldHue).Selected(kSelectedHue).Help("FREQ")
                                          .Required().NumLock().NoNegative(),              //  3
      Entry(8,  21, "@s5",   SCA.SERVABVR).Hue(kFieldHue).Selected(kSelectedHue).Help("ABVR")
                                          .LeftJustify(),                                  //  4
      Entry(10, 15, "@s20",  SCA.CITY)    .Hue(kFieldHue).Selected(kSelectedHue).Help("CITY"),       //  5
      Entry(10, 46, "@s20",  SCA.COUNTY)  .Hue(kFieldHue).Selected(kSelectedHue).Help("COUNTY"),     //  6
      Entry(10, 76, "@s2",   SCA.STATE)   .Hue(kFieldHue).Selected(kSelectedHue).Help("STATE")
                                          .Upper(),                                        //  7
      Entry(12, 15, "@n2",   SCA.BANK)    .Hue(kFieldHue).Selected(kSelectedHue).Help("BANK")
                                          .NumLock().Overwrite(),                          //  8
      Entry(12, 32, "@n3",   SCA.CHANNEL) .Hue(kFieldHue).Selected(kSelectedHue).Help("CHANNEL")
                                          .NumLock().Overwrite(),                          //  9
      // The check box keeps its state through ASSIGNMENU (SCA.MONITOR); the
      // menu itself holds no variable, so that taking the screen into the
      // variables never stores its entry text in the record.
      Menu(12, 39, Var(), {Option("Monitored", 12, 46)})
                                          .Selected(kSelectedHue).Help("MONITOR"),         // 10
      Entry(12, 70, "@d1",   SCA.DATE)    .Hue(kFieldHue).Selected(kSelectedHue).Help("DATE"),       // 11
      Entry(14, 27, "@s10",  SCA.USER1)   .Hue(kFieldHue).Selected(kSelectedHue).Help("USER1"),      // 12
      Entry(14, 68, "@s10",  SCA.USER2)   .Hue(kFieldHue).Selected(kSelectedHue).Help("USER2"),      // 13
      MultiLine(18, 13, 2, 60, ScandataRecord::REMARKS)
                                          .Hue(kFieldHue).Selected(kSelectedHue).Help("REMK")
                                          .WordWrap(),                                     // 14
      Entry(18, 73),                                                                       // 15 save
      Pause(18, 73),                                                                       // 16 confirm
  });
  // clang-format on
  return def;
}

HitMap MakeHitMap() {
  const screen::ScreenDef& def = AddBankScreen();
  // clang-format off
  return {
      ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "), ButtonRegion(def, " Cancel "),
      FieldRegion(def, 2),   // Name
      FieldRegion(def, 3),   // Frequency
      FieldRegion(def, 4),   // Service Code
      FieldRegion(def, 5),   // City
      FieldRegion(def, 6),   // County
      FieldRegion(def, 7),   // State
      FieldRegion(def, 8),   // Bank
      FieldRegion(def, 9),   // Channel
      // row col  field            item               height width
      {12, 39, kMonitoredField, 1,                  1,     1},   // Monitored: the box
      {12, 42, kMonitoredField, regions::kBoxLabel, 1,     13},  // Monitored: its label area
      FieldRegion(def, 11),  // Date
      FieldRegion(def, 12),  // user field 1
      FieldRegion(def, 13),  // user field 2
      FieldRegion(def, 14),  // Remarks
  };
  // clang-format on
}

// Before every accept step: the description of the service code, and the
// labels of the user fields.
void Refresh(FormCycle&) {
  browse::LOOKUP(gServiceShown, SER.SERV, SER.ABVR, SCA.SERVABVR, SERLIST, SER.SABVR);
  SetDottedLabel(gUser1Label, DEF.USER1);
  SetDottedLabel(gUser2Label, DEF.USER2);
}

// The service code check: a blank code is accepted; a code SERLIST does not
// hold, or the lookup asked for, opens the service list to choose one.
void CheckServiceCode() {
  if (SCA.SERVABVR.blank() && LastKey != events::kLookup) return;
  if (REQLOOKUP(SER.ABVR, SCA.SERVABVR, SERLIST, SER.SABVR, gSavedAction) == 0) return;
  screen::Select(kServiceCodeField);
  SERVLOOK();
  if (FormAction != 0) {  // nothing chosen: the typed code stays, and the cursor on it
    FormAction = gSavedAction;
    return;
  }
  SCA.SERVABVR = SER.ABVR.view();
  screen::Display(kServiceCodeField);
  screen::Select(kCityField);
  FormAction = gSavedAction;
}

// The frequency check: the field holds four decimals, as its picture does;
// an exact frequency the remarks keep ({Freq=769.40625}) stays while the
// field still gives it, and is taken out, saying so in the title line, once
// a new frequency is typed.
void CheckExactFrequency() {
  std::optional<std::string> kept =
      exchange::WithoutStaleFrequency(ScandataRecord::REMARKS.view(), SCA.FREQ.units());
  if (!kept) return;
  ScandataRecord::REMARKS.set(*kept);
  StatusMessage = "New frequency: {Freq=} dropped";
}

bool FieldCheck(FormCycle&, int field) {
  if (field == kFrequencyField) {
    CheckExactFrequency();
    return true;
  }
  if (field != kServiceCodeField) return false;
  CheckServiceCode();
  return true;
}

const FormDef& AddBankForm() {
  static const FormDef def = [] {
    FormDef d;
    d.screen = &AddBankScreen();
    d.options = 2;  // row 25: the shadow row, the screen beneath stays visible
    d.hitMap = AddBankHitMap();
    d.noun = "Record";
    d.saveField = kSaveField;
    d.confirmField = kConfirmField;
    d.required = std::string{static_cast<char>(kNameField), static_cast<char>(kStateField)};
    d.file = &SCANDATA;
    d.checkBoxes = {FormCheckBox{kMonitoredField, SCA.MONITOR}};
    d.titleLine = true;
    d.bullet = true;
    d.readSettings = [](FormCycle&) { DEFAULTS.Get(1); };
    d.refresh = Refresh;
    d.fieldCheck = FieldCheck;
    return d;
  }();
  return def;
}

}  // namespace

const screen::ScreenDef& AddBankScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

const HitMap& AddBankHitMap() {
  static const HitMap map = MakeHitMap();
  return map;
}

void ADDBANK() {
  gSavedAction = 0;
  RunForm(AddBankForm());
}

}  // namespace skelmar
