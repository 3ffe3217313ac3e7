#include "scanner/list_channels.h"

#include "exchange/list_files.h"
#include "exchange/text.h"

namespace skelmar::scanner {

std::string Where(int index) {
  return "channel " + std::to_string(index) + " (bank " +
         std::to_string((index - 1) / kChannelsPerBank + 1) + ", channel " +
         std::to_string((index - 1) % kChannelsPerBank + 1) + ")";
}

bool ChannelsOfList(int fromBank, int toBank, ListChannels* out) {
  *out = ListChannels{};
  std::vector<std::string> holder(kChannels + 1);  // the name on each channel
  return exchange::ForEachStoredEntry([&](const exchange::Entry& e) {
    Channel c;
    std::string why;
    const std::string name = exchange::Cp437ToUtf8Trimmed(e.rec.NAME.view());
    switch (FromEntry(e, &c, &why)) {
      case Placed::No:
        return;
      case Placed::Refused:
        out->leftOut.push_back(name + ": " + why);
        return;
      case Placed::Yes:
        break;
    }
    const int bank = (c.index - 1) / kChannelsPerBank + 1;
    if (bank < fromBank || bank > toBank) return;
    if (!holder[c.index].empty()) {
      out->leftOut.push_back(name + ": " + Where(c.index) + " is held by " + holder[c.index] +
                             " too");
      return;
    }
    holder[c.index] = name;
    out->channels.push_back(c);
  });
}

}  // namespace skelmar::scanner
