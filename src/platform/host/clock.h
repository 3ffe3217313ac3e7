// The clock: time of day and today's date, real or scripted.
#pragma once

#include <cstdint>

namespace skelmar::host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Hundredths of a second since midnight.
  virtual std::uint32_t TimeOfDay() = 0;
  // Today as a day number (see DayNumber).
  virtual std::int32_t Today() = 0;
};

// Real time from the operating system.
class SystemClock : public Clock {
 public:
  std::uint32_t TimeOfDay() override;
  std::int32_t Today() override;
};

// A clock that only moves when told to: tests advance it instead of sleeping.
class TestClock : public Clock {
 public:
  std::uint32_t TimeOfDay() override { return now_ % 8640000; }
  std::int32_t Today() override { return today_; }
  void Advance(std::uint32_t cs) { now_ += cs; }
  void SetToday(std::int32_t day) { today_ = day; }

 private:
  std::uint32_t now_ = 12 * 360000;  // noon
  std::int32_t today_ = 0;
};

Clock& CurrentClock();
void InstallClock(Clock* clock);  // nullptr: back to the system clock

// Day numbers count days from 28 December 1800 (day 4 is 1 January 1801),
// the convention of the date pictures.
std::int32_t DayNumber(int year, int month, int day);
void FromDayNumber(std::int32_t n, int& year, int& month, int& day);

}  // namespace skelmar::host
