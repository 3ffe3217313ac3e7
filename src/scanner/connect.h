// Reaching a scanner on a port: the port opened and the model asked, at the
// baud rate of the model.
#pragma once

#include <string>

#include "platform/host/serial_port.h"

namespace skelmar::scanner {

// Opens path and asks the model, at first's baud (the Uniden models' 9600 or
// the SR30C's 57600) and then at the other; the port is left open at the
// model's rate. False with *why (a sentence) when no scanner answered there.
bool Connect(host::SerialPort& port, const std::string& path, int first, std::string* model,
             std::string* why);

}  // namespace skelmar::scanner
