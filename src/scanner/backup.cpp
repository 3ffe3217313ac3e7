#include "scanner/backup.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "exchange/formats.h"
#include "exchange/sink.h"
#include "platform/host/clock.h"
#include "platform/host/new_file.h"

namespace skelmar::scanner {

std::string ChannelsCsv(const std::vector<Channel>& channels) {
  auto source = [&channels](const exchange::EntryVisitor& visit) {
    for (const Channel& c : channels)
      if (c.index > 0 && !c.empty()) visit(ToEntry(c));
    return true;
  };
  exchange::StringSink out;
  exchange::WriteEntries(exchange::Format::Native, source, out);
  return out.str();
}

namespace {

// "a file of that name is there already" for EEXIST, else the system's words.
std::string Why(int e) {
  return e == EEXIST ? "a file of that name is there already" : std::strerror(e);
}

}  // namespace

bool WriteBackup(const std::vector<Channel>& channels, const std::string& path,
                 std::string* written, std::string* why) {
  const std::string bytes = ChannelsCsv(channels);
  if (!path.empty()) {
    *written = path;
    const int e = host::WriteNewFile(path, bytes);
    if (e != 0) *why = Why(e);
    return e == 0;
  }
  host::Clock& clock = host::CurrentClock();
  int y = 0, m = 0, d = 0;
  host::FromDayNumber(clock.Today(), y, m, d);
  const std::uint32_t cs = clock.TimeOfDay();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02u%02u%02u", y, m, d, cs / 360000,
                cs / 6000 % 60, cs / 100 % 60);
  for (int k = 1; k < 100; ++k) {
    *written = std::string("scanner-backup-") + stamp + (k == 1 ? "" : "-" + std::to_string(k)) +
               ".csv";
    const int e = host::WriteNewFile(*written, bytes);
    if (e == 0) return true;
    if (e != EEXIST) {
      *why = Why(e);
      return false;
    }
  }
  *why = "no free name for the backup in this directory";
  return false;
}

}  // namespace skelmar::scanner
