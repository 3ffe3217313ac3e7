// The service code list: select mode for the frequency form, maintenance
// through the service code form, the empty list and the scroll bar.
#include "services/service_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class ServiceCodeList : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    AddService("Police", "POL");
    AddService("Aircraft", "AIR");
    AddService("Marine", "MAR");
    AddService("Fire", "FIRE");
    Anchor();
  }
  // The list row (1..15) the bar was last drawn on, 0 for none.
  int BarRow() const {
    for (int i = 1; i <= 15; ++i)
      if (ShownAttr(kTop + 3 + i - 1, kLeft + 3) == 0x70) return i;
    return 0;
  }
  std::string DescriptionOnRow(int i) const {
    std::string s = Shown(kTop + 3 + i - 1, kLeft + 4, 20);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

struct SelectCase {
  const char* buffer;    // description left in the SER buffer by the caller
  const char* expected;  // service highlighted, and returned by Enter
  const char* code;
};

TEST_F(ServiceCodeList, InSelectModeItOpensAtTheDescriptionInTheBufferAndEnterReturnsTheService) {
  // clang-format off
  const SelectCase cases[] = {
      {"Fj",   "Marine",   "MAR"},   // the first service at or after it
      {"fire", "Fire",     "FIRE"},  // compared without regard to case
      {"",     "Aircraft", "AIR"},   // blank: the first service
  };
  // clang-format on
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.buffer);
    // Opened: the bar on that service.
    SER.SERV = c.buffer;
    FormAction = 4;
    EXPECT_FALSE(Run(SERVLOOK));
    EXPECT_EQ(DescriptionOnRow(BarRow()), c.expected);

    // Enter chooses it.
    SER.SERV = c.buffer;
    FormAction = 4;
    backend.key(k::Enter);
    ASSERT_TRUE(Run(SERVLOOK));
    EXPECT_EQ(FormAction, 0);
    EXPECT_EQ(SER.SERV.str(), c.expected);
    EXPECT_EQ(SER.ABVR.str(), c.code);
    EXPECT_EQ(screen::OpenWindows(), 0);
  }
}

TEST_F(ServiceCodeList, InSelectModeEveryOtherWayOutKeepsFormActionAtFour) {
  for (int key : {k::Esc, k::CtrlEsc, events::kCancel}) {
    SCOPED_TRACE(key);
    SER.SERV = "Marine";
    FormAction = 4;
    backend.key(k::Down).key(key);
    ASSERT_TRUE(Run(SERVLOOK));
    EXPECT_EQ(FormAction, 4);
  }
}

TEST_F(ServiceCodeList, OpenedForMaintenanceEnterOpensTheChangeForm) {
  FormAction = 0;
  // Fire is on row 2: change its description, keep its code.
  backend.key(k::Down).key(k::Enter);
  backend.key(k::CtrlHome).keys("Fire Dept").key(k::CtrlEnter);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(SERVLOOK));
  EXPECT_EQ(Services(), (std::vector<std::string>{"Aircraft/AIR", "Fire Dept/FIRE", "Marine/MAR",
                                                  "Police/POL"}));
}

TEST_F(ServiceCodeList, AfterACancelledChangeThePageStartsWithTheServiceAsStored) {
  for (int i = 0; i < 20; ++i)
    AddService("Service " + std::to_string(10 + i), "S" + std::to_string(i));
  FormAction = 0;
  // A new description typed for Fire, then the form cancelled.
  backend.key(k::Down).key(k::Enter).key(k::CtrlHome).keys("Zulu").key(k::CtrlEsc);
  EXPECT_FALSE(Run(SERVLOOK));
  EXPECT_EQ(DescriptionOnRow(1), "Fire");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(Services()[1], "Fire/FIRE");
}

TEST_F(ServiceCodeList, ACopyMadeWithGrayStarMustGetACodeOfItsOwn) {
  FormAction = 0;
  // The copy of Fire keeps the code FIRE: refused.
  backend.key(k::Down).key(k::KeypadStar).key(k::CtrlEnter);
  EXPECT_FALSE(Run(SERVLOOK));
  EXPECT_TRUE(OnScreen("Creates Duplicate Entry"));
  EXPECT_EQ(Services().size(), 4u);

  // With a code of its own it is stored beside the original.
  backend.key(k::Down).key(k::KeypadStar);
  backend.key(k::Enter).key(k::CtrlHome).keys("FIRE2").key(k::Enter);
  backend.key(k::Esc);
  ASSERT_TRUE(Run(SERVLOOK));
  EXPECT_EQ(Services(), (std::vector<std::string>{"Aircraft/AIR", "Fire/FIRE", "Fire/FIRE2",
                                                  "Marine/MAR", "Police/POL"}));
}

TEST_F(ServiceCodeList, DeletingTheOnlyServiceShowsTheEmptyListAndLeavesFrequenciesAlone) {
  // One service, used by two frequency entries.
  SERLIST.Close();
  std::filesystem::remove("SERLIST.DAT");
  SERLIST.Create();
  AddService("Police", "POL");
  for (const char* name : {"County Sheriff", "City Police"}) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.SERVABVR = "POL";
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0);
  }
  FormAction = 0;
  backend.keepHistory();
  backend.key(k::Del).key(k::Enter);  // the form asks; Enter deletes
  backend.key(k::Esc);                // Esc in the empty-list window leaves
  ASSERT_TRUE(Run(SERVLOOK));
  EXPECT_TRUE(Services().empty());
  bool emptyShown = false;
  for (const screen::VirtualScreen& vs : backend.history())
    emptyShown = emptyShown || vs.rowText(9).find("This table is empty.") != std::string::npos;
  EXPECT_TRUE(emptyShown);

  SCANDATA.Clear(files::Fill::Lowest);
  SCANDATA.Set(ScandataRecord::BY_NAME);
  for (const char* name : {"City Police", "County Sheriff"}) {
    SCANDATA.Next();
    ASSERT_EQ(files::ErrorCode(), 0);
    EXPECT_EQ(SCA.NAME.str(), name);
    EXPECT_EQ(SCA.SERVABVR.str(), "POL");
  }
}

TEST_F(ServiceCodeList, TheScrollBarStandsInWindowColumn40FromRow3ToRow17) {
  for (int i = 0; i < 20; ++i)
    AddService("Service " + std::to_string(10 + i), "S" + std::to_string(i));
  FormAction = 0;
  EXPECT_FALSE(Run(SERVLOOK));
  ASSERT_EQ(Shown(kTop + 1, kLeft + 15, 12), "Service List");  // the window is where expected
  const int col = kLeft + 40 - 1;
  EXPECT_EQ(ShownChar(kTop + 3 - 1, col), 0x1E);   // up arrow on window row 3
  EXPECT_EQ(ShownChar(kTop + 17 - 1, col), 0x1F);  // down arrow on window row 17
  for (int row = 4; row <= 16; ++row) {            // the track between them
    SCOPED_TRACE(row);
    EXPECT_NE(ShownChar(kTop + row - 1, col), ' ');
    EXPECT_EQ(ShownAttr(kTop + row - 1, col), 0x70);
  }
}

}  // namespace
}  // namespace skelmar::testing
