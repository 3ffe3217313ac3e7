#include "output/destination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file.h"
#include "platform/host/clock.h"
#include "platform/host/printer_port.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"

namespace skelmar::output {

namespace {

constexpr int kOptions = 3;  // shadow column and row
constexpr int kNotice = 0x4F;
constexpr int kTempTries = 100;

// What the ready check found, for the printer-not-ready window.
std::string gPrinterFound, gPrinterFoundMore;
// Why a name was refused when it was not the characters (the invalid-name
// window's last line).
std::string gRefusedWhy;

std::function<int()> gTempNumber;

void ResetGivenUp();  // below, with the wait for the printer

int RandomTempNumber() {
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(1000, 9999)(gen);
}

screen::ScreenDef MakeSendTo() {
  using namespace screen;
  // Its Help button shows how the three destinations work.
  ScreenDef def = Screen(9, 55).At(10, 14).Hue(kNotice).Help("SENDTO");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 8, 54),
      Text(3, 4, "Send Report to:"),
      Text(6, 17, "Help          Ok         Cancel"),
      Entry(6, 49),                                                   // 1
      Menu(3, 24, ReportTarget, {                                     // 2
          Option("Screen", 3, 24).Selected(0x70).Hot('S'),
          Option("Printer", 3, 35).Selected(0x70).Hot('P'),
          Option("File", 3, 47).Selected(0x70).Hot('F'),
      }).Pic("@s2"),
      Entry(3, 1),                                                    // 3
      SeeThrough(1, 55, 9, 1),
      SeeThrough(9, 1, 1, 55),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeFileName() {
  using namespace screen;
  ScreenDef def = Screen(9, 55).At(10, 14).Hue(0x3F).Help("FS");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 8, 54),
      Text(3, 4, "File Name for Report:"),
      Text(6, 13, "Help          Ok         Cancel"),
      Entry(7, 46),                                                                   // 1
      Entry(3, 25, "@s25", ReportDevice).Hue(0x71).Selected(0x70).LeftJustify(),     // 2
      Entry(3, 45),                                                                   // 3
      SeeThrough(1, 55, 9, 1),
      SeeThrough(9, 1, 1, 55),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeOverwrite() {
  using namespace screen;
  ScreenDef def = Screen(13, 54).At(8, 14).Hue(kNotice);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 12, 53),
      Text(3, 4, "The File Name you have selected already exists."),
      Text(4, 4, "If you use this filename, your report will"),
      Text(5, 4, "overwrite the previous data."),
      Text(7, 4, "Are you sure you want to do this?"),
      Text(10, 17, "Yes"),
      Text(10, 35, "No"),
      SeeThrough(1, 54, 13, 1),
      SeeThrough(13, 1, 1, 54),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakeInvalidName() {
  using namespace screen;
  ScreenDef def = Screen(8, 36).At(10, 23).Hue(kNotice);
  def.Items({
      Text(2, 4, "That filename is invalid."),
      Text(3, 4, "You must select another name."),
      Display(5, 4, 32, gRefusedWhy),
  });
  return def;
}

screen::ScreenDef MakeNotReady() {
  using namespace screen;
  ScreenDef def = Screen(12, 50).At(7, 17).Hue(kNotice).Help("PR");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 49),
      Text(3, 5, "The Printer"),
      Text(3, 17, "LPT").Hue(0x70),
      Display(3, 20, "@n1", PrinterPort).Hue(0x70),
      Text(3, 22, "is not ready."),
      Text(5, 5, "Make sure it is connected and turned on,"),
      Text(6, 5, "and the \"Ready\" or \"On-Line\" light is on."),
      Display(7, 5, 42, gPrinterFound),                        // what the check found,
      Display(8, 5, 42, gPrinterFoundMore),                    // on two lines
      Text(9, 7, "Ignore error"),
      Text(9, 27, "Ok"),
      Text(9, 37, "Cancel"),
      Entry(3, 21),                                            // 1
      Pause(10, 2),                                            // 2
      Entry(3, 21),                                            // 3
      SeeThrough(1, 50, 12, 1),
      SeeThrough(12, 1, 1, 50),
  });
  // clang-format on
  return def;
}

// The same window for a FIFO or a device named as the report's file.
screen::ScreenDef MakeOutputNotReady() {
  using namespace screen;
  ScreenDef def = Screen(12, 50).At(7, 17).Hue(kNotice);
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 49),
      Text(3, 5, "The output file is not ready."),
      Text(5, 5, "Nothing sent to it was taken for a while."),
      Text(6, 5, "Make sure the program reading it still runs."),
      Display(7, 5, 42, gPrinterFound),                        // what was found,
      Display(8, 5, 42, gPrinterFoundMore),                    // on two lines
      Text(9, 7, "Ignore error"),
      Text(9, 27, "Ok"),
      Text(9, 37, "Cancel"),
      Entry(3, 21),                                            // 1
      Pause(10, 2),                                            // 2
      Entry(3, 21),                                            // 3
      SeeThrough(1, 50, 12, 1),
      SeeThrough(12, 1, 1, 50),
  });
  // clang-format on
  return def;
}

// Shows a notice until a key is pressed; returns the key.
int Notice(const screen::ScreenDef& def, HitMap hitMap) {
  screen::Window w = OPENSCREEN(def, kOptions, hitMap);
  return MOUSEASK();
}

// What a name that exists but is no file to write stands for.
std::string KindOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "It is a directory.";
  if (S_ISBLK(st.st_mode)) return "It is a block device.";
  if (S_ISSOCK(st.st_mode)) return "It is a socket.";
  return "It is not a file.";
}

// Step 3 of the file-name dialog for the name typed. True when the name is
// taken (ReportDevice then holds its full path).
//
// Only a regular file is overwritten, after the question, and deleted here.
// A FIFO or a character device (a terminal, a printer's device, /dev/null)
// is taken as it is, without the question, since nothing in it is
// overwritten: the report is written into it in place and it stays what it
// was (a FIFO nobody reads is said when the report opens it).
bool TakeFileName() {
  const std::string name(text::Trim(ReportDevice));
  const bool valid = ValidFileName(name);
  struct stat st {};
  const bool exists = !name.empty() && ::stat(name.c_str(), &st) == 0;
  const bool inPlace = exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
  gRefusedWhy.clear();
  if (exists && S_ISREG(st.st_mode) && valid) {
    const int key = Notice(OverwriteScreen(), OverwriteHitMap());
    const bool yes = key == keys::Enter || key == keys::CtrlEnter || key == 'y' || key == 'Y';
    if (!yes) return false;
  } else if (!inPlace || !valid) {
    // Created exclusively: a name that appeared meanwhile, or a link planted
    // under it, is never written through.
    int fd = -1;
    if (valid && exists) {
      gRefusedWhy = KindOf(st);
    } else if (valid) {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) gRefusedWhy = std::strerror(errno);
    }
    if (fd < 0) {
      screen::Beep();
      Notice(InvalidNameScreen(), {});
      return false;
    }
    ::close(fd);
  }
  char full[PATH_MAX];
  ReportDevice = ::realpath(name.c_str(), full) ? std::string(full) : name;
  // The old file (or the empty one just made) goes; the report writes it
  // anew. A file the program holds open (a record file) is kept: the report
  // then refuses it with error 51.
  if (!inPlace && !FileOpenInProgram(ReportDevice)) ::unlink(ReportDevice.c_str());
  return true;
}

// The file-name dialog; true when a name was confirmed.
bool FileNameDialog() {
  DialogCancelled = 1;
  ReportDevice.clear();
  HitMap hitMap = FileNameHitMap();
  screen::Window w = OPENSCREEN(FileNameScreen(), kOptions, hitMap);
  std::int16_t jump = 0;
  for (;;) {
    ClearAcceptStep();
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return false;
    if (r == 2 || LastField != 3) continue;
    if (TakeFileName()) {
      DialogCancelled = 0;
      return true;
    }
    screen::Select(2);
  }
}

// A new temporary file; false after 100 names that were all taken.
bool MakeTempFile() {
  std::string dir(text::Trim(TempDirectory));
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int i = 0; i < kTempTries; ++i) {
    const int n = gTempNumber ? gTempNumber() : RandomTempNumber();
    const std::string name = dir + "RPT" + std::to_string(n) + ".TMP";
    if (EXISTFILE(name)) {
      files::SetError(files::kAccessDenied, "the file exists");
      continue;
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      const files::MappedError m = files::MapErrno(errno);
      files::SetError(m.code, m.detail);
      continue;
    }
    ::close(fd);
    ReportDevice = name;
    return true;
  }
  return false;
}

}  // namespace

bool ValidFileName(std::string_view name) {
  static constexpr std::string_view kAllowed = "#$%&'()!-.:@_`{}/";
  if (name.empty()) return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && kAllowed.find(c) == std::string_view::npos) return false;
  }
  return true;
}

void SetTempNumberSource(std::function<int()> source) { gTempNumber = std::move(source); }

const screen::ScreenDef& SendToScreen() {
  static const screen::ScreenDef def = MakeSendTo();
  return def;
}
const screen::ScreenDef& FileNameScreen() {
  static const screen::ScreenDef def = MakeFileName();
  return def;
}
const screen::ScreenDef& OverwriteScreen() {
  static const screen::ScreenDef def = MakeOverwrite();
  return def;
}
const screen::ScreenDef& InvalidNameScreen() {
  static const screen::ScreenDef def = MakeInvalidName();
  return def;
}
const screen::ScreenDef& NotReadyScreen() {
  static const screen::ScreenDef def = MakeNotReady();
  return def;
}
const screen::ScreenDef& OutputNotReadyScreen() {
  static const screen::ScreenDef def = MakeOutputNotReady();
  return def;
}

HitMap SendToHitMap() {
  // clang-format off
  return {
      // row col field             item height width
      {3,  24, 2,                 1,   1,     6},   // Screen
      {3,  35, 2,                 2,   1,     7},   // Printer
      {3,  47, 2,                 3,   1,     4},   // File
      {6,  17, regions::kButton,  0,   1,     4},   // Help
      {6,  31, regions::kButton,  0,   1,     2},   // Ok
      {6,  42, regions::kButton,  0,   1,     6},   // Cancel
  };
  // clang-format on
}

HitMap FileNameHitMap() {
  // clang-format off
  return {
      // row col field             item height width
      {3,  25, 2,                 0,   1,    25},   // the name
      {6,  13, regions::kButton,  0,   1,     4},   // Help
      {6,  27, regions::kButton,  0,   1,     2},   // Ok
      {6,  38, regions::kButton,  0,   1,     6},   // Cancel
  };
  // clang-format on
}

HitMap OverwriteHitMap() {
  // clang-format off
  return {
      // row col field             item height width
      {10, 17, regions::kButton,  0,   1,     3},   // Yes
      {10, 35, regions::kButton,  0,   1,     2},   // No
  };
  // clang-format on
}

HitMap NotReadyHitMap() {
  // clang-format off
  return {
      // row col field             item height width
      {9,   7, regions::kButton,  0,   1,    12},   // Ignore error
      {9,  27, regions::kButton,  0,   1,     2},   // Ok
      {9,  37, regions::kButton,  0,   1,     6},   // Cancel
  };
  // clang-format on
}

int MTVASK(bool fileOnly) {
  ResetGivenUp();  // a new destination: nothing given up on it yet
  if (fileOnly) return FileNameDialog() ? 1 : 0;
  HitMap hitMap = SendToHitMap();
  screen::Window w = OPENSCREEN(SendToScreen(), kOptions, hitMap);
  screen::Display();
  BULLET(screen::Row(), screen::Col());
  std::int16_t jump = 0;
  for (;;) {
    screen::Update();
    ClearAcceptStep();
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return 0;
    if (r == 2) continue;
    ASSIGNMENU(2, ReportTarget);
    if (LastField == 2) {
      const std::string target = text::UpperAscii(ReportTarget.str());
      if (target == "SC") {
        if (MakeTempFile()) return 1;
        STOP(files::Error() + " CREATING TEMP FILE", files::ErrorDetail());
        screen::Select(2);  // the user chooses again (the next field would go on)
      } else if (target == "FI") {
        if (FileNameDialog()) return 1;
        screen::Select(2);
      } else if (target == "PR") {
        ReportDevice = "LPT" + std::to_string(PrinterPort);
        if (MTVRDY()) return 1;
        screen::Select(2);
      }
    } else if (LastField == 3) {
      DialogCancelled = 0;
      return 1;
    }
  }
}

namespace {

enum class NotReadyAnswer { Cancel, Ignore, Again };

// The printer-not-ready window (or the output-not-ready window, which has
// the same buttons) with what was found on its own lines.
NotReadyAnswer NotReadyWindow(const std::string& found,
                              const screen::ScreenDef& def = NotReadyScreen()) {
  const std::vector<std::string> lines = WrapWords(found, 42, 2);
  gPrinterFound = lines.empty() ? std::string() : lines[0];
  gPrinterFoundMore = lines.size() > 1 ? lines[1] : std::string();
  screen::Beep(150, 16);
  HitMap hitMap = NotReadyHitMap();
  screen::Window w = OPENSCREEN(def, kOptions, hitMap);
  screen::Display();
  CommandWord.clear();
  std::int16_t jump = 0;
  for (;;) {
    ClearAcceptStep();
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return NotReadyAnswer::Cancel;
    if (r == 2) continue;
    if (LastKey == events::kCommand && CommandWordUpper.str().rfind('I', 0) == 0)
      return NotReadyAnswer::Ignore;
    if (LastField == 3) {
      DialogCancelled = 0;
      return NotReadyAnswer::Again;
    }
  }
}

constexpr std::uint32_t kPrinterPatienceCs = host::kPrinterPatienceMs / 10;
constexpr int kPrinterSliceCs = 5;  // how long one wait watches the keyboard

// The stretch of waiting WaitForPrinter or WaitForOutputFile is in.
struct PrinterStall {
  std::uint32_t since = 0;  // time of day, hundredths
  bool ignored = false;     // "Ignore error": no time limit
} gStall;

// The user gave the output up in the window (gGivenUp), during the probe
// (gGivenUpInProbe): the report's own opening, which follows at once, then
// fails the same way without asking again.
bool gGivenUp = false;
bool gGivenUpInProbe = false;

void ResetGivenUp() { gGivenUp = gGivenUpInProbe = false; }

std::uint32_t CsSince(std::uint32_t then) {
  constexpr std::uint32_t kDay = 8640000;
  return (host::CurrentClock().TimeOfDay() + kDay - then % kDay) % kDay;
}

}  // namespace

int MTVRDY() {
  gGivenUpInProbe = false;
  for (;;) {
    const host::PrinterStatus status = host::PrinterReady(PrinterPort);
    if (status.ready) return 1;
    switch (NotReadyWindow(status.detail)) {
      case NotReadyAnswer::Cancel:
        return 0;
      case NotReadyAnswer::Ignore:
        return 1;
      case NotReadyAnswer::Again:
        break;  // check again
    }
  }
}

namespace {

// The wait of WaitForPrinter and WaitForOutputFile, the window being def.
bool WaitForOutput(const screen::ScreenDef& def, std::uint32_t patienceCs, const std::string& found,
                   bool fresh) {
  if (gGivenUpInProbe) return false;
  if (fresh) gStall = PrinterStall{host::CurrentClock().TimeOfDay(), false};
  if (!screen::KeyWaiting()) {
    // The terminal is watched while the output is waited for: a key (or an
    // ending signal) ends the wait at once.
    screen::PumpInput(kPrinterSliceCs);
    if (!screen::KeyWaiting() && (gStall.ignored || CsSince(gStall.since) < patienceCs))
      return true;
  }
  // A typed character (Enter, a letter) only asks for the window; it would
  // otherwise answer its pause as Ok at once. Esc and the other keys act in
  // the window as in any window.
  const int key = screen::PeekKey();
  if (key > 0 && key < 256 && key != keys::Esc) screen::ReadKey();
  const NotReadyAnswer answer = NotReadyWindow(found, def);
  gStall.since = host::CurrentClock().TimeOfDay();
  if (answer == NotReadyAnswer::Ignore) gStall.ignored = true;
  gGivenUp = answer == NotReadyAnswer::Cancel;
  return !gGivenUp;
}

}  // namespace

bool WaitForPrinter(const std::string& found, bool fresh) {
  return WaitForOutput(NotReadyScreen(), kPrinterPatienceCs, found, fresh);
}

bool WaitForOutputFile(const std::string& found, bool fresh) {
  return WaitForOutput(OutputNotReadyScreen(), kOutputPatienceMs / 10, found, fresh);
}

bool ProbeDestination(int bodyLength) {
  ResetGivenUp();
  const int port = PrinterPortOf(ReportDevice);
  if (port != 0 && host::ChoosePrinter(port).queue()) return true;
  // A FIFO gets no probe either: its reader would take the probe's close for
  // the end of the report and be gone before the report itself.
  struct stat st {};
  if (port == 0 && ::stat(std::string(text::Trim(ReportDevice)).c_str(), &st) == 0 && S_ISFIFO(st.st_mode))
    return true;
  const bool probed = ProbeDevice(bodyLength, &ReportDevice);
  gGivenUpInProbe = !probed && gGivenUp;
  return probed;
}

int OpenTempFile(const std::string& name, std::string* why) {
  const int fd = ::open(std::string(text::Trim(name)).c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ELOOP ? "the temporary file was replaced by a link" : std::strerror(errno);
    return -1;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      st.st_nlink != 1) {
    ::close(fd);
    *why = "the temporary file was replaced";
    return -1;
  }
  return fd;
}

TempReportFile::TempReportFile(std::string name, int fd) : name_(text::Trim(name)) {
  struct stat st {};
  if (::lstat(name_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  struct stat open {};
  if (fd >= 0 && (::fstat(fd, &open) != 0 || open.st_dev != st.st_dev || open.st_ino != st.st_ino))
    return;
  held_ = true;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
}

void TempReportFile::Remove() {
  if (!held_) return;
  held_ = false;
  struct stat st {};
  if (::lstat(name_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == dev_ &&
      st.st_ino == ino_)
    ::unlink(name_.c_str());
}

bool ShowReportFailure(const Report& report) {
  if (!report.failed()) return false;
  std::string name = report.target();
  // The end of a long path says most: the box shows 44 characters.
  if (name.size() > 30) name = "..." + name.substr(name.size() - 27);
  STOP("CANNOT WRITE " + name, report.errorDetail());
  return true;
}

}  // namespace skelmar::output
