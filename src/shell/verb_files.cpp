#include "shell/verb_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/files/error_map.h"
#include "shell/open_files.h"
#include "store/codes_due.h"
#include "store/records.h"

namespace skelmar {

VerbFiles::~VerbFiles() { G_CLOSEFILES(); }

VerbFiles::Result VerbFiles::Open(Use use, std::string* message) {
  const bool reading = use == Use::Read;
  // A link in place of the list, even one that leads nowhere, is not a
  // missing list: the opening names it and what is wrong with it.
  struct stat st;
  if (reading && ::lstat(kScandataDef.diskName, &st) != 0) {
    *message =
        std::string("there is no frequency list here (") + kScandataDef.diskName + " is missing)";
    return Result::Missing;
  }
  const unsigned present = RecordFilesPresent();
  for (files::KeyedFile* f : kRecordFiles) {
    const char* disk = f->def().diskName;
    f->Close();
    reading ? f->OpenToRead() : f->Open();
    int code = files::ErrorCode();
    if (code == files::kAccessDenied && files::ErrorDetail() == files::kHeldByAnotherRun) {
      *message = "the files here are in use by another run of the program";
      G_CLOSEFILES();
      return Result::Held;
    }
    if (code == files::kKeysMustBeRebuilt) {
      std::fprintf(stderr, "skelmar: %s: rebuilding its keys\n", disk);
      f->Build();
      code = files::ErrorCode();
    } else if (code == files::kFileNotFound) {
      if (f->FoundEmpty() && EmptyFileIsNews(*f, present))
        std::fprintf(stderr, "skelmar: %s: is empty, %s (%s)\n", disk,
                     reading ? "read as an empty file" : "made anew", files::ErrorDetail().c_str());
      reading ? f->OpenAbsent() : f->Create();
      code = files::ErrorCode();
    }
    if (code != 0) {
      std::string detail = files::ErrorDetail();
      // A file of the program's own that cannot be read is rebuilt only with
      // the user's consent, which the interactive program asks for.
      if (code == files::kInvalidDataFile && f->Damaged())
        detail += "; start skelmar here to rebuild it from what can still be read";
      *message =
          std::string(disk) + ": " + files::Error() + (detail.empty() ? "" : " (" + detail + ")");
      G_CLOSEFILES();
      return Result::Failed;
    }
  }
  // An import that ended between its two files is finished first (its two
  // files opened to write for it).
  files::KeyedFile* failed = nullptr;
  if (reading && !CodesDue().empty()) {
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST}) {
      f->Open();
      if (files::ErrorCode() == files::kFileNotFound) f->Create();
      if (files::ErrorCode() != 0) {
        *message = std::string(f->def().diskName) + ": " + files::Error() + " (" +
                   files::ErrorDetail() + ")";
        G_CLOSEFILES();
        return Result::Failed;
      }
    }
  }
  if (!AddCodesDue(&failed)) {
    std::string detail = files::ErrorDetail();
    *message = std::string(failed->def().diskName) + ": " + files::Error() +
               (detail.empty() ? "" : " (" + detail + ")");
    G_CLOSEFILES();
    return Result::Failed;
  }
  return Result::Open;
}

bool VerbFiles::OpenEmpty(std::string* message) {
  for (files::KeyedFile* f : kRecordFiles) {
    f->OpenAbsent();
    if (files::ErrorCode() != 0) {
      *message = std::string(f->def().diskName) + ": " + files::Error() + " (" +
                 files::ErrorDetail() + ")";
      G_CLOSEFILES();
      return false;
    }
  }
  return true;
}

}  // namespace skelmar
