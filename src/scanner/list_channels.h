// The stored list as the channels it programs into a scanner.
#pragma once

#include <string>
#include <vector>

#include "scanner/scanner.h"

namespace skelmar::scanner {

// "channel 53 (bank 2, channel 3)".
std::string Where(int index);

// The list's entries of banks fromBank..toBank as the channels they become.
// leftOut: each entry the scanner cannot hold (whatever its bank) and each
// whose channel an earlier entry holds, as "NAME: why".
struct ListChannels {
  std::vector<Channel> channels;
  std::vector<std::string> leftOut;
};
// False when the list could not be read (files::Error() says why).
bool ChannelsOfList(int fromBank, int toBank, ListChannels* out);

}  // namespace skelmar::scanner
