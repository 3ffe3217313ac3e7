#include "store/entry_match.h"

#include <array>
#include <cstring>

namespace skelmar {

namespace {

// Each byte with its case folded: a-z to A-Z, and the lower-case accented
// letters of code page 437 to their capitals.
constexpr std::array<unsigned char, 256> MakeFold() {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 32);
  // clang-format off
  constexpr unsigned char pairs[][2] = {
      {0x81, 0x9A},  // u umlaut
      {0x82, 0x90},  // e acute
      {0x84, 0x8E},  // a umlaut
      {0x86, 0x8F},  // a ring
      {0x87, 0x80},  // c cedilla
      {0x91, 0x92},  // ae
      {0x94, 0x99},  // o umlaut
      {0xA4, 0xA5},  // n tilde
  };
  // clang-format on
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}
constexpr std::array<unsigned char, 256> kFold = MakeFold();

unsigned char Fold(char c) { return kFold[static_cast<unsigned char>(c)]; }

std::string FoldAll(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(Fold(c));
  return out;
}

// The folded text in a field, the field folded as it is read.
bool HasFolded(std::string_view field, std::string_view folded) {
  if (folded.empty()) return true;
  if (folded.size() > field.size()) return false;
  const unsigned char first = static_cast<unsigned char>(folded[0]);
  const std::size_t last = field.size() - folded.size();
  for (std::size_t i = 0; i <= last; ++i) {
    if (Fold(field[i]) != first) continue;
    std::size_t j = 1;
    while (j < folded.size() && Fold(field[i + j]) == static_cast<unsigned char>(folded[j])) ++j;
    if (j == folded.size()) return true;
  }
  return false;
}

// A fixed field without its trailing blanks.
template <int N>
std::string_view Trimmed(const FixedString<N>& f) {
  std::size_t n = N;
  while (n > 0 && f.data[n - 1] == ' ') --n;
  return std::string_view(f.data, n);
}

// clang-format off
constexpr const char* kNames[kMatchFields] = {
    "every", "name", "service", "city", "county", "state", "user1", "user2", "remarks",
};
// clang-format on

}  // namespace

const char* MatchFieldName(MatchField field) { return kNames[static_cast<int>(field)]; }

std::optional<MatchField> MatchFieldNamed(std::string_view name) {
  for (int i = 0; i < kMatchFields; ++i)
    if (FoldAll(name) == FoldAll(kNames[i])) return static_cast<MatchField>(i);
  return std::nullopt;
}

bool ContainsIgnoringCase(std::string_view field, std::string_view text) {
  return HasFolded(field, FoldAll(text));
}

EntryMatcher::EntryMatcher(const EntryMatch& match) : match_(match), folded_(FoldAll(match.text)) {}

namespace {
int FieldIndex(const char* name) {
  for (std::size_t i = 0; i < kScandataDef.fields.size(); ++i)
    if (std::strcmp(kScandataDef.fields[i].name, name) == 0) return static_cast<int>(i);
  return 0;
}
}  // namespace

std::vector<int> EntryMatcher::Fields() const {
  std::vector<int> f;
  if (match_.monitored) f.push_back(FieldIndex("MONITOR"));
  if (match_.fromUnits || match_.toUnits) f.push_back(FieldIndex("FREQ"));
  if (!folded_.empty()) {
    // clang-format off
    static const char* const kText[] = {"NAME", "SERVABVR", "CITY", "COUNTY", "STATE", "USER1", "USER2"};
    // clang-format on
    switch (match_.field) {
      case MatchField::Every:
        for (const char* n : kText) f.push_back(FieldIndex(n));
        f.push_back(-1);
        break;
      case MatchField::Remarks:
        f.push_back(-1);
        break;
      default:
        f.push_back(FieldIndex(kText[static_cast<int>(match_.field) - 1]));
        break;
    }
  }
  if (f.empty()) f.push_back(FieldIndex("NAME"));
  return f;
}

bool EntryMatcher::Narrowing(files::KeyedFile::Contains* out) const {
  if (match_.text.empty()) return false;
  for (char c : match_.text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  out->fields.clear();
  for (int f : Fields()) {
    if (f < 0) {
      out->fields.push_back(f);
      continue;
    }
    const files::FieldDef& d = kScandataDef.fields[static_cast<std::size_t>(f)];
    const bool textField = std::strcmp(d.name, "MONITOR") != 0 && std::strcmp(d.name, "FREQ") != 0;
    if (textField) out->fields.push_back(f);
  }
  out->text = match_.text;
  return !out->fields.empty();
}

bool EntryMatcher::has(std::string_view field) const { return HasFolded(field, folded_); }

bool EntryMatcher::operator()(const ScandataRecord& r, const FixedString<120>& remarks) const {
  if (match_.monitored && r.MONITOR.blank()) return false;
  if (match_.fromUnits || match_.toUnits) {
    const std::int64_t f = r.FREQ.units();
    if (match_.fromUnits && f < *match_.fromUnits) return false;
    if (match_.toUnits && f > *match_.toUnits) return false;
  }
  if (folded_.empty()) return true;
  switch (match_.field) {
    case MatchField::Name:
      return has(Trimmed(r.NAME));
    case MatchField::Service:
      return has(Trimmed(r.SERVABVR));
    case MatchField::City:
      return has(Trimmed(r.CITY));
    case MatchField::County:
      return has(Trimmed(r.COUNTY));
    case MatchField::State:
      return has(Trimmed(r.STATE));
    case MatchField::User1:
      return has(Trimmed(r.USER1));
    case MatchField::User2:
      return has(Trimmed(r.USER2));
    case MatchField::Remarks:
      return has(Trimmed(remarks));
    case MatchField::Every:
      break;
  }
  return has(Trimmed(r.NAME)) || has(Trimmed(r.SERVABVR)) || has(Trimmed(r.CITY)) ||
         has(Trimmed(r.COUNTY)) || has(Trimmed(r.STATE)) || has(Trimmed(r.USER1)) ||
         has(Trimmed(r.USER2)) || has(Trimmed(remarks));
}

}  // namespace skelmar
