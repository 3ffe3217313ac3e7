// What the exchange formats read and write: frequency entries and service
// codes as the record files keep them (code page 437, fixed widths), and the
// problems found in a file, each with its line and column.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace skelmar::exchange {

// One SCANDATA record with its REMARKS memo.
struct Entry {
  ScandataRecord rec;
  FixedString<120> remarks;
  int line = 0;          // line of the file it was read from
  std::string category;  // code page 437: description for a service code the list lacks
  // While a file is read: its frequency in Hz when that has a fifth or sixth
  // decimal of MHz, which rec.FREQ keeps rounded. The reading then keeps it
  // in the remarks as {Freq=...} (KeepExactFrequency).
  std::optional<std::int64_t> fileHz;
};

// A blank record (blanks and zeros), as CLEAR leaves the buffer.
Entry BlankEntry();

// --- Exact frequencies ---
//
// The record keeps a frequency to 100 Hz (four decimals of MHz). One with a
// fifth or sixth decimal (the 6.25 kHz channels of 700 and 800 MHz systems,
// 769.40625) is kept in the field rounded half away from zero (769.4063) and
// exactly in the remarks' settings, {Freq=769.40625}. The setting speaks for
// the entry only while it rounds to the field: a field changed since (in the
// form, or by another tool) wins, and the writers pass the setting by.

// The settings' key of the exact frequency.
inline constexpr std::string_view kExactFrequencyKey = "Freq";

// The frequency in Hz: the file's while it is read (fileHz), else the
// remarks' {Freq=} when it rounds to the field, else the field's units x 100.
std::int64_t FrequencyHz(const Entry& e);
// That frequency as MHz text, with at least `decimals` decimals and five or
// six when it needs them: "146.5200", "769.40625" (with 6: "769.406250").
std::string FrequencyMhz(const Entry& e, int decimals = 4);

// The Hz of a {Freq=} setting in remarks (code page 437, as the record keeps
// them) when the value is a frequency that rounds to units; nullopt when the
// remarks hold none or one that does not.
std::optional<std::int64_t> ExactHz(std::string_view remarks, std::int64_t units);

// The remarks without their {Freq=} setting when it does not give units
// (the frequency was changed: the exact value is no longer the entry's);
// nullopt when they hold no such setting, or one that still gives units.
std::optional<std::string> WithoutStaleFrequency(std::string_view remarks, std::int64_t units);

// Sets the entry's frequency from Hz, as the readers of formats that give
// Hz do: rounded in the field, the exact value in fileHz when it is not a
// whole 100 Hz. False when the rounded value is larger than the field holds.
bool SetFrequencyHz(Entry& e, std::int64_t hz);

// One SERLIST record.
struct ServiceCode {
  FixedString<20> SERV;
  FixedString<5> ABVR;
  int line = 0;                   // line of the file it was read from
  bool fromServicesFile = false;  // that file is the services file, not the list
};

// Something wrong in a file: where (line and column from 1; column 0 when it
// is about the whole line) and why.
struct Problem {
  int line = 0;
  int column = 0;
  std::string why;
};

// "12:3: why" or "12: why": the place and reason as a message shows them
// after the file's name.
std::string Describe(const Problem& p);

}  // namespace skelmar::exchange
