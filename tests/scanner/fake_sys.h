// A small /sys tree in a test's directory, laid out as the kernel lays out
// the serial ports (relative links and all):
//
//   FakeSys sys(dir + "/sys");
//   sys.Usb("ttyACM0", FakeSys::Acm, "1-1", "1965", "0017", "BC125AT");
//   sys.Usb("ttyUSB0", FakeSys::UsbSerial, "1-2", "10c4", "ea60", "CP2102 ...");
//   sys.Plain("ttyS0");  // a port on the board, not on USB
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace skelmar::testing {

class FakeSys {
 public:
  // How the tty hangs below the USB device: ttyACM below its interface,
  // ttyUSB below a port directory below the interface.
  enum Kind { Acm, UsbSerial };

  explicit FakeSys(std::string root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ + "/class/tty");
  }
  const std::string& root() const { return root_; }

  void Usb(const std::string& tty, Kind kind, const std::string& bus, const std::string& vendor,
           const std::string& productId, const std::string& product) {
    const std::string device = "devices/pci0000:00/0000:00:14.0/usb1/" + bus;
    Write(device + "/idVendor", vendor);
    Write(device + "/idProduct", productId);
    Write(device + "/product", product);
    const std::string iface = device + "/" + bus + ":1.0";
    if (kind == Acm) {
      Tty(tty, iface + "/tty/" + tty, "../../../" + bus + ":1.0");
    } else {
      Tty(tty, iface + "/" + tty + "/tty/" + tty, "../../../" + tty);
    }
  }
  void Plain(const std::string& tty) {
    Tty(tty, "devices/platform/serial8250/tty/" + tty, "../../../serial8250");
  }

 private:
  void Write(const std::string& rel, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + rel).parent_path());
    std::ofstream(root_ + "/" + rel) << text << "\n";
  }
  // The tty's own directory at rel, its device link, and its class entry.
  void Tty(const std::string& tty, const std::string& rel, const std::string& deviceLink) {
    std::filesystem::create_directories(root_ + "/" + rel);
    Write(rel + "/dev", "166:0");
    std::filesystem::create_directory_symlink(deviceLink, root_ + "/" + rel + "/device");
    std::filesystem::create_directory_symlink("../../" + rel, root_ + "/class/tty/" + tty);
  }
  std::string root_;
};

}  // namespace skelmar::testing
