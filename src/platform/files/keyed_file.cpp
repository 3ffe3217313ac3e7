// The keyed-file service on SQLite (the parts: keyed_file_impl.h): its error
// code and handlers, the file's buffers, and the check every operation makes
// first.
#include "platform/files/keyed_file.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/files/error_map.h"
#include "platform/files/fixed.h"
#include "platform/files/keyed_file_impl.h"

namespace skelmar::files {

namespace {

int g_errorCode = 0;
bool g_lazyOpen = false;
FatalErrorHandler g_fatalError = nullptr;
DamageHandler g_damage = nullptr;

}  // namespace

// Never destroyed: the global files close (and may set an error) while the
// program's statics go away.
std::string& ErrorDetailText() {
  static std::string* text = new std::string;
  return *text;
}

// --- Error code of the service -----------------------------------------------

int ErrorCode() { return g_errorCode; }

std::string Error() { return g_errorCode == 0 ? std::string() : ErrorText(g_errorCode); }

const char* ErrorText(int code) {
  // clang-format off
  switch (code) {
    case 0:  return "";
    case 2:  return "FILE NOT FOUND";
    case 3:  return "PATH NOT FOUND";
    case 4:  return "TOO MANY OPEN FILES";
    case 5:  return "ACCESS DENIED";
    case 8:  return "INSUFFICIENT MEMORY";
    case 27: return "DATA FILE DOES NOT MATCH PROGRAM";
    case 30: return "ENTRY NOT FOUND";
    case 31: return "ENTRY NOT AVAILABLE";
    case 33: return "RECORD NOT AVAILABLE";
    case 34: return "END OF FILE";
    case 35: return "RECORD NOT FOUND";
    case 36: return "INVALID DATA FILE";
    case 37: return "FILE NOT OPEN";
    case 38: return "INVALID KEY FILE";
    case 39: return "DISK FULL";
    case 40: return "CREATES DUPLICATE KEY";
    case 42: return "INVALID KEY DECLARATION";
    case 45: return "INVALID FILENAME";
    case 46: return "KEY FILE MUST BE REBUILT";
    case 56: return "KEY AND FILE MISMATCH";
    case 60: return "INVALID MEMO FILE";
    case 67: return "FILE OPENED READ-ONLY";
    case 73: return "MEMO FILE NOT FOUND";
    default: return "UNKNOWN ERROR";
  }
  // clang-format on
}

std::string ErrorDetail() { return g_errorCode == 0 ? std::string() : ErrorDetailText(); }

void SetError(int code, std::string detail) {
  g_errorCode = code;
  ErrorDetailText() = std::move(detail);
}

void SetLazyOpen(bool on) { g_lazyOpen = on; }

void SetFatalErrorHandler(FatalErrorHandler handler) { g_fatalError = handler; }

void SetDamageHandler(DamageHandler handler) { g_damage = handler; }

bool LazyOpen() { return g_lazyOpen; }

FatalErrorHandler InstalledFatalErrorHandler() { return g_fatalError; }

DamageHandler InstalledDamageHandler() { return g_damage; }

// --- The file ----------------------------------------------------------------

void KeyedFile::Impl::clearBuffer(char* buf, char* memoBuf, Fill fill) {
  for (const FieldDef& f : def.fields) {
    char* p = buf + f.offset;
    switch (f.type) {
      case FieldType::String:
        std::memset(p, fill == Fill::Blank ? ' ' : fill == Fill::Lowest ? 0x00 : 0xff, f.width);
        break;
      case FieldType::Byte:
        *p = static_cast<char>(fill == Fill::Highest ? 0xff : 0);
        break;
      case FieldType::Decimal: {
        Decimal d;
        d.setUnits(fill == Fill::Blank    ? 0
                   : fill == Fill::Lowest ? -Decimal::kMaxUnits
                                          : Decimal::kMaxUnits);
        std::memcpy(p, d.bytes, sizeof d.bytes);
        break;
      }
    }
  }
  if (memoBuf && def.memoSize)
    std::memset(memoBuf,
                fill == Fill::Blank    ? ' '
                : fill == Fill::Lowest ? 0x00
                                       : 0xff,
                def.memoSize);
}

// A key of this file; otherwise 56.
bool KeyedFile::Impl::ours(const Key& key, const KeyedFile* self) {
  if (&key.file() == self && key.index() >= 0 && key.index() < static_cast<int>(def.keys.size()))
    return true;
  SetError(56, std::string("not a key of ") + def.label);
  return false;
}

// A file that is not open is opened at its first use with lazy opening;
// otherwise the operation fails with 37, which is the service's fatal
// error when the program has a handler for it.
bool KeyedFile::Impl::usable() {
  if (isOpen() && !needsBuild) return true;
  if (isOpen()) {
    SetError(kKeysMustBeRebuilt, "keys must be rebuilt first");
    return false;
  }
  if (g_lazyOpen) {
    resetPosition();
    if (openExisting(true) && !needsBuild) {
      SetError(0);
      return true;
    }
    if (needsBuild)
      SetError(kKeysMustBeRebuilt, "keys missing, changed or not matching the records");
    return false;
  }
  SetError(kFileNotOpen, std::string(def.label) + " is not open");
  if (g_fatalError) g_fatalError(def);
  return false;
}

KeyedFile::KeyedFile(const FileDef& def, void* record, void* memo)
    : def_(def),
      record_(record),
      memo_(memo),
      impl_(std::make_unique<Impl>(this, def, record, memo)) {
  Clear(Fill::Blank);  // the buffers start blank
}

KeyedFile::~KeyedFile() { Close(); }

void KeyedFile::Clear(Fill fill) {
  impl_->clearBuffer(static_cast<char*>(record_), static_cast<char*>(memo_), fill);
}

}  // namespace skelmar::files
