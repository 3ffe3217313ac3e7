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
  // by name. A name is folded only when its frequency has another entry.
  bool Frequencies() {
    std::int64_t freq = 0;
    std::vector<std::pair<FixedString<30>, std::uint32_t>> run;  // name, record
    auto endRun = [&] {
      if (run.size() > 1) {
        std::map<std::string, std::vector<std::uint32_t>> names;
        for (const auto& [name, recno] : run) names[Folded(name.view())].push_back(recno);
        for (auto& [name, records] : names)
          if (records.size() > 1)
            Of(FindingKind::Duplicate).push_back({FindingKind::Duplicate, records});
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
      run.emplace_back(r.NAME, recno);
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SCANDATA);
    endRun();
    return true;
  }

  // The codes of the service list, then the codes the entries hold, found
  // code by code on the service key (one seek past each code's entries), and
  // the entries of each code the list lacks.
  bool Services() {
    std::unordered_set<std::string> known;
    SERLIST.KeyValues(SerlistRecord::SABVR, [&](std::uint32_t, const void* record) {
      known.insert(Folded(static_cast<const SerlistRecord*>(record)->ABVR.view()));
      return true;
    });
    if (files::ErrorCode() != 0) return Failed(SERLIST);
    const ScandataRecord saved = SCA;
    const FixedString<120> savedRemarks = ScandataRecord::REMARKS;
    const bool read = EntryCodes(known);
    SCA = saved;
    ScandataRecord::REMARKS = savedRemarks;
    return read;
  }

  // Reads the record buffer: the caller keeps what it held.
  bool EntryCodes(const std::unordered_set<std::string>& known) {
    const files::Key& key = ScandataRecord::BY_SERVICE;
    SCANDATA.Set(key);
    if (SCANDATA.Eof()) return files::ErrorCode() == 0 || Failed(SCANDATA);
    SCANDATA.Next();
    while (files::ErrorCode() == 0) {
      const std::string code = Folded(SCA.SERVABVR.view());
      const bool blank = code.empty();  // no code: nothing to look up
      if (!blank && known.count(code) == 0) {
        // Every entry of the code, from its first.
        Finding f{FindingKind::UnknownService, {}};
        do {
          f.records.push_back(SCANDATA.Pointer());
          if (SCANDATA.Eof()) break;
          SCANDATA.Next();
        } while (files::ErrorCode() == 0 && Folded(SCA.SERVABVR.view()) == code);
        const bool atEnd = files::ErrorCode() == 0 && Folded(SCA.SERVABVR.view()) == code;
        Of(FindingKind::UnknownService).push_back(std::move(f));
        if (files::ErrorCode() != 0) return Failed(SCANDATA);
        if (atEnd) return true;
        continue;  // the buffer holds the first entry of the next code
      }
      // On past every entry of the code: after the highest name it can have
      // (a name sorting after those bytes is still of this code, and read past).
      const std::string spelled(SCA.SERVABVR.view());
      SCANDATA.Clear(files::Fill::Highest);
      SCA.SERVABVR = spelled;
      SCANDATA.Set(key, key);
      do {
        if (SCANDATA.Eof()) return files::ErrorCode() == 0 || Failed(SCANDATA);
        SCANDATA.Next();
      } while (files::ErrorCode() == 0 && Folded(SCA.SERVABVR.view()) == code);
    }
    return Failed(SCANDATA);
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
