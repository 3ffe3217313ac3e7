#include "scanner/ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scanner/fake_sys.h"
#include "test_dir.h"

namespace skelmar::scanner {
namespace {

using skelmar::testing::FakeSys;
using skelmar::testing::TempDir;

std::vector<std::string> Devices(const std::vector<FoundPort>& found) {
  std::vector<std::string> out;
  for (const FoundPort& p : found)
    out.push_back(p.device + " " + p.product + " " + std::to_string(p.baud));
  return out;
}

TEST(ScannerPorts, FindsTheScannersAndPassesOverOtherSerialPorts) {
  TempDir dir;
  FakeSys sys(dir.path() + "/sys");
  sys.Plain("ttyS0");
  sys.Usb("ttyUSB1", FakeSys::UsbSerial, "1-4", "0403", "6001", "FT232R USB UART");
  sys.Usb("ttyACM1", FakeSys::Acm, "1-5", "2341", "0043", "Arduino Uno");
  EXPECT_EQ(Devices(FindScannerPorts(sys.root())), std::vector<std::string>{});

  sys.Usb("ttyACM0", FakeSys::Acm, "1-1", "1965", "0017", "BC125AT");
  EXPECT_EQ(Devices(FindScannerPorts(sys.root())),
            std::vector<std::string>{"/dev/ttyACM0 BC125AT 9600"});

  // Any product of Uniden's; the SR30C's bridge below its port directory,
  // its id in capitals as some kernels write it.
  sys.Usb("ttyACM2", FakeSys::Acm, "2-1", "1965", "0018", "UBC126AT");
  sys.Usb("ttyUSB0", FakeSys::UsbSerial, "1-2", "10C4", "EA60", "CP2102 USB to UART");
  EXPECT_EQ(Devices(FindScannerPorts(sys.root())),
            (std::vector<std::string>{"/dev/ttyACM0 BC125AT 9600", "/dev/ttyACM2 UBC126AT 9600",
                                      "/dev/ttyUSB0 CP2102 USB to UART 57600"}));
}

TEST(ScannerPorts, ATreeWithoutTtysOrNoTreeFindsNothing) {
  TempDir dir;
  EXPECT_TRUE(FindScannerPorts(dir.path() + "/none").empty());
  EXPECT_TRUE(FindScannerPorts(dir.path()).empty());
  // The bridge's vendor with another product is not the SR30C.
  FakeSys sys(dir.path() + "/sys");
  sys.Usb("ttyUSB0", FakeSys::UsbSerial, "1-2", "10c4", "ea70", "CP2105");
  EXPECT_TRUE(FindScannerPorts(sys.root()).empty());
}

}  // namespace
}  // namespace skelmar::scanner
