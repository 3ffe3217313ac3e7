// What a find asks of a frequency entry: a text somewhere in its text fields
// (or in one of them), a frequency range and the monitored mark. The browses'
// filter and `skelmar find` both ask it here, so they find the same entries.
//
// Text matches ignore case (a-z as A-Z, and the accented letters of code page
// 437 that have both cases as one), anywhere in the field; the remarks are a
// field like the others. An empty text matches every entry; a bound left out
// bounds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/records.h"

namespace skelmar {

// Where the text is looked for: every text field, or one of them.
enum class MatchField : std::uint8_t {
  Every,
  Name,
  Service,
  City,
  County,
  State,
  User1,
  User2,
  Remarks,
};
inline constexpr int kMatchFields = 9;

// The field's name on the command line and in messages ("every", "name",
// "service", "city", "county", "state", "user1", "user2", "remarks").
const char* MatchFieldName(MatchField field);
std::optional<MatchField> MatchFieldNamed(std::string_view name);

struct EntryMatch {
  std::string text;  // code page 437 bytes; empty: any text
  MatchField field = MatchField::Every;
  std::optional<std::int64_t> fromUnits;  // MHz x 10 000, inclusive
  std::optional<std::int64_t> toUnits;
  bool monitored = false;  // only entries with the monitored mark

  // True when it asks for nothing (every entry matches).
  bool empty() const { return text.empty() && !fromUnits && !toUnits && !monitored; }
};

// A find made ready to run over many entries (the text folded once).
class EntryMatcher {
 public:
  explicit EntryMatcher(const EntryMatch& match);
  // The entry in `r` with its remarks.
  bool operator()(const ScandataRecord& r, const FixedString<120>& remarks) const;
  // The fields the match looks at, for a read of only those: indices into
  // kScandataDef.fields, -1 for the remarks (KeyedFile::ReadAll). Never
  // empty (the name when it looks at nothing).
  std::vector<int> Fields() const;
  // A narrowing of the read that SQLite can make ahead of the match: the
  // text fields it looks in and the text, when the text is plain ASCII
  // (whose case SQLite's LIKE ignores as the match does). False when there
  // is none to make.
  bool Narrowing(files::KeyedFile::Contains* out) const;

 private:
  bool has(std::string_view field) const;

  EntryMatch match_;
  std::string folded_;  // the text, folded
};

// Whether `field` holds `text` ignoring case (both code page 437).
bool ContainsIgnoringCase(std::string_view field, std::string_view text);

}  // namespace skelmar
