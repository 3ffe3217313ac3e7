// temporary dump (r3)
#include <cstdio>
#include "browse/printer_lists.h"
#include "browse/service_list.h"
#include "forms/addprinter.h"
#include "shell/util_menu.h"
#include "utilities_fixture.h"
namespace skelmar::testing {
namespace {
class R3Dump : public UtilitiesFixture {
 protected:
  void Dump(const char* name) {
    std::FILE* f = std::fopen((std::string("/tmp/r3/") + name).c_str(), "w");
    for (int r = 1; r <= 25; ++r) {
      std::string t = shown().rowText(r);
      std::fprintf(f, "%2d|", r);
      for (int c = 1; c <= 80; ++c) {
        unsigned char ch = shown().at(r, c).ch;
        const char* m = nullptr;
        switch (ch) { case 219: m = "#"; break; case 223: m = "^"; break; case 220: m = "_"; break;
          case 218: case 191: case 192: case 217: m = "+"; break; case 196: m = "-"; break; case 179: m = "|"; break; }
        if (m) std::fputs(m, f); else if (ch < 32 || ch > 126) std::fputc('?', f); else std::fputc(ch, f);
      }
      std::fputs("\n", f);
    }
    for (int r = 1; r <= 25; ++r) {
      std::fprintf(f, "%2d|", r);
      for (int c = 1; c <= 80; ++c) std::fprintf(f, "%02X", shown().at(r, c).attr);
      std::fputs("\n", f);
    }
    std::fclose(f);
  }
};
TEST_F(R3Dump, All) {
  Anchor();
  for (int i = 0; i < 20; ++i) AddService("Service " + std::to_string(100 + i), "S" + std::to_string(i));
  AddPrinter("Epson FX", {"a", "b", "c", "d"});
  MenuRow = 5; MenuCol = 10;
  backend.key(keys::Down);
  Run(UTILMENU); Dump("util");
  ResetMouseLayer(); MOUSERESET(); screen::SetIdleHook(MOUSEIDLE);
  backend.key(keys::Down);
  Run(SERVLOOK); Dump("serv");
}
TEST_F(R3Dump, Prt) {
  Anchor();
  AddPrinter("Epson FX", {"a", "b", "c", "d"});
  backend.key(keys::Down);
  Run(PRTCONTROL); Dump("prt");
}
TEST_F(R3Dump, Chose) {
  Anchor();
  AddPrinter("Epson FX", {"a", "b", "c", "d"});
  backend.key(keys::Down);
  Run(CHOSEPRT); Dump("chose");
}
TEST_F(R3Dump, Form) {
  Anchor();
  AddPrinter("Epson FX", {"a", "b", "c", "d"});
  backend.key(keys::Enter);
  Run(PRTCONTROL); Dump("form");
}
}
}
