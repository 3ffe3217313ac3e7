// The serial ports of the scanners attached by USB, found in the kernel's
// device tree: each /sys/class/tty/NAME whose device is (or sits under) a USB
// device of Uniden (vendor 1965h: the BC125AT, UBC125XLT, UBC126AT) or the
// SR30C's USB serial bridge (10C4h:EA60h).
#pragma once

#include <string>
#include <vector>

namespace skelmar::scanner {

struct FoundPort {
  std::string device;   // "/dev/ttyACM0"
  std::string product;  // the USB device's product name ("BC125AT"), may be empty
  int baud = 9600;      // 57600 for the SR30C
};

// The ports found under sysRoot (the /sys tree; another root for tests), in
// the order of their names; none when the tree cannot be read.
std::vector<FoundPort> FindScannerPorts(const std::string& sysRoot = "/sys");

}  // namespace skelmar::scanner
