#include "shell/open_files.h"

#include <exception>
#include <string>

#include "platform/screen/screen.h"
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

std::string Trimmed(const char* name) {
  std::string s = name ? name : "";
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// BUILD with the rebuilding line on row 25 (the "OPENING:" line, when it is
// open, is covered). A file that could not be rebuilt whole, or only with
// some records lost, is told with a STOP.
void RebuildFile(files::KeyedFile& file, const char* name, bool lineOpen) {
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
  if (files::ErrorCode() != 0) STOP(files::Error() + " in " + Trimmed(name), files::ErrorDetail());
}

}  // namespace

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
    file.Create();
    if (files::ErrorCode() != 0) {
      STOP("Can't Create " + Trimmed(name) + " " + files::Error(), files::ErrorDetail());
    }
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
