#include "scanner_menu/scanner_menu.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "exchange/formats.h"
#include "exchange/list_files.h"
#include "exchange/sink.h"
#include "exchange/text.h"
#include "output/report_pause.h"
#include "platform/host/clock.h"
#include "platform/host/serial_port.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "reports/screen_side.h"
#include "scanner/backup.h"
#include "scanner/list_channels.h"
#include "scanner/ports.h"
#include "scanner/scanner.h"
#include "scanner_menu/compare_report.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

constexpr int kMenuHue = 0x70;    // black on light grey
constexpr int kBarHue = 0x0F;     // the bar: white on black
constexpr int kPromptHue = 0x4F;  // white on red
constexpr int kEntryField = 2;
constexpr int kConfirmField = 3;
constexpr int kNoteWidth = 50;
constexpr int kNoteLines = 5;
constexpr int kBanks = scanner::kChannels / scanner::kChannelsPerBank;

std::int16_t gRemembered = 0;
// The port used last in this run.
std::string gLastPort;
std::function<void(int, int)> gWatch;

// The port prompt's entry and what was found; the note's lines.
FixedString<40> gPort;
FixedString<40> gFound;
std::string gNote[kNoteLines];

// ------------------------------------------------------------- the screens ---

// clang-format off
const char* const kEntries[] = {
    " Read from scanner    ",
    " Write to scanner     ",
    " Compare with scanner ",
};
// clang-format on

screen::ScreenDef MakeMenu() {
  using namespace screen;
  ScreenDef def = Screen(6, 25).At(&MenuRow, &MenuCol).Hue(kMenuHue).Help("SCANMENU");
  // clang-format off
  def.Items({
      BoxFrame(1, 1, 5, 24),
      Menu(2, 2, CommandWord, {                                                  // 1
          Option(kEntries[0], 2, 2).Selected(kBarHue).Hot('R'),
          Option(kEntries[1], 3, 2).Selected(kBarHue).Hot('W'),
          Option(kEntries[2], 4, 2).Selected(kBarHue).Hot('C'),
      }),
      SeeThrough(1, 25, 6, 1),
      SeeThrough(6, 1, 1, 24),
  });
  // clang-format on
  return def;
}

screen::ScreenDef MakePort() {
  using namespace screen;
  ScreenDef def = Screen(12, 51).At(8, 15).Hue(kPromptHue).Help("SCANPORT");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 50),
      Text(3, 16, "Port of the Scanner"),
      Text(8, 9, "  Help  "), Text(8, 22, "   Ok   "), Text(8, 35, " Cancel "),
      Entry(8, 43),                                                              // 1
      Entry(5, 6, "@s40", gPort).Hue(0x71).Help("SCANPORT").LeftJustify(),      // 2
      Entry(5, 46),                                                              // 3
      Display(6, 6, 40, gFound),
      SeeThrough(1, 51, 12, 1),
      SeeThrough(12, 1, 1, 51),
  });
  // clang-format on
  return def;
}

// The note: up to five lines and "Ok".
screen::ScreenDef MakeNote() {
  using namespace screen;
  ScreenDef def = Screen(12, 58).At(8, 12).Hue(kPromptHue).Help("SCANMENU");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 57),
      Display(3, 5, kNoteWidth, gNote[0]),
      Display(4, 5, kNoteWidth, gNote[1]),
      Display(5, 5, kNoteWidth, gNote[2]),
      Display(6, 5, kNoteWidth, gNote[3]),
      Display(7, 5, kNoteWidth, gNote[4]),
      Text(9, 25, "   Ok   "),
      SeeThrough(1, 58, 12, 1),
      SeeThrough(12, 1, 1, 58),
  });
  // clang-format on
  return def;
}

// The question: the same lines, "Yes" and "No".
screen::ScreenDef MakeAsk() {
  using namespace screen;
  ScreenDef def = Screen(12, 58).At(8, 12).Hue(kPromptHue).Help("SCANASK");
  // clang-format off
  def.Items({
      BlockFrame(1, 1, 11, 57),
      Display(3, 5, kNoteWidth, gNote[0]),
      Display(4, 5, kNoteWidth, gNote[1]),
      Display(5, 5, kNoteWidth, gNote[2]),
      Display(6, 5, kNoteWidth, gNote[3]),
      Display(7, 5, kNoteWidth, gNote[4]),
      Text(9, 20, "Yes"),
      Text(9, 36, "No"),
      SeeThrough(1, 58, 12, 1),
      SeeThrough(12, 1, 1, 58),
  });
  // clang-format on
  return def;
}

// -------------------------------------------------------------- the windows --

void SetNote(const std::vector<std::string>& paragraphs) {
  for (std::string& l : gNote) l.clear();
  int at = 0;
  for (const std::string& p : paragraphs) {
    for (const std::string& l : WrapWords(p, kNoteWidth, kNoteLines - at)) {
      if (at == kNoteLines) break;
      gNote[at++] = l;
    }
  }
}

// A result or a failure, until a key.
void Note(const std::vector<std::string>& paragraphs) {
  SetNote(paragraphs);
  HitMap hitMap = ScannerNoteHitMap();
  screen::Window w = OPENSCREEN(ScannerNoteScreen(), 3, hitMap);
  screen::Display();
  MOUSEASK();
}

// The question; true for yes (Y, Enter, Ctrl-Enter, a click on "Yes").
bool Ask(const std::vector<std::string>& paragraphs) {
  SetNote(paragraphs);
  HitMap hitMap = ScannerAskHitMap();
  screen::Window w = OPENSCREEN(ScannerAskScreen(), 3, hitMap);
  screen::Display();
  const int key = MOUSEASK();
  return key == keys::Enter || key == keys::CtrlEnter || key == 'y' || key == 'Y' ||
         CommandWordUpper == "YES";
}

// A port's name as the prompt's field holds it: a name longer than the field
// (a link in /dev/serial/by-id) as the device it leads to.
std::string Fitting(const std::string& path) {
  constexpr std::size_t kWidth = decltype(gPort)::width;
  if (path.size() <= kWidth) return path;
  std::error_code ec;
  const std::string device = std::filesystem::canonical(path, ec).string();
  return ec || device.size() > kWidth ? path : device;
}

// What to fill in: the port of this run, of the environment, or the one
// scanner attached (SKELMAR_SYS_ROOT: another /sys tree, for tests).
void FillPort(int* baud) {
  gPort.clear();
  gFound.clear();
  *baud = 9600;
  if (!gLastPort.empty()) {
    gPort = gLastPort;
    gFound = "The port used last.";
    return;
  }
  if (const char* env = std::getenv("SKELMAR_SCANNER_PORT"); env && *env) {
    gPort = Fitting(env);
    gFound = "From SKELMAR_SCANNER_PORT.";
    return;
  }
  const char* root = std::getenv("SKELMAR_SYS_ROOT");
  const std::vector<scanner::FoundPort> found =
      scanner::FindScannerPorts(root && *root ? root : "/sys");
  if (found.empty()) {
    gFound = "No scanner found by USB: type its port.";
    return;
  }
  gPort = found[0].device;
  *baud = found[0].baud;
  if (found.size() > 1)
    gFound = std::to_string(found.size()) + " scanners found: this is the first.";
  else
    gFound = "Found by USB" + (found[0].product.empty() ? "" : ": " + found[0].product) + ".";
}

// The port prompt. False when cancelled.
bool AskPort(std::string* path, int* baud) {
  FillPort(baud);
  const std::string filled(text::TrimRight(gPort.view()));
  DialogCancelled = 1;
  HitMap hitMap = ScannerPortHitMap();
  screen::Window window = OPENSCREEN(ScannerPortScreen(), 3, hitMap);
  screen::Display();
  std::int16_t jump = 0;
  for (;;) {
    DialogStepStart(hitMap);
    WindowRows = static_cast<std::int16_t>(screen::Rows());
    WindowCols = static_cast<std::int16_t>(screen::Cols());
    const int r = ACCEPT_TEST(jump);
    if (r == 1) return false;
    if (r == 2) continue;
    if (LastKey == events::kCommand) {
      DialogCommandWord();
      continue;
    }
    if (LastField != kConfirmField || jump != 0) continue;
    *path = std::string(text::Trim(gPort.view()));
    if (path->empty()) {
      screen::Beep();
      screen::Select(kEntryField);
      continue;
    }
    if (*path != filled) *baud = 9600;  // the other rate is tried too
    DialogCancelled = 0;
    return true;
  }
}

// ------------------------------------------------------ talking to it -----

struct Session {
  host::SerialPort port;
  std::string path, model;
  std::string named() const { return model + " on " + path; }
};

// The port asked for and the scanner reached; false when cancelled or it did
// not answer (the user was told).
bool Reach(Session* s) {
  int baud = 9600;
  if (!AskPort(&s->path, &baud)) return false;
  std::string why;
  if (!scanner::Connect(s->port, s->path, baud, &s->model, &why)) {
    Note({"No scanner answered on " + s->path + ":", why + "."});
    return false;
  }
  gLastPort = s->path;
  return true;
}

output::ProgressTexts Texts(const char* title, const char* first) {
  output::ProgressTexts t;
  t.title = title;
  t.first = first;
  t.second = "  of:";
  t.running = "Esc To Stop, Other Keys Pause";
  t.everyCall = true;
  t.escStops = true;
  return t;
}

// The progress window's counters and the pause between channels.
scanner::ChannelRun Run() {
  scanner::ChannelRun run;
  run.progress = [](int n, int total) {
    ReportPage = static_cast<std::int16_t>(n);
    ReportLine = static_cast<std::int16_t>(total);
    if (gWatch) gWatch(n, total);
  };
  run.stop = [] { return output::REPORTPAUSE() == 1; };
  return run;
}

// "The read ... stopped at channel 12." or "The read ... failed: why."
std::string Ended(const std::string& what, bool stopped, const std::string& why) {
  return what + (stopped ? " " : " failed: ") + why + ".";
}

// The channels of banks 1 to 10, in the progress window. False when the read
// did not end (the user was told, with `after` said of the list).
bool ReadScanner(Session& s, std::vector<scanner::Channel>* out, const std::string& after) {
  scanner::Client client(s.port);
  scanner::ReadResult r;
  {
    output::ProgressWindow progress(Texts("Scanner Reading", "Chan:"));
    r = scanner::ReadChannels(client, Run());
  }
  if (!r.ok) {
    std::vector<std::string> said = {Ended("The read of the " + s.named(), r.stopped, r.why)};
    if (r.stopped && r.why.find("failed too") == std::string::npos)
      said.push_back("The scanner is out of programming mode.");
    said.push_back(after);
    Note(said);
    return false;
  }
  *out = std::move(r.channels);
  return true;
}


std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

PullDown MakePullDown() {
  PullDown m;
  m.def = &ScannerMenuScreen();
  m.hitMap = ScannerMenuHitMap();
  m.hotLetters = HotLetterList({{2, 3}, {3, 3}, {4, 3}});
  m.entries = {ReadFromScanner, WriteToScanner, CompareWithScanner};
  m.remembered = &gRemembered;
  return m;
}

}  // namespace

// -------------------------------------------------------------- the list --


// ----------------------------------------------------------- the entries --

void ReadFromScanner() {
  Session s;
  if (!Reach(&s)) return;
  std::vector<scanner::Channel> channels;
  if (!ReadScanner(s, &channels, "Nothing was stored.")) return;
  s.port.Close();
  std::size_t read = 0, duplicates = 0;
  exchange::ImportRun run({}, false, true);
  std::string why;
  bool stored = run.Begin(&why);
  for (const scanner::Channel& c : channels) {
    if (!stored || c.index == 0 || c.empty()) continue;
    ++read;
    exchange::Problem d;
    switch (run.Take(scanner::ToEntry(c), &d, &why)) {
      case exchange::ImportRun::Took::Added:
      case exchange::ImportRun::Took::Refused:
        break;
      case exchange::ImportRun::Took::Duplicate:
        ++duplicates;
        break;
      case exchange::ImportRun::Took::Failed:
        run.Abandon();
        why += "; nothing was stored";
        stored = false;
        break;
    }
  }
  if (stored) stored = run.Commit(&why);
  if (!stored) {
    Note({"The channels of the " + s.named() + " could not be stored:", why + "."});
    return;
  }
  std::string said = Plural(run.added(), "entry", "entries") + " added to the list";
  if (duplicates > 0) said += "; " + Plural(duplicates, "duplicate", "duplicates") + " skipped";
  Note({"Read " + Plural(read, "channel", "channels") + " from the " + s.named() + ".",
        said + "."});
}

void WriteToScanner() {
  scanner::ListChannels list;
  std::string why;
  if (!scanner::ChannelsOfList(1, scanner::kChannels / scanner::kChannelsPerBank, &list)) {
    Note({"The list could not be read:", files::Error() + "."});
    return;
  }
  Session s;
  if (!Reach(&s)) return;
  std::vector<scanner::Channel> current;
  if (!ReadScanner(s, &current, "Nothing was written.")) return;
  const scanner::WritePlan plan = scanner::PlanWrite(current, list.channels, 1, kBanks);
  std::string leftOut;
  if (!list.leftOut.empty())
    leftOut = Plural(list.leftOut.size(), "entry", "entries") +
              " left out (Compare with scanner lists them); the first, " + list.leftOut[0] + ".";
  if (plan.write.empty() && plan.erase.empty()) {
    Note({"The " + s.named() + " holds what the list programs into banks 1 to 10: nothing to write.",
          leftOut});
    return;
  }
  if (!Ask({"Programming the list's banks 1 to 10 into the " + s.named() + ":",
            Plural(plan.write.size(), "channel", "channels") + " to write, " +
                std::to_string(plan.erase.size()) + " to delete (the list leaves them empty), " +
                std::to_string(plan.unchanged) + " unchanged.",
            leftOut, "Write to the scanner?"}))
    return;
  std::string backup;
  if (!scanner::WriteBackup(current, "", &backup, &why)) {
    Note({"The backup of the scanner's channels could not be written:", backup + ": " + why + ".",
          "Nothing was written."});
    return;
  }
  scanner::Client client(s.port);
  scanner::WriteResult r;
  {
    output::ProgressWindow progress(Texts("Scanner Writing", "Step:"));
    r = scanner::CarryOut(client, plan, Run());
  }
  const std::string done = std::to_string(r.written) + " written, " + std::to_string(r.deleted) +
                           " deleted, " + std::to_string(r.unchanged) + " unchanged";
  std::vector<std::string> said;
  if (r.stopped || !r.why.empty()) said.push_back(Ended("The write", r.stopped, r.why));
  said.push_back(done + ".");
  if (r.ok) said.push_back("All read back as written.");
  if (!r.unverified.empty())
    said.push_back(Plural(r.unverified.size(), "channel", "channels") + " did not verify; " +
                   scanner::Where(r.unverified[0].index) + ": " + r.unverified[0].why + ".");
  said.push_back("What it held before is in " + backup + ".");
  Note(said);
}

void CompareWithScanner() {
  scanner::ListChannels list;
  std::string why;
  if (!scanner::ChannelsOfList(1, scanner::kChannels / scanner::kChannelsPerBank, &list)) {
    Note({"The list could not be read:", files::Error() + "."});
    return;
  }
  Session s;
  if (!Reach(&s)) return;
  reports::ScreenSide side;
  RunCompareReport(side, &ReportDevice, list, s.named(), [&s](std::vector<scanner::Channel>* out) {
    const bool read = ReadScanner(s, out, "There is nothing to report.");
    s.port.Close();
    return read;
  });
}

void RunScannerMenu() {
  static const PullDown menu = MakePullDown();
  RunPullDown(menu);
}

// ------------------------------------------------------------ declared ---

const screen::ScreenDef& ScannerMenuScreen() {
  static const screen::ScreenDef def = MakeMenu();
  return def;
}
HitMap ScannerMenuHitMap() { return MenuRegions(ScannerMenuScreen(), 1); }

const screen::ScreenDef& ScannerPortScreen() {
  static const screen::ScreenDef def = MakePort();
  return def;
}
HitMap ScannerPortHitMap() {
  const screen::ScreenDef& def = ScannerPortScreen();
  return {ButtonRegion(def, "  Help  "), ButtonRegion(def, "   Ok   "),
          ButtonRegion(def, " Cancel "), FieldRegion(def, kEntryField)};
}

const screen::ScreenDef& ScannerNoteScreen() {
  static const screen::ScreenDef def = MakeNote();
  return def;
}
HitMap ScannerNoteHitMap() { return {ButtonRegion(ScannerNoteScreen(), "   Ok   ")}; }

const screen::ScreenDef& ScannerAskScreen() {
  static const screen::ScreenDef def = MakeAsk();
  return def;
}
HitMap ScannerAskHitMap() {
  const screen::ScreenDef& def = ScannerAskScreen();
  return {TextRegion(def, "Yes", regions::kButton), TextRegion(def, "No", regions::kButton)};
}

void ResetScannerMenu() {
  gRemembered = 0;
  gLastPort.clear();
  gWatch = nullptr;
}

void SetScannerStepWatch(std::function<void(int step, int total)> watch) {
  gWatch = std::move(watch);
}

}  // namespace skelmar
