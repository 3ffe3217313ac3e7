#include "reports/list_check.h"

#include <array>
#include <map>
#include <unordered_set>

#include "store/records.h"

namespace skelmar::reports {

namespace {

// A text as the keys compare it: a-z as A-Z, trailing blanks dropped.
std::string Folded(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  std::string t(s);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return t;
}

const ScandataRecord& Scandata(const void* record) {
  return *static_cast<const ScandataRecord*>(record);
}

class Check {
 public:
  Check(const ScannerLimits& limits, CheckResult* result) : limits_(limits), result_(result) {}

  bool Go() {
    if (!Banks() || !Frequencies() || !Services()) return false;
    for (std::vector<Finding>& kind : byKind_)
      for (Finding& f : kind) result_->findings.push_back(std::move(f));
    return true;
  }

 private:
  std::vector<Finding>& Of(FindingKind kind) { return byKind_[static_cast<std::size_t>(kind)]; }

  bool Failed(const files::KeyedFile& file) {
    result_->failedFile = &file;
    result_->failedCode = files::ErrorCode();
    result_->failedDetail = files::ErrorDetail();
    return false;
  }

  // The bank key in order: equal banks and channels follow each other.
  bool Banks() {
    Finding run{FindingKind::Clash, {}}, overBank{FindingKind::BankLimit, {}},
        overChannel{FindingKind::ChannelLimit, {}};
    int bank = -1, channel = -1;
    auto endRun = [&] {
      if (run.records.size() > 1) Of(FindingKind::Clash).push_back(std::move(run));
      run.records.clear();
    };
    SCANDATA.KeyValues(ScandataRecord::BY_BANK, [&](std::uint32_t recno, const void* record) {
      const ScandataRecord& r = Scandata(record);
      if (r.BANK == 0) return true;  // in no bank
      if (r.BANK != bank || r.CHANNEL != channel) {
        endRun();
        bank = r.BANK;
        channel = r.CHANNEL;
      }
      run.records.push_back(recno);
      if (limits_.banks > 0 && r.BANK > limits_.banks) overBank.records.push_back(recno);
      if (limits_.channels > 0 && r.CHANNEL > limits_.channels)
        overChannel.records.push_back(recno);
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SCANDATA);
    endRun();
    if (!overBank.records.empty()) Of(FindingKind::BankLimit).push_back(std::move(overBank));
    if (!overChannel.records.empty())
      Of(FindingKind::ChannelLimit).push_back(std::move(overChannel));
    return true;
  }

  // The frequency key in order: one frequency's entries follow each other,
  // by name.
  bool Frequencies() {
    std::int64_t freq = 0;
    std::vector<std::pair<std::string, std::uint32_t>> run;  // folded name, record
    auto endRun = [&] {
      if (run.size() > 1) {
        std::map<std::string, std::vector<std::uint32_t>> names;
        for (const auto& [name, recno] : run) names[name].push_back(recno);
        for (auto& [name, records] : names)
          if (records.size() > 1) Of(FindingKind::Duplicate).push_back({FindingKind::Duplicate, records});
        if (names.size() > 1) {
          Finding same{FindingKind::SameFrequency, {}};
          for (const auto& entry : run) same.records.push_back(entry.second);
          Of(FindingKind::SameFrequency).push_back(std::move(same));
        }
      }
      run.clear();
    };
    SCANDATA.KeyValues(ScandataRecord::BY_FREQ, [&](std::uint32_t recno, const void* record) {
      const ScandataRecord& r = Scandata(record);
      const std::int64_t units = r.FREQ.units();
      if (units == 0) return true;  // no frequency
      if (units != freq) {
        endRun();
        freq = units;
      }
      run.emplace_back(Folded(r.NAME.view()), recno);
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SCANDATA);
    endRun();
    return true;
  }

  // The codes of the service list, then the service key in order: one code's
  // entries follow each other, whatever the case they spell it in.
  bool Services() {
    std::unordered_set<std::string> known;
    SERLIST.KeyValues(SerlistRecord::SABVR, [&](std::uint32_t, const void* record) {
      known.insert(Folded(static_cast<const SerlistRecord*>(record)->ABVR.view()));
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SERLIST);
    std::string code;
    bool unknown = false;
    SCANDATA.KeyValues(ScandataRecord::BY_SERVICE, [&](std::uint32_t recno, const void* record) {
      const ScandataRecord& r = Scandata(record);
      if (r.SERVABVR.blank()) return true;  // no code
      std::string c = Folded(r.SERVABVR.view());
      if (c != code) {
        code = std::move(c);
        unknown = known.count(code) == 0;
        if (unknown) Of(FindingKind::UnknownService).push_back({FindingKind::UnknownService, {}});
      }
      if (unknown) Of(FindingKind::UnknownService).back().records.push_back(recno);
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SCANDATA);
    return true;
  }

  const ScannerLimits& limits_;
  CheckResult* result_;
  std::array<std::vector<Finding>, kFindingKinds> byKind_;
};

}  // namespace

const char* FindingTitle(FindingKind kind) {
  switch (kind) {
    case FindingKind::Clash:
      return "Same bank and channel";
    case FindingKind::Duplicate:
      return "Duplicates: same frequency, same name";
    case FindingKind::SameFrequency:
      return "Same frequency";
    case FindingKind::UnknownService:
      return "Service code not in the service list";
    case FindingKind::BankLimit:
      return "Bank above the scanner's last bank";
    case FindingKind::ChannelLimit:
      return "Channel above the scanner's last channel";
  }
  return "";
}

const char* FindingWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::Clash:
      return "clash";
    case FindingKind::Duplicate:
      return "duplicate";
    case FindingKind::SameFrequency:
      return "same frequency";
    case FindingKind::UnknownService:
      return "unknown service";
    case FindingKind::BankLimit:
      return "bank limit";
    case FindingKind::ChannelLimit:
      return "channel limit";
  }
  return "";
}

bool LimitsOfScanner(std::string_view name, ScannerLimits* limits) {
  if (Folded(name) != "BC125") return false;
  *limits = {10, 50};
  return true;
}

bool CheckResult::Troubled() const {
  for (const Finding& f : findings)
    if (f.kind == FindingKind::Clash || f.kind == FindingKind::Duplicate) return true;
  return false;
}

bool CheckList(const ScannerLimits& limits, CheckResult* result) {
  *result = {};
  Check check(limits, result);
  return check.Go();
}

}  // namespace skelmar::reports
