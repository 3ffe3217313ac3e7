#include "exchange/list_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "exchange/text.h"
#include "platform/text/ascii.h"
#include "store/codes_due.h"

namespace skelmar::exchange {

namespace {

// The remarks are held apart from the record buffer, so the copy of SCA alone would miss them.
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
    } while (files::ErrorCode() == 0 && text::UpperAscii(SCA.SERVABVR.str()) == text::UpperAscii(code));
  }
  return false;
}

// Appends to *out without clearing it. The two passes work as in ForEachStoredEntry, with the
// description in place of the name.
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

namespace {

// The name as the Name key compares it (a-z taken as A-Z, trailing blanks
// off) and the frequency, hashed.
std::uint64_t KeyHash(const ScandataRecord& r) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  int n = 30;
  while (n > 0 && r.NAME.data[n - 1] == ' ') --n;
  for (int i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(r.NAME.data[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    h = (h ^ c) * 0x100000001b3ull;
  }
  h ^= static_cast<std::uint64_t>(r.FREQ.units()) * 0x9e3779b97f4a7c15ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

bool SameKey(const ScandataRecord& a, const ScandataRecord& b) {
  if (a.FREQ.units() != b.FREQ.units()) return false;
  for (int i = 0; i < 30; ++i) {
    unsigned char x = static_cast<unsigned char>(a.NAME.data[i]);
    unsigned char y = static_cast<unsigned char>(b.NAME.data[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool EmptyKey(const ScandataRecord& r) { return r.NAME.blank() && r.FREQ.zero(); }

// The tag of a key's hash in the table of the keys stored: 32 bits, never 0.
std::uint32_t TagOf(std::uint64_t h) {
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  return tag != 0 ? tag : 1;
}

}  // namespace

ImportRun::ImportRun(const std::vector<ServiceCode>& servicesFile, bool allowDuplicates,
                     bool listOpen)
    : allowDuplicates_(allowDuplicates), listOpen_(listOpen), servicesFile_(servicesFile) {
  for (const ServiceCode& c : servicesFile_) {
    if (storedCode(c.ABVR)) continue;
    known_.insert(text::UpperAscii(c.ABVR.str()));
    services_.push_back(c);
    services_.back().fromServicesFile = true;
  }
  anyStored_ = listOpen_ && SCANDATA.Records() > 0;
  slots_.resize(1024);
}

ImportRun::~ImportRun() { Abandon(); }

// A code the list has (or this run adds), compared as the key does.
bool ImportRun::storedCode(const FixedString<5>& code) {
  std::string k = text::UpperAscii(code.str());
  if (known_.count(k)) return true;
  if (!listOpen_) return false;
  SER.ABVR = code;
  SERLIST.Get(SerlistRecord::SABVR);
  if (files::ErrorCode() != 0) return false;
  known_.insert(k);
  return true;
}

bool ImportRun::Begin(std::string* why) {
  if (!listOpen_) return true;
  // Into an empty list the keys are built once at the end, from the records:
  // the entries stored meanwhile are found by their record numbers.
  SCANDATA.BeginBatch(!anyStored_);
  if (files::ErrorCode() != 0) {
    *why = Failure("SCANDATA") + "; nothing was stored";
    return false;
  }
  batch_ = true;
  return true;
}

// The line of the entry this run stored with e's name and frequency, or 0:
// the slots whose tag is e's hold the candidates, each read back by its
// record number to compare.
bool ImportRun::storedByThisRun(const Entry& e, std::uint32_t tag, int* onLine, std::string* why) {
  *onLine = 0;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask; slots_[i].tag != 0; i = (i + 1) & mask) {
    if (slots_[i].tag != tag) continue;
    const std::uint32_t n = slots_[i].ordinal;
    SCANDATA.Get(recnos_[n]);
    if (files::ErrorCode() != 0) {
      *why = Failure("SCANDATA") + "; nothing was stored";
      return false;
    }
    if (SameKey(SCA, e.rec)) {
      *onLine = static_cast<int>(lines_[n]);
      return true;
    }
  }
  return true;
}

void ImportRun::remember(std::uint32_t tag, std::uint32_t ordinal) {
  if (2 * (slotsUsed_ + 1) > slots_.size()) {
    std::vector<Slot> grown(slots_.size() * 2);
    const std::size_t mask = grown.size() - 1;
    for (const Slot& s : slots_) {
      if (s.tag == 0) continue;
      std::size_t i = s.tag & mask;
      while (grown[i].tag != 0) i = (i + 1) & mask;
      grown[i] = s;
    }
    slots_.swap(grown);
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = tag & mask;
  while (slots_[i].tag != 0) i = (i + 1) & mask;
  slots_[i] = {tag, ordinal};
  ++slotsUsed_;
}

ImportRun::Took ImportRun::Take(const Entry& e, Problem* duplicate, std::string* why) {
  std::uint32_t tag = 0;
  if (!allowDuplicates_) {
    int onLine = 0;
    bool inList = false;
    if (!listOpen_) {
      std::string key = text::UpperAscii(e.rec.NAME.str());
      key.push_back('\0');
      key.append(reinterpret_cast<const char*>(e.rec.FREQ.bytes), sizeof e.rec.FREQ.bytes);
      auto [at, fresh] = seen_.emplace(std::move(key), e.line);
      if (!fresh) onLine = at->second;
    } else if (EmptyKey(e.rec)) {
      onLine = blankLine_;  // no key holds it: known by its line alone
    } else {
      tag = TagOf(KeyHash(e.rec));
      if (!storedByThisRun(e, tag, &onLine, why)) return Took::Failed;
      if (onLine == 0 && anyStored_) {
        // Not earlier in the file, so an entry the key finds was there before.
        SCA.NAME = e.rec.NAME;
        SCA.FREQ = e.rec.FREQ;
        SCANDATA.Get(ScandataRecord::BY_FREQ);
        if (files::ErrorCode() == 0) {
          inList = true;
        } else if (files::ErrorCode() != 35) {
          *why = Failure("SCANDATA") + "; nothing was stored";
          return Took::Failed;
        }
      }
    }
    if (onLine != 0 || inList) {
      const std::string what = "\"" + Cp437ToUtf8Trimmed(e.rec.NAME.view()) + "\" on " +
                               FormatFrequency(e.rec.FREQ.units());
      *duplicate = {e.line, 0,
                    onLine != 0
                        ? what + " is already on line " + std::to_string(onLine) + "; skipped"
                        : what + " is already in the list; skipped"};
      return Took::Duplicate;
    }
  }
  if (admit_ && !admit_(e)) return Took::Refused;
  if (!allowDuplicates_ && listOpen_ && EmptyKey(e.rec)) blankLine_ = e.line;
  if (!e.rec.SERVABVR.blank() && !storedCode(e.rec.SERVABVR)) {
    ServiceCode c;
    c.ABVR = e.rec.SERVABVR;
    c.line = e.line;
    const std::string folded = text::UpperAscii(c.ABVR.str());
    const ServiceCode* described = nullptr;
    for (const ServiceCode& s : servicesFile_)
      if (text::UpperAscii(s.ABVR.str()) == folded) {
        described = &s;
        break;
      }
    if (described)
      c.SERV = described->SERV;
    else if (!e.category.empty())
      c.SERV = e.category;
    else
      c.SERV = e.rec.SERVABVR.str();
    known_.insert(folded);
    services_.push_back(c);
  }
  ++added_;
  if (!listOpen_) return Took::Added;
  std::memcpy(&SCA, &e.rec, sizeof SCA);
  ScandataRecord::REMARKS = e.remarks;
  SCANDATA.Add();
  if (files::ErrorCode() != 0) {
    *why = Failure("SCANDATA") + "; nothing was stored";
    return Took::Failed;
  }
  if (tag != 0) remember(tag, static_cast<std::uint32_t>(recnos_.size()));
  recnos_.push_back(SCANDATA.Pointer());
  lines_.push_back(static_cast<std::uint32_t>(e.line));
  return Took::Added;
}

void ImportRun::Abandon() {
  if (!batch_) return;
  batch_ = false;
  SCANDATA.AbandonBatch();
  SERLIST.AbandonBatch();
}

bool ImportRun::Commit(std::string* why) {
  if (!batch_) return true;
  batch_ = false;
  // The keys of the entries are not looked at again: their memory goes
  // before the list's keys are built.
  std::vector<Slot>().swap(slots_);
  std::vector<std::uint32_t>().swap(lines_);
  // The entries and a note of their service codes commit together in
  // SCANDATA; the codes then commit in SERLIST, and the note goes. A run
  // ended between the two commits leaves the note, which the next opening
  // of the files finishes (store/codes_due.h).
  std::vector<SerlistRecord> codes;
  for (const ServiceCode& c : services_) {
    SerlistRecord r;
    r.SERV = c.SERV;
    r.ABVR = c.ABVR;
    codes.push_back(r);
  }
  auto abandon = [&](std::string reason) {
    *why = std::move(reason) + "; nothing was stored";
    SCANDATA.AbandonBatch();
    SERLIST.AbandonBatch();
    return false;
  };
  SERLIST.BeginBatch();
  if (files::ErrorCode() != 0) return abandon(Failure("SERLIST"));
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
  for (std::uint32_t r : recnos_) {
    SCANDATA.Get(r);
    if (files::ErrorCode() == 0) SCANDATA.Delete();
    if (files::ErrorCode() != 0) break;
  }
  if (files::ErrorCode() == 0) ForgetCodesDue();
  if (files::ErrorCode() == 0) SCANDATA.EndBatch();
  if (files::ErrorCode() != 0) {
    SCANDATA.AbandonBatch();
    *why +=
        "; the entries are stored, and their service codes are added when the list is next "
        "opened";
  } else {
    *why += "; nothing was stored";
  }
  return false;
}

}  // namespace skelmar::exchange
