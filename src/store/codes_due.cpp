#include "store/codes_due.h"

#include <string>

#include "platform/files/stored_text.h"

namespace skelmar {

namespace {

constexpr const char* kNote = "service codes due";

// The note is readable text: a line per code, its ABVR, a tab and its SERV,
// in UTF-8 as the records are stored; a control byte and the backslash are
// written \xHH.
template <int N>
void AppendField(const FixedString<N>& f, std::string& out) {
  std::string v = f.str(), escaped;
  for (unsigned char c : v) {
    if (c < 0x20 || c == 0x7f || c == '\\') {
      static const char kHex[] = "0123456789ABCDEF";
      escaped += "\\x";
      escaped += kHex[c >> 4];
      escaped += kHex[c & 15];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  files::AppendStoredText(escaped.data(), static_cast<int>(escaped.size()), out);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

template <int N>
void ReadField(const std::string& text, FixedString<N>& f) {
  std::string cp437(4 * N, ' ');  // room for the escapes
  files::ReadStoredText(reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()), cp437.data(), 4 * N);
  std::string v;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    int hi, lo;
    if (cp437[i] == '\\' && i + 3 < cp437.size() && cp437[i + 1] == 'x' &&
        (hi = HexDigit(cp437[i + 2])) >= 0 && (lo = HexDigit(cp437[i + 3])) >= 0) {
      v += static_cast<char>(hi * 16 + lo);
      i += 3;
    } else {
      v += cp437[i];
    }
  }
  f = v;
}

}  // namespace

void NoteCodesDue(const std::vector<SerlistRecord>& codes) {
  if (codes.empty()) return;
  std::string text;
  for (const SerlistRecord& c : codes) {
    AppendField(c.ABVR, text);
    text += '\t';
    AppendField(c.SERV, text);
    text += '\n';
  }
  SCANDATA.SetNote(kNote, text);
}

std::vector<SerlistRecord> CodesDue() {
  std::vector<SerlistRecord> codes;
  const std::string text = SCANDATA.Note(kNote);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    SerlistRecord c;
    ReadField(line.substr(0, tab), c.ABVR);
    ReadField(line.substr(tab + 1), c.SERV);
    if (!c.ABVR.blank()) codes.push_back(c);
  }
  return codes;
}

void ForgetCodesDue() { SCANDATA.SetNote(kNote, ""); }

bool AddCodesDue(KeyedFile** failed) {
  auto fails = [&](KeyedFile& file) {
    *failed = &file;
    return false;
  };
  const std::vector<SerlistRecord> codes = CodesDue();
  if (files::ErrorCode() != 0) return fails(SCANDATA);
  if (codes.empty()) return true;
  SERLIST.BeginBatch();
  if (files::ErrorCode() != 0) return fails(SERLIST);
  for (const SerlistRecord& c : codes) {
    SER.ABVR = c.ABVR;
    SERLIST.Get(SerlistRecord::SABVR);
    if (files::ErrorCode() == 0) continue;  // there already
    SER.SERV = c.SERV;
    SER.ABVR = c.ABVR;
    SERLIST.Add();
    if (files::ErrorCode() != 0) {
      const int code = files::ErrorCode();
      const std::string detail = files::ErrorDetail();
      SERLIST.AbandonBatch();
      files::SetError(code, detail);
      return fails(SERLIST);
    }
  }
  SERLIST.EndBatch();
  if (files::ErrorCode() != 0) return fails(SERLIST);
  ForgetCodesDue();
  if (files::ErrorCode() != 0) return fails(SCANDATA);
  return true;
}

}  // namespace skelmar
