// Set Tagged: numbering the tagged entries in the order of the list, setting
// their service code, the question before an untagged entry's channel is
// given away, and fields left blank left as they were.
#include "frequencies/set_tagged.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frequencies/tagging.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class SetTagged : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    backend.keepHistory();
    AddService("Police", "POL");
    // Tagged in another order than the names'.
    for (const char* name : {"Charlie", "Alpha", "Bravo"}) Tag(Put(name, 0, 0));
    other_ = Put("Other", 5, 2);  // not tagged
  }
  static void AddService(const std::string& desc, const std::string& code) {
    SERLIST.Clear();
    SER.SERV = desc;
    SER.ABVR = code;
    SERLIST.Add();
  }
  static std::uint32_t Put(const char* name, int bank, int channel) {
    SCANDATA.Clear();
    SCA.NAME = name;
    SCA.FREQ.setUnits(1554750);
    SCA.CITY = "Springfield";
    SCA.STATE = "MO";
    SCA.BANK = static_cast<std::uint8_t>(bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(channel);
    SCANDATA.Add();
    EXPECT_EQ(files::ErrorCode(), 0);
    return SCANDATA.Pointer();
  }
  static void Tag(std::uint32_t recno) {
    TagList.entry = recno;
    TagList.Add();
  }
  // Each entry as "name bank/channel service city state monitor", by name.
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    SCANDATA.Set(ScandataRecord::BY_NAME);
    while (!SCANDATA.Eof()) {
      SCANDATA.Next();
      if (files::ErrorCode() != 0) break;
      out.push_back(SCA.NAME.str() + " " + std::to_string(SCA.BANK) + "/" +
                    std::to_string(SCA.CHANNEL) + " " + SCA.SERVABVR.str() + " " +
                    SCA.CITY.str() + " " + SCA.STATE.str() + " " + SCA.MONITOR.str());
    }
    return out;
  }
  bool EverShown(const std::string& text) const {
    for (const screen::VirtualScreen& vs : backend.history())
      for (int r = 1; r <= 25; ++r)
        if (vs.rowText(r).find(text) != std::string::npos) return true;
    return false;
  }
  bool SetByName() {
    return Run([] { SETTAGGED(ScandataRecord::BY_NAME); });
  }
  std::uint32_t other_ = 0;
};

TEST_F(SetTagged, NumbersBankThreeFromChannelOneInNameOrderAndSetsTheServiceCode) {
  backend.keys("3").key(k::Enter).keys("1").key(k::Enter).keys("POL").key(k::CtrlEnter);
  backend.key('y');  // "3 of the 3 tagged entries will change."
  ASSERT_TRUE(SetByName());
  EXPECT_EQ(FormAction, 0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "Alpha 3/1 POL Springfield MO ",
                           "Bravo 3/2 POL Springfield MO ",
                           "Charlie 3/3 POL Springfield MO ",
                           "Other 5/2  Springfield MO ",
                       }));
  EXPECT_EQ(TagList.Records(), 0u);  // cleared, as after Change
}

TEST_F(SetTagged, AskedFirstHowManyWillChangeAndNoWritesNothing) {
  backend.keys("3").key(k::CtrlEnter);
  backend.key('n');
  backend.key(k::CtrlEsc);
  ASSERT_TRUE(SetByName());
  EXPECT_TRUE(EverShown("3 of the 3 tagged entries will change."));
  EXPECT_EQ(Entries()[0], "Alpha 0/0  Springfield MO ");
  EXPECT_EQ(TagList.Records(), 3u);
}

TEST_F(SetTagged, AChannelAnUntaggedEntryHoldsIsRefusedNamingItUnlessConfirmed) {
  backend.keys("5").key(k::CtrlEnter);  // channels 1-3 of bank 5: Other has 2
  backend.key('n');
  backend.key(k::CtrlEsc);
  ASSERT_TRUE(SetByName());
  EXPECT_TRUE(EverShown("Bank 5 channel 2 is taken by Other,"));
  EXPECT_EQ(Entries()[0], "Alpha 0/0  Springfield MO ");

  backend.keys("5").key(k::CtrlEnter).key('y').key('y');  // taken: yes; write: yes
  ASSERT_TRUE(SetByName());
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "Alpha 5/1  Springfield MO ",
                           "Bravo 5/2  Springfield MO ",
                           "Charlie 5/3  Springfield MO ",
                           "Other 5/2  Springfield MO ",
                       }));
}

TEST_F(SetTagged, FieldsLeftBlankStayAsTheyWere) {
  // Only the state and the monitored mark.
  for (int i = 0; i < 5; ++i) backend.key(k::Enter);
  backend.keys("ny").key(k::Enter).keys("x").key(k::CtrlEnter).key('y');
  ASSERT_TRUE(SetByName());
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "Alpha 0/0  Springfield NY X",
                           "Bravo 0/0  Springfield NY X",
                           "Charlie 0/0  Springfield NY X",
                           "Other 5/2  Springfield MO ",
                       }));
}

}  // namespace
}  // namespace skelmar::testing
