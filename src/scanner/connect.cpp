#include "scanner/connect.h"

#include "scanner/scanner.h"

namespace skelmar::scanner {

bool Connect(host::SerialPort& port, const std::string& path, int first, std::string* model,
             std::string* why) {
  for (int baud : {first, first == 9600 ? 57600 : 9600}) {
    if (!port.Open(path, baud, why)) return false;
    Client client(port);
    if (client.Model(model, why)) {
      if (BaudOf(*model) == baud) return true;
      return port.Open(path, BaudOf(*model), why);
    }
    if (why->rfind("no answer", 0) != 0) return false;
  }
  *why = "no answer to MDL within a second (is it a scanner, attached and switched on?)";
  return false;
}

}  // namespace skelmar::scanner
