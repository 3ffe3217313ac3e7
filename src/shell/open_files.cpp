#include "shell/open_files.h"

#include <sys/stat.h>

#include <cstdint>
#include <exception>
#include <iterator>
#include <string>

#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "store/codes_due.h"
#include "store/records.h"
#include "ui/bailout.h"
#include "ui/globals.h"
#include "ui/stop.h"

namespace skelmar {

namespace {

std::string gOpeningName;  // the name on the "OPENING:" line

// clang-format off
const screen::ScreenDef kOpeningLine = screen::Screen(1, 80).At(25, 1).Hue(0x9F).Items({
    screen::Text(1, 31, "OPENING:"),
    screen::Display(1, 40, 12, gOpeningName),
});
// clang-format on

std::string Trimmed(const char* name) { return std::string(text::TrimRight(name ? name : "")); }

// BUILD with the rebuilding line on row 25 (the "OPENING:" line, when it is
// open, is covered). With tellLoss, a file that could not be rebuilt whole,
// or only with some records lost, is told with a STOP.
void RebuildFile(files::KeyedFile& file, const char* name, bool lineOpen, bool tellLoss = true) {
  screen::Window line;
  if (name) {
    if (!lineOpen) {
      gOpeningName = name;
      line.Open(kOpeningLine);
    }
    screen::Show(1, 13, "REBUILDING KEY  FILES FOR:");
  }
  screen::Present();
  file.Build();
  if (tellLoss && files::ErrorCode() != 0)
    STOP(files::Error() + " in " + Trimmed(name), files::ErrorDetail());
}

std::string Records(std::uint32_t n) {
  return std::to_string(n) + (n == 1 ? " record" : " records");
}

// A file of the program's own that OPEN cannot read (cut short, a page
// overwritten): the STOP names it with what SQLite said and how much of it
// can still be read. Esc ends the program and leaves the file as it is;
// Enter rebuilds it from what can be read, or makes it anew when nothing
// can, and the program goes on. When even that fails, the program ends.
void RescueFile(files::KeyedFile& file, const char* name) {
  const std::string message = files::Error() + " in " + Trimmed(name);
  std::string detail = files::ErrorDetail();
  const files::KeyedFile::Readable readable = file.CountReadable();
  if (readable.records == 0)
    detail += ". No record in it can be read: Enter makes it anew, empty";
  else
    detail += ". " + Records(readable.records) + " can still be read" +
              (readable.lost > 0 ? ", " + std::to_string(readable.lost) + " cannot" : "") +
              ": Enter rebuilds it from them";
  STOP(message, detail);
  RebuildFile(file, name, true, false);
  if (!file.IsOpen()) {
    STOP(files::Error() + " in " + Trimmed(name), files::ErrorDetail());
    RestartAtBailout();
  }
}

// Which record files were in place when the opening began (bit i for
// kRecordFiles[i]); -1 outside G_OPENFILES.
int gPresentAtStart = -1;

}  // namespace

unsigned RecordFilesPresent() {
  unsigned present = 0;
  for (std::size_t i = 0; i < std::size(kRecordFiles); ++i) {
    struct stat st;
    if (::lstat(kRecordFiles[i]->def().diskName, &st) == 0) present |= 1u << i;
  }
  return present;
}

bool EmptyFileIsNews(const files::KeyedFile& file, unsigned present) {
  for (std::size_t i = 0; i < std::size(kRecordFiles); ++i)
    if (kRecordFiles[i] != &file && (present & (1u << i)) != 0) return true;
  return false;
}

void OPEN1FILE(files::KeyedFile& file, const char* name, int closeOnly) {
  file.Close();
  if (closeOnly != 0) return;

  screen::Window line;
  if (name) {
    gOpeningName = name;
    line.Open(kOpeningLine);
    screen::Present();  // the line shows while a large file opens
  }
  file.Open();
  if (files::ErrorCode() == 46) {
    RebuildFile(file, name, true);
  } else if (files::ErrorCode() == 2 && CreateIfMissing == 1) {
    // The program never leaves an empty file in place (it builds a file under
    // another name and renames it whole): one found there lost what it held.
    if (name && file.FoundEmpty() &&
        EmptyFileIsNews(file, gPresentAtStart >= 0 ? static_cast<unsigned>(gPresentAtStart)
                                                   : RecordFilesPresent()))
      STOP(std::string(file.def().diskName) + " is empty: Enter makes it anew",
           files::ErrorDetail());
    file.Create();
    if (files::ErrorCode() != 0) {
      STOP("Can't Create " + Trimmed(name) + " " + files::Error(), files::ErrorDetail());
    }
  } else if (files::ErrorCode() == 36 && file.Damaged()) {
    RescueFile(file, name);
  } else if (files::ErrorCode() != 0) {
    STOP(files::Error() + " in " + Trimmed(name), files::ErrorDetail());
    RestartAtBailout();
  }
  CreateIfMissing = 0;
}

bool FILEDAMAGED(files::KeyedFile& file) {
  if (std::uncaught_exceptions() > 0) return false;  // the program is on its way out
  const char* label = file.def().label;
  STOP(std::string(label) + " is damaged: Enter rebuilds it", files::ErrorDetail());
  RebuildFile(file, label, false);
  if (file.IsOpen() && (files::ErrorCode() == 0 || files::ErrorCode() == 36)) return true;
  RestartAtBailout();
}

void G_OPENFILES() {
  files::SetDamageHandler(FILEDAMAGED);
  if (SkipFileOpening != 0) return;
  struct {
    files::KeyedFile* file;
    const char* name;
  } const order[] = {{&SCANDATA, "SCANDATA"},
                     {&SERLIST, "SERLIST"},
                     {&INFILE, "INFILE"},
                     {&DEFAULTS, "DEFAULTS"},
                     {&PRTCTL, "PRTCTL"}};
  gPresentAtStart = static_cast<int>(RecordFilesPresent());
  struct Forget {
    ~Forget() { gPresentAtStart = -1; }
  } forget;
  for (const auto& f : order) {
    CreateIfMissing = 1;
    OPEN1FILE(*f.file, f.name, 0);
  }
  // An import that ended between its two files is finished before the list
  // is shown.
  files::KeyedFile* failed = nullptr;
  if (SCANDATA.IsOpen() && SERLIST.IsOpen() && !AddCodesDue(&failed))
    STOP(files::Error() + " in " + failed->def().label, files::ErrorDetail());
}

void G_CLOSEFILES() {
  files::SetDamageHandler(nullptr);
  for (files::KeyedFile* f : kRecordFiles) f->Close();
}

}  // namespace skelmar
