// The service code form run on its own: the duplicate-code check.
#include "services/addservice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class AddServiceForm : public UtilitiesFixture {
 protected:
  // An empty service file with the given services, and a fresh screen.
  void Fresh(const std::vector<std::pair<std::string, std::string>>& services) {
    SERLIST.Close();
    std::filesystem::remove("SERLIST.DAT");
    SERLIST.Create();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
    for (const auto& [desc, code] : services) AddService(desc, code);
    screen::ResetService();
    term::Install(&backend);
    backend.clearScript();
    backend.resetBells();
    Anchor();
  }
  // Reads the service with this code into the buffer (its record is current).
  static void ReadByCode(const std::string& code) {
    SER.ABVR = code;
    SERLIST.Get(SerlistRecord::SABVR);
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
};

struct AddCase {
  const char* stored;  // code of the service already in the file
  const char* typed;   // code typed for the new one
  bool refused;
};

TEST_F(AddServiceForm, ANewCodeIsRefusedWhenAnotherServiceHasItInAnyCase) {
  // clang-format off
  const AddCase cases[] = {
      {"POL", "pol",    true},
      {"POL", "POL",    true},
      {"POL", "  pol",  true},    // leading blanks go before the check
      {"POL", "POLX",   false},
      {"",    "",       false},   // a blank code is never a duplicate
  };
  // clang-format on
  for (const AddCase& c : cases) {
    SCOPED_TRACE(std::string("stored '") + c.stored + "' typed '" + c.typed + "'");
    Fresh({{"Police", c.stored}});
    SERLIST.Clear();
    SERLIST.Get(0);
    FormAction = 1;
    backend.keys("Cops").key(k::Enter).keys(c.typed).key(k::Enter);
    const bool returned = Run([] { ADDSERVICE(); });
    if (c.refused) {
      // The form waits on the code field with the message in its title line.
      EXPECT_FALSE(returned);
      EXPECT_TRUE(OnScreen("Creates Duplicate Entry"));
      EXPECT_GE(backend.bells(), 1);
      EXPECT_EQ(Services(), std::vector<std::string>{std::string("Police/") + c.stored});
    } else {
      EXPECT_TRUE(returned);
      EXPECT_EQ(FormAction, 0);
      EXPECT_EQ(Services().size(), 2u);
    }
  }
}

TEST_F(AddServiceForm, TheRefusedCodeCanBeCorrectedAndIsThenStored) {
  Fresh({{"Police", "POL"}});
  SERLIST.Clear();
  SERLIST.Get(0);
  FormAction = 1;
  backend.keys("  Sheriff").key(k::Enter).keys("pol").key(k::Enter);  // refused
  backend.key(k::CtrlHome).keys("  SHF").key(k::Enter);               // corrected
  ASSERT_TRUE(Run([] { ADDSERVICE(); }));
  EXPECT_EQ(FormAction, 0);
  EXPECT_EQ(Services(), (std::vector<std::string>{"Police/POL", "Sheriff/SHF"}));
}

TEST_F(AddServiceForm, AChangeThatKeepsItsCodePassesAndOneThatTakesAnothersIsRefused) {
  // Kept code, new description: stored.
  Fresh({{"Police", "POL"}, {"Fire", "FIRE"}});
  ReadByCode("POL");
  FormAction = 2;
  backend.key(k::CtrlHome).keys("Police Dept").key(k::CtrlEnter);
  ASSERT_TRUE(Run([] { ADDSERVICE(); }));
  EXPECT_EQ(FormAction, 0);
  EXPECT_EQ(Services(), (std::vector<std::string>{"Fire/FIRE", "Police Dept/POL"}));

  // The code of the other service: refused, nothing stored.
  Fresh({{"Police", "POL"}, {"Fire", "FIRE"}});
  ReadByCode("POL");
  FormAction = 2;
  backend.key(k::Enter).key(k::CtrlHome).keys("fire").key(k::Enter);
  EXPECT_FALSE(Run([] { ADDSERVICE(); }));
  EXPECT_TRUE(OnScreen("Creates Duplicate Entry"));
  EXPECT_EQ(Services(), (std::vector<std::string>{"Fire/FIRE", "Police/POL"}));
}

}  // namespace
}  // namespace skelmar::testing
