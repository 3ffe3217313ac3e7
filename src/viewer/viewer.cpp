#include "viewer/viewer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "output/destination.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "ui/forms/accept_step.h"
#include "ui/globals.h"
#include "ui/hit_regions.h"
#include "ui/mouse_layer.h"
#include "ui/stop.h"
#include "ui/window_helpers.h"
#include "viewer/line_index.h"
#include "viewer/viewer_output.h"
#include "viewer/winclip.h"

namespace skelmar::viewer {

namespace {

constexpr int kHue = 0x1F;       // white on blue
constexpr int kFoundHue = 0x9E;  // blinking yellow on blue
constexpr int kTextRows = 24;    // rows 2 to 25
constexpr int kTextCols = 78;    // columns 1 to 78
constexpr int kMarkCol = 78;
constexpr int kBarCol = 79;
constexpr int kColumnStep = 20;
constexpr int kLastLeft = 141;  // the last left column (1 + 7 x 20)
constexpr int kPageStep = 23;
constexpr char kCheckMark = static_cast<char>(251);
constexpr char kLeftArrow = static_cast<char>(27);
constexpr char kRightArrow = static_cast<char>(26);
// The blank after "Next" and after "preV" is a no-break space: code 160 in
// the Latin code pages, 0xFF on this screen (160 would show as an a-acute).
constexpr char kAfterWord = static_cast<char>(0xFF);

SearchSettings gSearch;

screen::ScreenDef MakeScreen() {
  using namespace screen;
  ScreenDef def = Screen(25, 80).At(1, 1).Hue(kHue).Help("MTVIEW");
  // clang-format off
  def.Items({
      // Columns 2 to 14: the status, drawn by the viewer (ShowStatus).
      Text(1, 15, "Clip"),
      Text(1, 22, std::string(1, kLeftArrow)),
      Text(1, 26, std::string(1, kRightArrow)),
      Text(1, 30, "Search"),
      Text(1, 38, "Next"),
      Text(1, 42, std::string(1, kAfterWord)),
      Text(1, 44, "preV"),
      Text(1, 48, std::string(1, kAfterWord)),
      Text(1, 50, "Jump"),
      Text(1, 56, "Print"),
      Text(1, 63, "savE"),
      Text(1, 69, "eXit"),
      Text(1, 75, "Help"),
      Entry(1, 78),            // 1 stop
      Pause(1, 79),            // 2 the viewer waits here for each key
  });
  // clang-format on
  return def;
}

HitRegion Region(int row, int col, int field, int height, int width) {
  return HitRegion{static_cast<std::uint8_t>(row),    static_cast<std::uint8_t>(col),
                   static_cast<std::uint8_t>(field),  0,
                   static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width)};
}

bool ToScreen() { return text::UpperAscii(ReportTarget.str()) == "SC"; }

// The help file is the viewer's while it runs.
class HelpFileScope {
 public:
  HelpFileScope() : saved_(HelpFileName.str()) { HelpFileName = "MTVIEW"; }
  ~HelpFileScope() { HelpFileName = saved_; }
  HelpFileScope(const HelpFileScope&) = delete;
  HelpFileScope& operator=(const HelpFileScope&) = delete;

 private:
  std::string saved_;
};

// The Ctrl keys the viewer names as its commands.
constexpr int kCommandKeys[] = {keys::Ctrl('S'), keys::Ctrl('N'), keys::Ctrl('V'), keys::Ctrl('J'),
                                keys::Ctrl('P'), keys::Ctrl('E'), keys::Ctrl('C')};

// While a dialog of the viewer runs, its Ctrl keys are plain keys again
// (Ctrl-V then types a character by its code in the search text).
class DialogKeys {
 public:
  DialogKeys() {
    for (std::size_t i = 0; i < std::size(kCommandKeys); ++i) {
      was_[i] = CommandKeyEnabled(kCommandKeys[i]);
      EnableCommandKey(kCommandKeys[i], false);
    }
  }
  ~DialogKeys() {
    for (std::size_t i = 0; i < std::size(kCommandKeys); ++i)
      EnableCommandKey(kCommandKeys[i], was_[i]);
  }
  DialogKeys(const DialogKeys&) = delete;
  DialogKeys& operator=(const DialogKeys&) = delete;

 private:
  bool was_[std::size(kCommandKeys)] = {};
};

class Viewer {
 public:
  explicit Viewer(std::string shown) : shown_(std::move(shown)) {}

  // Builds the index; false (after the STOP box) when the file cannot be shown.
  bool Open();
  void Run();

 private:
  std::int64_t Lines() const { return static_cast<std::int64_t>(index_.Lines()); }
  std::int64_t LastTop() const { return std::max<std::int64_t>(1, Lines() - kPageStep); }
  void Clamp() { top_ = std::clamp<std::int64_t>(top_, 1, LastTop()); }

  void Display();
  void DrawLine(std::int64_t n);
  void ShowStatus();
  void ShowTopRow();
  void Note(const std::string& text);

  void LineDown();
  void LineUp();
  void ToggleAt(int row);
  // A click on the lines marks or unmarks the one clicked.
  void ClickOnLines();
  void ColumnsLeft();
  void ColumnsRight();
  void Command(const std::string& word);
  void Search(int step);
  void Jump();
  void Print();
  void Save();
  void Copy();
  // Runs the lines to print, save or copy through take; false when the user
  // stopped it.
  bool OutputLoop(const std::function<void(const std::string&)>& take);
  // One output of print or save: created, filled, closed; a failure in the
  // STOP box with the name and what the system said. False when the user
  // stopped it or it failed.
  bool WriteOutput(const std::string& device, const std::string& shownName);

  std::string shown_;
  LineIndex index_;
  ReportFile file_;
  std::int64_t top_ = 1;
  int left_ = 1;
  std::int64_t foundLine_ = 0;
  int foundCol_ = 0;
  int foundWidth_ = 0;
  bool clip_ = false;
  bool noteShown_ = false;
  ScrollBarDesc bar_;
  HitMap hitMap_ = ViewerHitMap();
};

bool Viewer::Open() {
  std::string error;
  try {
    if (!file_.Open(shown_, index_, &error)) {
      STOP("CANNOT OPEN THE REPORT " + shown_, error);
      return false;
    }
  } catch (const std::bad_alloc&) {
    file_.Close();
    index_ = LineIndex();
    STOP("NOT ENOUGH MEMORY FOR THE REPORT'S LINES", shown_);
    return false;
  }
  return true;
}

void Viewer::ShowTopRow() {
  screen::ResetHue();
  screen::Show(1, 15, clip_ ? "Clip" : "    ");
  screen::Show(1, 19, "   ");
  screen::Show(1, 22, std::string(1, kLeftArrow) + "   " + std::string(1, kRightArrow) + "   ");
}

void Viewer::ShowStatus() {
  if (!noteShown_) {
    std::string status = "L: " + std::to_string(top_) + " C: " + std::to_string(left_);
    status.resize(13, ' ');
    screen::ResetHue();
    screen::Show(1, 2, status);
  }
  bar_ = ScrollBarDesc{};
  bar_.topRow = 1;
  bar_.column = kBarCol;
  bar_.bottomRow = kTextRows;
  bar_.trackLength = kPageStep;
  // The whole part of top x 23 / lines + 2.5, at most row 24.
  const std::int64_t lines = std::max<std::int64_t>(1, Lines());
  const std::int64_t thumb = (2 * top_ * kPageStep + 5 * lines) / (2 * lines);
  bar_.thumbRow = static_cast<std::uint8_t>(std::min<std::int64_t>(thumb, kTextRows));
  bar_.recordCount = static_cast<std::int32_t>(std::min<std::int64_t>(lines, INT32_MAX));
  SCROLLBAR(bar_);
}

// A note in place of the status (after a copy), until the next key.
void Viewer::Note(const std::string& text) {
  screen::ResetHue();
  std::string t = text.substr(0, 27);
  t.resize(27, ' ');
  screen::Show(1, 2, t);
  noteShown_ = true;
}

void Viewer::DrawLine(std::int64_t n) {
  if (n < 1 || n > Lines()) return;
  const int row = static_cast<int>(n - top_) + 2;
  if (row < 2 || row > kTextRows + 1) return;
  const std::uint64_t line = static_cast<std::uint64_t>(n);
  std::string text = file_.Line(index_, line).substr(static_cast<std::size_t>(left_ - 1));
  text.resize(kTextCols, ' ');
  text[kMarkCol - 1] = index_.Marked(line) ? kCheckMark : ' ';
  screen::ResetHue();
  screen::Show(row, 1, text);
  if (n == foundLine_ && foundCol_ > 0 && foundWidth_ > 0) {
    const int start = foundCol_ - left_ + 1;
    const int from = std::max(1, start);
    const int to = std::min(kTextCols, start + foundWidth_ - 1);
    if (from <= to) screen::Colour(row, from, 1, to - from + 1, kFoundHue);
  }
}

void Viewer::Display() {
  Clamp();
  screen::ResetHue();
  screen::Blank(2, 1, kTextRows, kTextCols);
  for (std::int64_t n = top_; n < top_ + kTextRows; ++n) DrawLine(n);
  ShowStatus();
}

void Viewer::LineDown() {
  if (top_ < Lines() - kPageStep) {
    ++top_;
    screen::ResetHue();
    screen::Scroll(2, 1, kTextRows, kBarCol, 1);
    DrawLine(top_ + kPageStep);
    ShowStatus();
  } else {
    screen::Beep();
  }
}

void Viewer::LineUp() {
  if (top_ > 1) {
    --top_;
    screen::ResetHue();
    screen::Scroll(2, 1, kTextRows, kBarCol, -1);
    DrawLine(top_);
    ShowStatus();
  } else {
    screen::Beep();
  }
}

void Viewer::ToggleAt(int row) {
  const std::int64_t n = top_ + row - 2;
  if (n < 1 || n > Lines()) return;
  const auto line = static_cast<std::uint64_t>(n);
  index_.SetMark(line, !index_.Marked(line));
  DrawLine(n);
}

void Viewer::ClickOnLines() {
  if (MouseRow >= 2 && MouseRow <= kTextRows + 1 && MouseCol >= 1 && MouseCol <= kBarCol)
    ToggleAt(MouseRow);
}

void Viewer::ColumnsLeft() {
  left_ = std::max(1, left_ - kColumnStep);
  Display();
}

void Viewer::ColumnsRight() {
  if (left_ + kColumnStep <= kLastLeft) left_ += kColumnStep;
  Display();
}

void Viewer::Search(int step) {
  HitMap none;
  screen::Window progress = OPENSCREEN(SearchProgressScreen(), 0, none);
  if (gSearch.caseFlag != 'X') gSearch.text = text::UpperAscii(gSearch.text.str());
  const Needle needle = Needle::Of(gSearch.text.view(), gSearch.caseFlag == 'X');
  // Next and previous go on from the match last shown when it is on the
  // screen (near the end the match need not be the top line).
  std::int64_t from = top_;
  if (step != 0 && foundCol_ > 0 && foundLine_ >= top_ && foundLine_ < top_ + kTextRows)
    from = foundLine_;
  const std::int64_t start = from + step;
  const bool forward = gSearch.direction != 'B';
  if (start < 1 || start > Lines() || needle.text.empty()) {
    progress.Close();
    screen::Beep();
    return;
  }
  const auto poll = [forward](std::uint64_t line) {
    if (forward) {
      SearchProgressLine() = static_cast<std::int32_t>(std::min<std::uint64_t>(line, INT32_MAX));
      screen::DisplayItems();
    }
    if (!screen::KeyWaiting()) return false;
    screen::ReadKey();
    return true;
  };
  const auto at = static_cast<std::uint64_t>(start);
  const SearchResult r = forward ? SearchForward(file_, index_, at, needle, poll)
                                 : SearchBackward(file_, index_, at, needle, poll);
  progress.Close();
  if (r.stopped) {
    foundLine_ = static_cast<std::int64_t>(r.line);
    foundCol_ = 0;
    Display();
    return;
  }
  if (r.column == 0) {
    screen::Beep();
    return;
  }
  foundLine_ = static_cast<std::int64_t>(r.line);
  foundCol_ = r.column;
  foundWidth_ = static_cast<int>(needle.text.size());
  top_ = foundLine_;
  Display();
}

void Viewer::Jump() {
  std::int32_t line = static_cast<std::int32_t>(std::min<std::int64_t>(top_, INT32_MAX));
  {
    DialogKeys plain;
    MTVJMP(line);
  }
  if (DialogCancelled != 0) return;
  top_ = line;
  Display();
}

bool Viewer::OutputLoop(const std::function<void(const std::string&)>& take) {
  ReportPage = 0;
  bool stopped = false;
  const bool onlyMarked = index_.MarkCount() != 0;
  for (std::int64_t n = 1; n <= Lines(); ++n) {
    ReportLine = static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
    if (Services().pause()) {
      stopped = true;
      break;
    }
    const auto line = static_cast<std::uint64_t>(n);
    if (onlyMarked && !index_.Marked(line)) continue;
    take(std::string(text::TrimRight(file_.Line(index_, line))));
  }
  MOUSEHIDE();
  return !stopped;
}

bool Viewer::WriteOutput(const std::string& device, const std::string& shownName) {
  std::string error;
  std::shared_ptr<void> progress = Services().openProgress();
  std::unique_ptr<LineOutput> out = Services().create(device, &error);
  if (!out) {
    progress.reset();
    STOP("CANNOT CREATE " + shownName, error);
    return false;
  }
  const bool finished = OutputLoop([&](const std::string& line) { out->Write(line); });
  progress.reset();
  if (!out->Close()) {
    STOP("CANNOT WRITE " + shownName, out->Error());
    return false;
  }
  return finished;
}

void Viewer::Print() {
  DialogKeys plain;
  if (!Services().printerReady()) return;
  MTVCOPY();
  if (DialogCancelled != 0 || ReportPage <= 0) return;
  const std::int32_t copies = ReportPage;
  const std::string device = "LPT" + std::to_string(PrinterPort);
  // A copy the user stopped, or one that failed, ends the print.
  for (std::int32_t k = 0; k < copies; ++k)
    if (!WriteOutput(device, "THE PRINTER " + device)) break;
}

// Whether two names reach the same file (a link or another spelling of the
// path included).
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

void Viewer::Save() {
  std::string path;
  bool chosen = false;
  {
    DialogKeys plain;
    chosen = Services().chooseFile(path);
  }
  ReportDevice = shown_;
  if (!chosen) return;
  // Saving onto the report shown would empty it while it is read, and the
  // file goes when the viewer closes: the saved copy would be lost.
  if (SameFile(path, shown_)) {
    STOP("CANNOT SAVE OVER THE REPORT SHOWN", path);
    return;
  }
  WriteOutput(path, path);
}

void Viewer::Copy() {
  if (WINCLIP('O') != 'X') {
    screen::Beep();
    return;
  }
  std::uint64_t copied = 0;
  {
    std::shared_ptr<void> progress = Services().openProgress();
    OutputLoop([&](const std::string& line) {
      if (WINCLIP('W', ClipboardText(line)) == 'X') ++copied;
    });
  }
  if (WINCLIP('S') != 'X') return;
  Note(std::to_string(copied) + (copied == 1 ? " line to " : " lines to ") + LastClipRoute());
}

void Viewer::Command(const std::string& word) {
  if (word == "SEARCH" || word == "CTRL_S") {
    {
      DialogKeys plain;
      MTVFIND(gSearch.text, gSearch.caseFlag, gSearch.direction);
    }
    if (DialogCancelled == 0) Search(0);
  } else if (word == "NEXT" || word == "CTRL_N") {
    gSearch.direction = 'F';
    Search(1);
  } else if (word == "PREV" || word == "CTRL_V") {
    gSearch.direction = 'B';
    Search(-1);
  } else if (word == "JUMP" || word == "CTRL_J") {
    Jump();
  } else if (word == "PRINT" || word == "CTRL_P") {
    Print();
  } else if (word == "SAVE" || word == "CTRL_E") {
    Save();
  } else if (word == "CTRL_A") {
    index_.MarkAll();
    Display();
  } else if (word == "CTRL_U") {
    index_.UnmarkAll();
    Display();
  } else if (word == "CLIP" || word == "CTRL_C") {
    if (clip_)
      Copy();
    else
      screen::Beep();
  } else {
    ClickOnLines();
  }
}

void Viewer::Run() {
  HitMap regions = hitMap_;
  screen::Window window = OPENSCREEN(ViewerScreen(), 0, regions);
  clip_ = WINCLIP('T') == 'X';
  ShowTopRow();
  MOUSESHOW();
  CommandKeyScope commandKeys({kCommandKeys[0], kCommandKeys[1], kCommandKeys[2], kCommandKeys[3],
                               kCommandKeys[4], kCommandKeys[5], kCommandKeys[6]});
  Display();
  // The stop is completed once first, so that Up at the pause never finds
  // no field before it.
  screen::Select(1);
  std::int16_t jump = 0;
  for (;;) {
    screen::Alert();
    screen::Alert(keys::Up);
    screen::Alert(keys::Esc);
    SETCLMGROUP(hitMap_, screen::Row(), screen::Col());
    ShowStatus();
    ClearAcceptStep();
    DirectJump = 0;
    EscStaysOpen = 0;
    const int r = ACCEPT_TEST(jump);
    if (noteShown_ && LastKey != 0) {
      noteShown_ = false;
      ShowTopRow();
      ShowStatus();
    }
    if (r == 1) break;
    screen::Select(2);
    if (r == 2 || LastField == 0) continue;
    switch (LastKey) {
      case keys::Down:
      case keys::CtrlLeft:
        LineDown();
        break;
      case keys::Up:
      case keys::CtrlRight:
        LineUp();
        break;
      case keys::PgDn:
        top_ += kPageStep;
        Display();
        break;
      case keys::PgUp:
        top_ -= kPageStep;
        Display();
        break;
      case keys::Home:
      case keys::CtrlPgUp:
        top_ = 1;
        Display();
        break;
      case keys::End:
      case keys::CtrlPgDn:
        top_ = Lines() - kPageStep;
        Display();
        break;
      case keys::Left:
        ColumnsLeft();
        break;
      case keys::Right:
        ColumnsRight();
        break;
      case events::kCommand:
        Command(CommandWordUpper.str());
        break;
      case events::kClick:
        if (ClickedField == regions::kScrollBar) {
          top_ = (static_cast<std::int64_t>(bar_.thumbRow) - 2) * Lines() / kPageStep;
          Display();
        } else if (MouseRow == 1 && MouseCol == 22) {
          ColumnsLeft();
        } else if (MouseRow == 1 && MouseCol == 26) {
          ColumnsRight();
        } else {
          ClickOnLines();
        }
        break;
      default:
        break;
    }
  }
  MOUSEHIDE();
}

}  // namespace

const screen::ScreenDef& ViewerScreen() {
  static const screen::ScreenDef def = MakeScreen();
  return def;
}

HitMap ViewerHitMap() {
  const screen::ScreenDef& def = ViewerScreen();
  return {
      MenuBarRegion(def, "Clip"),
      TextRegion(def, std::string(1, kLeftArrow), 0),   // the arrows: field 0, the viewer's
      TextRegion(def, std::string(1, kRightArrow), 0),  // own
      MenuBarRegion(def, "Search"),
      MenuBarRegion(def, "Next"),
      MenuBarRegion(def, "preV"),
      MenuBarRegion(def, "Jump"),
      MenuBarRegion(def, "Print"),
      MenuBarRegion(def, "savE"),
      MenuBarRegion(def, "eXit"),
      MenuBarRegion(def, "Help"),
      Region(2, 1, 0, 24, 78),   // the lines: a click marks one
      Region(25, 79, 0, 1, 1),   // (below the scroll bar, the last line's)
  };
}

SearchSettings& KeptSearch() { return gSearch; }

bool IsTemporaryReportName(const std::string& name) {
  std::string prefix(text::TrimRight(TempDirectory));
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  if (name.size() != prefix.size() + 11 || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  const std::string rest = name.substr(prefix.size());
  if (rest.compare(0, 3, "RPT") != 0 || rest.compare(7, 4, ".TMP") != 0) return false;
  return std::all_of(rest.begin() + 3, rest.begin() + 7,
                     [](char c) { return c >= '0' && c <= '9'; });
}

void ResetViewer() { gSearch = SearchSettings{}; }

void MTVIEW() {
  if (!ToScreen()) return;
  HelpFileScope help;
  const std::string shown(text::TrimRight(ReportDevice));
  // Only the temporary file the report was written to is deleted, and only
  // while that name is still the file that was shown: when the viewer has
  // closed, and as well when the program ends while it is open.
  std::optional<output::TempReportFile> temp;
  Viewer v(shown);
  if (!v.Open()) return;
  if (IsTemporaryReportName(shown)) temp.emplace(shown);
  v.Run();
}

}  // namespace skelmar::viewer
