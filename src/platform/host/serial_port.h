// A serial line to a device that answers one line per command (a scanner's
// USB serial port): opened for this run alone, raw, at a given baud rate.
#pragma once

#include <string>

namespace skelmar::host {

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens path exclusively (no other open of the terminal while it is held,
  // and a lock so that a second run of the program is refused), raw, 8 bits,
  // no parity, at baud (9600, 19200, 38400, 57600 or 115200). False with *why.
  bool Open(const std::string& path, int baud, std::string* why);
  bool open() const { return fd_ >= 0; }
  void Close();

  // Sends line and a CR. False with *why when it cannot be written.
  bool Send(const std::string& line, std::string* why);
  // Waits up to timeoutMs for the next line ending in CR (or LF), which
  // *answer gets without it (blank lines are passed over). False with *why
  // when none came in time ("no answer") or the device went away.
  bool ReadLine(int timeoutMs, std::string* answer, std::string* why);

 private:
  int fd_ = -1;
  std::string pending_;  // bytes read after the last answer's CR
};

}  // namespace skelmar::host
