#include "exchange/list_files.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "exchange/text.h"
#include "store/codes_due.h"

namespace skelmar::exchange {

namespace {

Entry FromBuffer() {
  Entry e;
  std::memcpy(&e.rec, &SCA, sizeof e.rec);
  e.remarks = ScandataRecord::REMARKS;
  return e;
}

std::string Failure(const char* what) {
  std::string detail = files::ErrorDetail();
  return std::string(what) + ": " + files::Error() + (detail.empty() ? "" : " (" + detail + ")");
}

// Reads file in the order of its last SET to the end; false on a failed read.
template <typename Visit>
bool ReadToEnd(KeyedFile& file, Visit&& visit) {
  while (!file.Eof()) {
    file.Next();
    if (files::ErrorCode() != 0) return false;
    visit();
  }
  return files::ErrorCode() == 0;
}

std::string DuplicateKey(const ScandataRecord& r) {
  std::string k = Folded(r.NAME.str());
  k.push_back('\0');
  k.append(reinterpret_cast<const char*>(r.FREQ.bytes), sizeof r.FREQ.bytes);
  return k;
}

}  // namespace

bool ForEachStoredEntry(const EntryVisitor& visit) {
  // Entries without a name are found by reading the file in record order,
  // unless the Name key (read from its index alone) holds every record. A
  // Name key that then lists another number of entries than have a name is
  // damaged (a page SQLite reads without error, but with entries missing),
  // never a shorter list.
  std::uint64_t named = 0, listed = 0;
  SCANDATA.RecordNumbers(ScandataRecord::BY_NAME, false, [&](std::uint32_t, bool) {
    ++named;
    return true;
  });
  if (files::ErrorCode() != 0) return false;
  if (named != SCANDATA.Records()) {
    named = 0;
    SCANDATA.Set();
    if (!ReadToEnd(SCANDATA, [&] {
          if (SCA.NAME.blank())
            visit(FromBuffer());
          else
            ++named;
        }))
      return false;
  }
  SCANDATA.Set(ScandataRecord::BY_NAME);
  if (!ReadToEnd(SCANDATA, [&] {
        ++listed;
        visit(FromBuffer());
      }))
    return false;
  if (listed == named) return true;
  constexpr int kKeyAndFileMismatch = 56;
  files::SetError(kKeyAndFileMismatch, "the Name key lists " + std::to_string(listed) + " of the " +
                                           std::to_string(named) + " entries with a name");
  return false;
}

bool HighestStoredBank(int below, std::uint8_t* bank, std::uint8_t* channel) {
  *bank = 0;
  *channel = 0;
  // The last entry at or before (b, below - 1) in the bank key: a channel at or
  // above `below` there can only be of a lower bank, which is tried next.
  for (int b = 255; b > 0;) {
    SCANDATA.Clear();
    SCA.BANK = static_cast<std::uint8_t>(b);
    SCA.CHANNEL = static_cast<std::uint8_t>(below - 1);
    SCANDATA.Set(ScandataRecord::BY_BANK, ScandataRecord::BY_BANK);
    if (SCANDATA.Bof()) return files::ErrorCode() == 0;
    SCANDATA.Previous();
    if (files::ErrorCode() != 0) return false;
    if (SCA.BANK == 0) return true;
    if (SCA.CHANNEL < below) {
      *bank = SCA.BANK;
      *channel = SCA.CHANNEL;
      return true;
    }
    b = SCA.BANK - 1;
  }
  return true;
}

bool StoredEntryCodes(std::vector<std::string>* codes) {
  SCANDATA.Set(ScandataRecord::BY_SERVICE);
  if (SCANDATA.Eof()) return files::ErrorCode() == 0;
  SCANDATA.Next();
  while (files::ErrorCode() == 0) {
    const std::string code = SCA.SERVABVR.str();
    codes->push_back(code);
    // On past every entry of the code: after the highest name it can have (a
    // name of those very bytes is still of this code, and read past).
    SCANDATA.Clear(files::Fill::Highest);
    SCA.SERVABVR = code;
    SCANDATA.Set(ScandataRecord::BY_SERVICE, ScandataRecord::BY_SERVICE);
    do {
      if (SCANDATA.Eof()) return files::ErrorCode() == 0;
      SCANDATA.Next();
    } while (files::ErrorCode() == 0 && Folded(SCA.SERVABVR.str()) == Folded(code));
  }
  return false;
}

bool StoredServices(std::vector<ServiceCode>* out) {
  auto take = [&] {
    ServiceCode c;
    c.SERV = SER.SERV;
    c.ABVR = SER.ABVR;
    out->push_back(c);
  };
  SERLIST.Set();
  if (!ReadToEnd(SERLIST, [&] {
        if (SER.SERV.blank()) take();
      }))
    return false;
  SERLIST.Set(SerlistRecord::SLIST);
  return ReadToEnd(SERLIST, take);
}

ImportPlan PlanImport(std::vector<Entry> entries, const std::vector<ServiceCode>& servicesFile,
                      bool allowDuplicates) {
  ImportPlan plan;
  // Service codes: the list's, then those planned, all compared as the key does.
  std::unordered_set<std::string> known;
  std::unordered_map<std::string, const ServiceCode*> described;
  auto stored = [&](const FixedString<5>& code) {
    std::string k = Folded(code.str());
    if (known.count(k)) return true;
    SER.ABVR = code;
    SERLIST.Get(SerlistRecord::SABVR);
    if (files::ErrorCode() != 0) return false;
    known.insert(k);
    return true;
  };
  for (const ServiceCode& c : servicesFile) {
    described.emplace(Folded(c.ABVR.str()), &c);
    if (stored(c.ABVR)) continue;
    known.insert(Folded(c.ABVR.str()));
    plan.services.push_back(c);
    plan.services.back().fromServicesFile = true;
  }

  bool anyStored = SCANDATA.Records() > 0;
  std::unordered_map<std::string, int> seen;  // name and frequency -> line
  if (!allowDuplicates) seen.reserve(entries.size());
  for (Entry& e : entries) {
    if (!allowDuplicates) {
      std::string key = DuplicateKey(e.rec);
      auto [at, fresh] = seen.emplace(key, e.line);
      auto what = [&e] {
        return "\"" + Cp437ToUtf8Trimmed(e.rec.NAME.view()) + "\" on " +
               FormatFrequency(e.rec.FREQ.units());
      };
      if (!fresh) {
        plan.duplicates.push_back(
            {e.line, 0,
             what() + " is already on line " + std::to_string(at->second) + "; skipped"});
        continue;
      }
      if (anyStored) {
        SCA.NAME = e.rec.NAME;
        SCA.FREQ = e.rec.FREQ;
        SCANDATA.Get(ScandataRecord::BY_FREQ);
        if (files::ErrorCode() == 0) {
          plan.duplicates.push_back({e.line, 0, what() + " is already in the list; skipped"});
          continue;
        }
      }
    }
    if (!e.rec.SERVABVR.blank() && !stored(e.rec.SERVABVR)) {
      ServiceCode c;
      c.ABVR = e.rec.SERVABVR;
      c.line = e.line;
      auto d = described.find(Folded(c.ABVR.str()));
      if (d != described.end())
        c.SERV = d->second->SERV;
      else if (!e.category.empty())
        c.SERV = e.category;
      else
        c.SERV = e.rec.SERVABVR.str();
      known.insert(Folded(c.ABVR.str()));
      plan.services.push_back(c);
    }
    plan.entries.push_back(std::move(e));
  }
  return plan;
}

bool StoreImport(const ImportPlan& plan, std::string* why) {
  // The entries and a note of their service codes commit together in
  // SCANDATA; the codes then commit in SERLIST, and the note goes. A run
  // ended between the two commits leaves the note, which the next opening
  // of the files finishes (store/codes_due.h).
  std::vector<SerlistRecord> codes;
  for (const ServiceCode& c : plan.services) {
    SerlistRecord r;
    r.SERV = c.SERV;
    r.ABVR = c.ABVR;
    codes.push_back(r);
  }
  SCANDATA.BeginBatch();
  if (files::ErrorCode() != 0) {
    *why = Failure("SCANDATA") + "; nothing was stored";
    return false;
  }
  SERLIST.BeginBatch();
  auto abandon = [&](std::string reason) {
    *why = std::move(reason) + "; nothing was stored";
    SCANDATA.AbandonBatch();
    SERLIST.AbandonBatch();
    return false;
  };
  if (files::ErrorCode() != 0) return abandon(Failure("SERLIST"));
  std::vector<std::uint32_t> added;  // to take out again should SERLIST fail to commit
  added.reserve(plan.entries.size());
  for (const Entry& e : plan.entries) {
    std::memcpy(&SCA, &e.rec, sizeof SCA);
    ScandataRecord::REMARKS = e.remarks;
    SCANDATA.Add();
    if (files::ErrorCode() != 0) return abandon(Failure("SCANDATA"));
    added.push_back(SCANDATA.Pointer());
  }
  for (const SerlistRecord& c : codes) {
    SER = c;
    SERLIST.Add();
    if (files::ErrorCode() != 0) return abandon(Failure("SERLIST"));
  }
  NoteCodesDue(codes);
  if (files::ErrorCode() != 0) return abandon(Failure("SCANDATA"));
  SCANDATA.EndBatch();
  if (files::ErrorCode() != 0) return abandon(Failure("SCANDATA"));
  if (codes.empty()) {
    SERLIST.AbandonBatch();
    return true;
  }
  SERLIST.EndBatch();
  if (files::ErrorCode() == 0) {
    ForgetCodesDue();  // should this fail, the next opening finds the codes there
    files::SetError(0);
    return true;
  }
  // The entries are taken out again, with the note, in one transaction; if
  // even that fails, the note stays and the next opening adds the codes.
  *why = Failure("SERLIST");
  SCANDATA.BeginBatch();
  for (std::uint32_t r : added) {
    SCANDATA.Get(r);
    if (files::ErrorCode() == 0) SCANDATA.Delete();
    if (files::ErrorCode() != 0) break;
  }
  if (files::ErrorCode() == 0) ForgetCodesDue();
  if (files::ErrorCode() == 0) SCANDATA.EndBatch();
  if (files::ErrorCode() != 0) {
    SCANDATA.AbandonBatch();
    *why += "; the entries are stored, and their service codes are added when the list is next "
            "opened";
  } else {
    *why += "; nothing was stored";
  }
  return false;
}

}  // namespace skelmar::exchange
