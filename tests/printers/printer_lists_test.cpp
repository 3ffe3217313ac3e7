// The printer lists: choosing a printer for the reports, and the printer form
// with control characters typed by their codes.
#include "printers/printer_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

const Codes kEpson = {"\x0F", "\x12", Esc("0"), Esc("2")};
const Codes kLaser = {"\x1B(s16.66H", "\x1B(s10H", "\x1B&l8D", "\x1B&l6D"};

class PrinterLists : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    // The settings record holds a label that a choice must keep.
    DEFAULTS.Get(1);
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    DEF.USER1 = "Tone";
    DEFAULTS.Put();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    Anchor();
  }
  static void ExpectCodes(const DefaultsRecord& d, const Codes& c) {
    EXPECT_EQ(d.CONDON.str(), c.on);
    EXPECT_EQ(d.CONDOFF.str(), c.off);
    EXPECT_EQ(d.LINE8.str(), c.lines8);
    EXPECT_EQ(d.LINE6.str(), c.lines6);
  }
};

TEST_F(PrinterLists, ChoosingAPrinterCopiesItsFourCodesIntoTheSettingsAndStaysOnIt) {
  AddPrinter("Epson FX", kEpson);
  AddPrinter("HP LaserJet", kLaser);
  FormAction = 0;
  backend.key(k::Down).key(k::Enter).key(k::Enter);  // the same printer twice
  EXPECT_FALSE(Run(CHOSEPRT));                       // the list stays open
  const DefaultsRecord d = Settings();
  ExpectCodes(d, kLaser);
  EXPECT_EQ(d.USER1.str(), "Tone");
  // The bar is still on the chosen printer (list row 2).
  EXPECT_EQ(Shown(kTop + 4, kLeft + 5, 11), "HP LaserJet");
  EXPECT_EQ(ShownAttr(kTop + 4, kLeft + 4), 0x70);

  // Choosing another one overwrites the codes; Esc leaves, with FormAction 2
  // for the choice.
  FormAction = 0;
  backend.key(k::Enter).key(k::Esc);
  ASSERT_TRUE(Run(CHOSEPRT));
  ExpectCodes(Settings(), kEpson);
  EXPECT_EQ(FormAction, 2);
}

TEST_F(PrinterLists, TheChoiceListOnlyChirpsAtAddAndDelete) {
  AddPrinter("Epson FX", kEpson);
  backend.key(k::Ins).key(k::KeypadStar).key(k::Del).key(k::Esc);
  FormAction = 0;
  ASSERT_TRUE(Run(CHOSEPRT));
  EXPECT_GE(backend.bells(), 3);
  EXPECT_EQ(FormAction, 0);  // nothing chosen
  EXPECT_EQ(PRTCTL.Records(), 1u);
  ExpectCodes(Settings(), {"", "", "", ""});
}

TEST_F(PrinterLists, WithNoPrintersTheChoiceShowsTheEmptyListAndChangesNothing) {
  backend.keepHistory();
  backend.key(k::Ins).key(k::Esc);  // Ins chirps: adding is switched off here
  ASSERT_TRUE(Run(CHOSEPRT));
  bool emptyShown = false;
  for (const screen::VirtualScreen& vs : backend.history())
    emptyShown = emptyShown || vs.rowText(9).find("This table is empty.") != std::string::npos;
  EXPECT_TRUE(emptyShown);
  EXPECT_EQ(PRTCTL.Records(), 0u);
  ExpectCodes(Settings(), {"", "", "", ""});
}

TEST_F(PrinterLists, ControlCharactersTypedByTheirCodesAreStoredAsRawBytes) {
  FormAction = 0;
  backend.key(k::Ins);  // the empty-list window: add the first printer
  backend.keys("Epson FX").key(k::Enter);
  // Leading blanks, then Esc typed as Ctrl-V 2 7, then "E".
  backend.keys("  ").key(k::Ctrl('V')).keys("27E").key(k::Enter);
  backend.key(k::Ctrl('V')).keys("15").key(k::Enter);
  backend.key(k::Ctrl('V')).keys("0270").key(k::Enter);
  backend.key(k::Ctrl('V')).keys("0272").key(k::CtrlEnter);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(PRTCONTROL));
  ASSERT_EQ(PRTCTL.Records(), 1u);
  PRTCTL.Clear(files::Fill::Lowest);
  PRTCTL.Set(PrtctlRecord::PRNTNXD);
  PRTCTL.Next();
  ASSERT_EQ(files::ErrorCode(), 0);
  EXPECT_EQ(PRT.PRINTERNAME.str(), "Epson FX");
  EXPECT_EQ(PRT.CPRESSON.str(), Esc("E"));
  EXPECT_EQ(PRT.CPRESSOFF.str(), "\x0F");
  EXPECT_EQ(PRT.LINES8.str(), Esc("0"));
  EXPECT_EQ(PRT.LINES6.str(), Esc("2"));
}

}  // namespace
}  // namespace skelmar::testing
