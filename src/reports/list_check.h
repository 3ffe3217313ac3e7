// The check of the frequency list: what would trouble a scanner owner loading
// it, found from the keys of the files alone. No screen: the Check list
// report (check_report.h) and `skelmar check` print what it finds.
//
//   Clash           two or more entries in the same bank and channel (bank
//                   above 0)
//   Duplicate       the same frequency entered twice or more under names
//                   that are equal ignoring case
//   SameFrequency   one frequency under different names (several services
//                   may share one, so it is only shown)
//   UnknownService  a service code the service list does not hold (codes
//                   compared without regard to case)
//   BankLimit       with the limits of a scanner: an entry in a bank above
//   ChannelLimit    its last bank, or on a channel above its last channel
//
// Entries without a frequency (0) are no one's duplicates, and entries
// without a bank clash with no one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/keyed_file.h"

namespace skelmar::reports {

enum class FindingKind : std::uint8_t {
  Clash,
  Duplicate,
  SameFrequency,
  UnknownService,
  BankLimit,
  ChannelLimit,
};
inline constexpr int kFindingKinds = 6;

// The heading of a kind in the report and the table ("Same bank and
// channel"), and its word in the native CSV ("clash").
const char* FindingTitle(FindingKind kind);
const char* FindingWord(FindingKind kind);

// One finding: the entries it is about, as record numbers of SCANDATA in the
// order of the key it was found in.
struct Finding {
  FindingKind kind;
  std::vector<std::uint32_t> records;
};

// The limits of a scanner: the last bank and the last channel it has (0: no
// limit).
struct ScannerLimits {
  int banks = 0;
  int channels = 0;
};
// The limits a scanner's name stands for ("bc125": 10 banks of 50
// channels); false for a name not known.
bool LimitsOfScanner(std::string_view name, ScannerLimits* limits);

struct CheckResult {
  // Grouped by kind, in the order of FindingKind.
  std::vector<Finding> findings;
  // A read that failed (a damaged page): the file and the service's error.
  const files::KeyedFile* failedFile = nullptr;
  int failedCode = 0;
  std::string failedDetail;

  // A clash or a duplicate was found: the list is not clean.
  bool Troubled() const;
};

// Checks SCANDATA against itself and SERLIST. The record buffers are left as
// they were. False when a read failed (result->failedFile says which).
bool CheckList(const ScannerLimits& limits, CheckResult* result);

}  // namespace skelmar::reports
