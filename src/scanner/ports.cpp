#include "scanner/ports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace skelmar::scanner {

namespace {

namespace fs = std::filesystem;

// The first line of a small attribute file, blanks trimmed; "" when absent.
std::string Attribute(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!in || !std::getline(in, line)) return "";
  const std::size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  line.erase(line.find_last_not_of(" \t\r") + 1);
  line.erase(0, first);
  return line;
}

std::string Lower(std::string s) {
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return s;
}

// The USB device a tty's device link leads to: the link's target (the
// interface for ttyACM, the serial port below the interface for ttyUSB) or
// the nearest directory above it holding idVendor and idProduct, not above
// the root. Empty when there is none (a tty that is not on USB).
fs::path UsbDevice(const fs::path& link, const fs::path& root) {
  std::error_code ec;
  fs::path dir = fs::canonical(link, ec);
  if (ec) return {};
  for (int up = 0; up < 4; ++up) {
    const auto [end, unused] = std::mismatch(root.begin(), root.end(), dir.begin(), dir.end());
    if (end != root.end() || dir == root) return {};  // left the tree
    if (fs::is_regular_file(dir / "idVendor", ec) && fs::is_regular_file(dir / "idProduct", ec))
      return dir;
    dir = dir.parent_path();
  }
  return {};
}

}  // namespace

std::vector<FoundPort> FindScannerPorts(const std::string& sysRoot) {
  std::vector<FoundPort> found;
  std::error_code ec;
  const fs::path root = fs::canonical(sysRoot, ec);
  if (ec) return found;
  fs::directory_iterator it(root / "class" / "tty", ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const fs::path usb = UsbDevice(it->path() / "device", root);
    if (usb.empty()) continue;
    const std::string vendor = Lower(Attribute(usb / "idVendor"));
    const std::string product = Lower(Attribute(usb / "idProduct"));
    FoundPort port{"/dev/" + name, Attribute(usb / "product"), 9600};
    if (vendor == "10c4" && product == "ea60")
      port.baud = 57600;
    else if (vendor != "1965")
      continue;
    found.push_back(port);
  }
  std::sort(found.begin(), found.end(),
            [](const FoundPort& a, const FoundPort& b) { return a.device < b.device; });
  return found;
}

}  // namespace skelmar::scanner
