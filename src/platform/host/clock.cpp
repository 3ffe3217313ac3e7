#include "platform/host/clock.h"

#include <ctime>

namespace skelmar::host {

namespace {
SystemClock gSystemClock;
Clock* gClock = &gSystemClock;

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int>(doe) - 719468;
}
const std::int64_t kEpoch = DaysFromCivil(1800, 12, 28);
}  // namespace

std::uint32_t SystemClock::TimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return static_cast<std::uint32_t>((tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) * 100 +
                                    ts.tv_nsec / 10000000);
}

std::int32_t SystemClock::Today() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return DayNumber(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

Clock& CurrentClock() { return *gClock; }
void InstallClock(Clock* clock) { gClock = clock ? clock : &gSystemClock; }

std::int32_t DayNumber(int year, int month, int day) {
  return static_cast<std::int32_t>(DaysFromCivil(year, month, day) - kEpoch);
}

void FromDayNumber(std::int32_t n, int& year, int& month, int& day) {
  std::int64_t z = n + kEpoch + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace skelmar::host
