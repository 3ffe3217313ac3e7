#include "exchange/entry.h"

#include <cstring>

#include "exchange/formats.h"
#include "exchange/text.h"

namespace skelmar::exchange {

Entry BlankEntry() {
  Entry e;
  std::memset(&e.rec, ' ', sizeof e.rec);
  e.rec.FREQ.clear();
  e.rec.BANK = 0;
  e.rec.CHANNEL = 0;
  e.remarks.clear();
  return e;
}

namespace {

// Whether remarks may hold the setting: "Freq=" at the start of a group or
// after "; " (not the end of cToneFreq=). Most hold none, and only those
// that may are parsed.
bool NamesExactFrequency(std::string_view remarks) {
  if (remarks.size() < 7) return false;  // "{Freq=}" at the least
  const char* const begin = remarks.data();
  const char* const end = begin + remarks.size();
  for (const char* p = begin + 1; p + 5 <= end; ++p) {
    p = static_cast<const char*>(std::memchr(p, 'F', static_cast<std::size_t>(end - p)));
    if (!p || p + 5 > end) return false;
    const bool opens = p[-1] == '{' || (p[-1] == ' ' && p - 1 > begin && p[-2] == ';');
    if (opens && std::memcmp(p, "Freq=", 5) == 0) return true;
  }
  return false;
}

}  // namespace

std::optional<std::int64_t> ExactHz(std::string_view remarks, std::int64_t units) {
  if (!NamesExactFrequency(remarks)) return std::nullopt;
  const std::optional<std::vector<Setting>> settings = Settings(remarks);
  if (!settings) return std::nullopt;
  for (const Setting& s : *settings) {
    if (s.key != kExactFrequencyKey) continue;
    std::int64_t hz = 0;
    if (ParseFrequencyHz(s.value, &hz) != FreqParse::Ok || RoundedUnits(hz) != units)
      return std::nullopt;
    return hz;
  }
  return std::nullopt;
}

std::optional<std::string> WithoutStaleFrequency(std::string_view remarks, std::int64_t units) {
  if (!NamesExactFrequency(remarks)) return std::nullopt;
  std::optional<std::vector<Setting>> settings = Settings(remarks);
  if (!settings || ExactHz(remarks, units)) return std::nullopt;
  std::vector<Setting> others;
  for (Setting& s : *settings)
    if (s.key != kExactFrequencyKey) others.push_back(std::move(s));
  if (others.size() == settings->size()) return std::nullopt;
  return WithSettings(Comment(remarks), others);
}

std::int64_t FrequencyHz(const Entry& e) {
  if (e.fileHz) return *e.fileHz;
  const std::int64_t units = e.rec.FREQ.units();
  return ExactHz(e.remarks.view(), units).value_or(units * 100);
}

std::string FrequencyMhz(const Entry& e, int decimals) {
  return FormatMegahertz(FrequencyHz(e), decimals);
}

bool SetFrequencyHz(Entry& e, std::int64_t hz) {
  if (!e.rec.FREQ.setUnits(RoundedUnits(hz))) return false;
  if (hz % 100 != 0)
    e.fileHz = hz;
  else
    e.fileHz.reset();
  return true;
}

std::string Describe(const Problem& p) {
  std::string s = std::to_string(p.line);
  if (p.column > 0) s += ":" + std::to_string(p.column);
  return s + ": " + p.why;
}

}  // namespace skelmar::exchange
