// The table browse engine: one page of records of one file in the order of
// one key, with a highlight bar, shared by every list of the system.
//
// A browse is a configuration (BrowseConfig: file, key, rows per page, list
// area, columns, key restore, record filter, Esc rule, locator, scroll bar,
// tagging and the browse's own hooks and key commands) run by Browse<Entry>.
// The browse procedure opens its screen, makes a Browse over its
// configuration and calls Run, which loops until the browse is left.
//
// The screen of a browse has exactly three fields: 1 and 2 are entries
// without picture (1 completes at once and builds the first page, 2 anchors
// the locator), 3 is the list field: a Point bar inside a repeat block of R
// rows whose index variable is the highlight index. The engine draws the
// columns of each row itself (Show row), so a row is empty exactly when its
// cells are blank.
//
// The page table is a MemoryTable<Entry>: entry i is list row i. An Entry
// holds copies of the shown fields (and of any field the key restore needs)
// and `recno`, the record number of its record.
//
// A subset (a filter) puts a list of record numbers in key order in place of
// the key: the steps read the same way, each record by its number (the
// numbers of a page read ahead in one go), so a page of a filtered list costs
// what a page of the whole list costs.
//
// Reads: a page comes from sequential reads in key order (at most R + 1, and
// R more when a fill runs into the end of the key); a one-line scroll
// positions on the edge row (reading its record again), reads one new record
// and scrolls the list area on the screen instead of drawing the page again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/lists/empty_table.h"
#include "ui/lists/locator.h"
#include "ui/lists/reads.h"
#include "ui/lists/scroll_bar.h"
#include "ui/forms/accept_step.h"
#include "platform/files/error_map.h"
#include "platform/files/key_order_list.h"
#include "platform/files/keyed_file.h"
#include "platform/files/memory_table.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/hit_map.h"
#include "ui/menus.h"
#include "ui/mouse_layer.h"

namespace skelmar::browse {

// The list area, in window coordinates (from 1).
struct ListArea {
  int row = 1, col = 1, height = 0, width = 0;
};

// One column of a list row: where it stands (window column), how it is shown
// ("@s30", "@n2", "@n9.4" ...), and the entry field it shows.
template <typename Entry>
struct Column {
  int col;
  std::string_view picture;
  screen::Var (*field)(Entry&);
};

template <typename Entry>
class Browse;

// A key of the browse's key dispatch and what it does.
template <typename Entry>
struct KeyCommand {
  int key;
  std::function<void(Browse<Entry>&)> run;
};

// The locator of a browse: the first component of its key in the record
// buffer and the display item on the bottom line.
struct LocatorConfig {
  screen::Var keyField;
  LocatorDisplay display;
};

template <typename Entry>
struct BrowseConfig {
  files::KeyedFile* file = nullptr;
  const files::Key* key = nullptr;
  int rows = 16;  // R: rows per page
  ListArea list;
  // The repeat index of the list block in the browse's screen definition: the
  // highlight index (1..R).
  std::uint8_t* highlight = nullptr;
  std::vector<Column<Entry>> columns;
  // Entry from record: copy the shown fields of the record buffer (the engine
  // sets recno and calls `tag`).
  std::function<void(Entry&)> makeEntry;
  // Key restore: copy the key fields from the entry back into the buffer.
  std::function<void(const Entry&)> restoreKey;
  // Record filter: true when the record in the buffer is not shown.
  std::function<bool()> skip;
  std::uint8_t escStaysOpen = 0;
  std::optional<LocatorConfig> locator;
  std::optional<ScrollBarConfig> scrollBar;
  // Keys armed for the list besides those the accept step arms.
  std::vector<int> alertKeys;
  // Tagging: sets the entry's tag mark (the record is in the buffer).
  std::function<void(Entry&)> tag;
  // Click check, run before a click in the list area moves the bar.
  std::function<void()> clickCheck;
  // Command handling: LastKey 12 with a command word, Space on the list, and
  // the empty-list window's command word. Without it: the list is selected
  // again and the command chirps.
  std::function<void(Browse<Entry>&)> commands;
  // A part of the key to page through instead of all of it (a filter): the
  // record numbers in key order, or nullptr for the whole key. Asked at every
  // step, so a filter can come and go while the browse runs.
  std::function<KeyOrderList*()> subset;
  // Key dispatch when the list field completes, searched before the engine's
  // own moves (Down/Ctrl-Left, Up/Ctrl-Right, PgDn, PgUp, Ctrl-PgDn,
  // Ctrl-PgUp). A key in neither does nothing.
  std::vector<KeyCommand<Entry>> keys;
};

// The field numbers of every browse screen.
constexpr int kStartField = 1;
constexpr int kLocatorField = 2;
constexpr int kListField = 3;

// BUILDTABLE: the first page decision, when field 1 completes. Asks for the
// key cache (CacheSwitch 1). In select mode (FormAction 4) with RefreshRequest
// 0 it positions on the first record at or after the key value in the buffer,
// makes it the target and returns 1 (page around the target); otherwise 3
// (first page).
int BUILDTABLE(std::uint32_t& target, files::KeyedFile& file, const files::Key& key);

// TABLESCROLL: the screen half of a one-line scroll. firstRow and firstCol are
// the list's screen position. When readFlag is 1: scrolls the list area by
// count (+1: the text moves up a row, -1: down), fetches entry `entry` of the
// page table and returns 1. Otherwise Ctrl-Right moves the saved index up a
// row and Ctrl-Left down a row (a beep at the first / last row), any other key
// nothing; returns 0.
template <typename Entry>
int TABLESCROLL(int firstRow, int firstCol, int height, int width, int count,
                MemoryTable<Entry>& table, std::int32_t& savedIndex, int rows, int readFlag,
                std::size_t entry) {
  if (readFlag == 1) {
    const int wrow = firstRow - (screen::OpenWindows() > 0 ? screen::Row() - 1 : 0);
    const int wcol = firstCol - (screen::OpenWindows() > 0 ? screen::Col() - 1 : 0);
    screen::ResetHue();
    screen::Scroll(wrow, wcol, height, width, count);
    table.Get(entry);
    return 1;
  }
  if (LastKey == keys::CtrlRight) {
    if (savedIndex > 1)
      --savedIndex;
    else
      screen::Beep(150, 16);
  } else if (LastKey == keys::CtrlLeft) {
    if (savedIndex < rows)
      ++savedIndex;
    else
      screen::Beep(150, 16);
  }
  return 0;
}

template <typename Entry>
class Browse {
 public:
  explicit Browse(BrowseConfig<Entry> config) : cfg_(std::move(config)) {}
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // The browse loop over the open browse screen and its hit map; returns when
  // the browse is left. The page table is emptied and the key cache released
  // on every way out.
  void Run(screen::Window& window, HitMap& hitMap);

  // Ends the loop after the current pass (Enter in select mode, order switch).
  void Leave() { leaving_ = true; }

  // --- The engine's steps, for the browses' commands ---
  // Read steps: one record in key order (skipping what the filter skips)
  // appended / inserted as entry 1, the table kept to R entries.
  void ReadNext();
  void ReadPrevious();
  void FirstPage();                          // also Ctrl-PgUp
  void LastPage(bool barOnLastRow = false);  // Ctrl-PgDn puts the bar on the last row
  // Reads forward from the file position; a fill that runs into the end of
  // the key from an empty table shows the last page instead.
  void ForwardFill();
  // The page around TargetRecord, whose key values are in the buffer (0: the
  // first record at or after the buffer's key value).
  void PageAround();
  void NextPage();      // PgDn
  void PreviousPage();  // PgUp
  void LineForward();   // Down on the last row, Ctrl-Left
  void LineBack();      // Up on row 1, Ctrl-Right
  // Shows every entry and puts the bar on TargetRecord's row (or leaves it
  // where it was); TargetRecord goes back to 0 and the buffer is blanked.
  void ShowAndSelect();
  // After a command: the highlighted row only (RefreshRequest 1), or the
  // page again from its first record.
  void Refresh();
  // Reads the highlighted record into the buffer (an empty row reads
  // nothing; the error code tells).
  void CurrentRecord();
  void SelectRowUnderMouse();  // a click in the list area
  void EntryFromRecord();
  void KeyRestore() { cfg_.restoreKey(table_.entry); }
  void ShowRow();
  void BlankList();

  // Runs the browse's command handling (or the default: chirp).
  void Commands();

  MemoryTable<Entry>& table() { return table_; }
  const BrowseConfig<Entry>& config() const { return cfg_; }
  std::uint8_t& highlight() { return *cfg_.highlight; }
  ScrollBar* scrollBar() { return bar_ ? &*bar_ : nullptr; }

 private:
  int rows() const { return cfg_.rows; }
  files::KeyedFile& file() { return *cfg_.file; }
  const files::Key& key() const { return *cfg_.key; }
  void PositionAfterLastRow();
  void PositionBeforeFirstRow();
  // The file's positioning and reads, or the subset's when there is one: its
  // NEXT reads entry next_, its PREVIOUS entry prev_ (gone entries passed).
  KeyOrderList* subset() const { return cfg_.subset ? cfg_.subset() : nullptr; }
  void SetStart();                  // SET(key), after a CLEAR to lowest or highest values
  void SetAt(std::uint32_t recno);  // SET(key, key, recno)
  void StepNext();
  void StepPrevious();
  bool AtEof();
  bool AtBof();
  void SkipBack(int n);
  // Before a subset's step reads entry i: unless the last read-ahead holds it,
  // the next kReadAhead live entries from i in the step's direction are read
  // in one go, so that a page costs one read of the file and not one a row.
  void ReadAhead(KeyOrderList& s, std::size_t i, bool forward);
  // After the locator found a record of the whole key: the subset's first
  // entry at or after it becomes the target, the position five entries
  // before it.
  void LocateInSubset(KeyOrderList& s);
  void Dispatch();
  void Navigate();
  void RecomputeThumb();

  BrowseConfig<Entry> cfg_;
  MemoryTable<Entry> table_;
  std::int32_t savedIndex_ = 1;
  int readFlag_ = 0;
  std::int32_t locatorCount_ = 0;
  int listRow_ = 1, listCol_ = 1;  // screen position of the first list row and column
  bool leaving_ = false;
  std::optional<ScrollBar> bar_;
  std::size_t subNext_ = 0;
  std::ptrdiff_t subPrev_ = -1;
  std::vector<std::uint32_t> ahead_;  // the record numbers of the last read-ahead
};

// ------------------------------------------------------------ the subset ---

template <typename Entry>
void Browse<Entry>::SetStart() {
  if (KeyOrderList* s = subset()) {
    subNext_ = 0;
    subPrev_ = static_cast<std::ptrdiff_t>(s->Size()) - 1;
    files::SetError(0);
    return;
  }
  io::Set(file(), key());
}

template <typename Entry>
void Browse<Entry>::SetAt(std::uint32_t recno) {
  if (KeyOrderList* s = subset()) {
    const std::optional<std::size_t> i = recno ? s->IndexOf(recno) : std::nullopt;
    if (i) {
      subNext_ = *i;
      subPrev_ = static_cast<std::ptrdiff_t>(*i);
    } else {
      subNext_ = 0;  // not in the subset: from its start
      subPrev_ = -1;
    }
    files::SetError(0);
    return;
  }
  io::SetAt(file(), key(), recno);
}

template <typename Entry>
void Browse<Entry>::StepNext() {
  KeyOrderList* s = subset();
  if (!s) {
    io::Next(file());
    return;
  }
  std::size_t i = subNext_;
  while (i < s->Size() && s->Gone(i)) ++i;
  if (i >= s->Size()) {
    subNext_ = i;
    files::SetError(files::kEndOfFile);
    return;
  }
  ReadAhead(*s, i, true);
  io::Get(file(), s->At(i));
  subNext_ = i + 1;
  subPrev_ = static_cast<std::ptrdiff_t>(i) - 1;
}

template <typename Entry>
void Browse<Entry>::StepPrevious() {
  KeyOrderList* s = subset();
  if (!s) {
    io::Previous(file());
    return;
  }
  std::ptrdiff_t i = std::min(subPrev_, static_cast<std::ptrdiff_t>(s->Size()) - 1);
  while (i >= 0 && s->Gone(static_cast<std::size_t>(i))) --i;
  if (i < 0) {
    subPrev_ = -1;
    files::SetError(files::kEndOfFile);
    return;
  }
  ReadAhead(*s, static_cast<std::size_t>(i), false);
  io::Get(file(), s->At(static_cast<std::size_t>(i)));
  subPrev_ = i - 1;
  subNext_ = static_cast<std::size_t>(i) + 1;
}

template <typename Entry>
void Browse<Entry>::ReadAhead(KeyOrderList& s, std::size_t i, bool forward) {
  const std::uint32_t recno = s.At(i);
  if (std::find(ahead_.begin(), ahead_.end(), recno) != ahead_.end()) return;
  ahead_.clear();
  for (std::size_t k = i; ahead_.size() < files::KeyedFile::kReadAhead;) {
    if (!s.Gone(k)) ahead_.push_back(s.At(k));
    if (forward ? ++k >= s.Size() : k-- == 0) break;
  }
  file().ReadAhead(ahead_.data(), ahead_.size());
}

template <typename Entry>
bool Browse<Entry>::AtEof() {
  KeyOrderList* s = subset();
  if (!s) return file().Eof();
  for (std::size_t i = subNext_; i < s->Size(); ++i)
    if (!s->Gone(i)) return false;
  return true;
}

template <typename Entry>
bool Browse<Entry>::AtBof() {
  KeyOrderList* s = subset();
  if (!s) return file().Bof();
  for (std::ptrdiff_t i = std::min(subPrev_, static_cast<std::ptrdiff_t>(s->Size()) - 1); i >= 0;
       --i)
    if (!s->Gone(static_cast<std::size_t>(i))) return false;
  return true;
}

template <typename Entry>
void Browse<Entry>::SkipBack(int n) {
  KeyOrderList* s = subset();
  if (!s) {
    io::Skip(file(), -n);
    return;
  }
  // NEXT then reads the entry n live entries before the one it would read.
  std::size_t i = std::min(subNext_, s->Size());
  for (int k = 0; k < n && i > 0;) {
    --i;
    if (!s->Gone(i)) ++k;
  }
  subNext_ = i;
  subPrev_ = static_cast<std::ptrdiff_t>(i) - 1;
}

template <typename Entry>
void Browse<Entry>::LocateInSubset(KeyOrderList& s) {
  const std::uint32_t found = TargetRecord;
  std::optional<std::size_t> at = found ? s.IndexOf(found) : std::nullopt;
  if (!at) {
    // The first entry that the found record does not follow, by halving.
    std::size_t lo = 0, hi = s.Size();
    while (lo < hi) {
      const std::size_t mid = lo + (hi - lo) / 2;
      std::size_t live = mid;
      while (live < hi && s.Gone(live)) ++live;
      if (live == hi) {
        hi = mid;
      } else if (found != 0 && file().Precedes(key(), s.At(live), found)) {
        lo = live + 1;
      } else {
        hi = mid;
      }
    }
    at = lo;
  }
  std::size_t i = *at;
  while (i < s.Size() && s.Gone(i)) ++i;
  if (i >= s.Size()) {
    // Beyond the last entry: the last one.
    subNext_ = s.Size();
    subPrev_ = static_cast<std::ptrdiff_t>(s.Size()) - 1;
    StepPrevious();
    TargetRecord = files::ErrorCode() == 0 ? file().Pointer() : 0;
    SkipBack(4);
    return;
  }
  TargetRecord = s.At(i);
  subNext_ = i;
  subPrev_ = static_cast<std::ptrdiff_t>(i) - 1;
  SkipBack(5);
}

// --------------------------------------------------------------- steps ---

template <typename Entry>
void Browse<Entry>::EntryFromRecord() {
  cfg_.makeEntry(table_.entry);
  table_.entry.recno = file().Pointer();
  if (cfg_.tag) cfg_.tag(table_.entry);
}

template <typename Entry>
void Browse<Entry>::ShowRow() {
  const int wrow = cfg_.list.row + highlight() - 1;
  screen::ResetHue();
  for (const Column<Entry>& c : cfg_.columns)
    screen::Show(wrow, c.col, c.field(table_.entry), c.picture);
}

template <typename Entry>
void Browse<Entry>::BlankList() {
  screen::ResetHue();
  screen::Blank(cfg_.list.row, cfg_.list.col, cfg_.list.height, cfg_.list.width);
}

template <typename Entry>
void Browse<Entry>::ReadNext() {
  readFlag_ = 0;
  do {
    if (AtEof()) return;
    StepNext();
    if (files::ErrorCode() != 0) return;
  } while (cfg_.skip && cfg_.skip());
  readFlag_ = 1;
  EntryFromRecord();
  table_.Add();
  if (table_.Records() > static_cast<std::size_t>(rows())) {
    table_.Get(1);
    table_.Delete();
  }
}

template <typename Entry>
void Browse<Entry>::ReadPrevious() {
  readFlag_ = 0;
  do {
    if (AtBof()) return;
    StepPrevious();
    if (files::ErrorCode() != 0) return;
  } while (cfg_.skip && cfg_.skip());
  readFlag_ = 1;
  EntryFromRecord();
  table_.Add(1);
  if (table_.Records() > static_cast<std::size_t>(rows())) {
    table_.Get(static_cast<std::size_t>(rows()) + 1);
    table_.Delete();
  }
}

template <typename Entry>
void Browse<Entry>::FirstPage() {
  BlankList();
  table_.Free();
  file().Clear(files::Fill::Lowest);
  SetStart();
  for (int i = 0; i < rows(); ++i) {
    ReadNext();
    if (!readFlag_) break;
  }
  highlight() = 1;
  ShowAndSelect();
  if (bar_) bar_->AtFirstPage();
}

template <typename Entry>
void Browse<Entry>::LastPage(bool barOnLastRow) {
  savedIndex_ = highlight();
  BlankList();
  table_.Free();
  file().Clear(files::Fill::Highest);
  SetStart();
  for (int i = 0; i < rows(); ++i) {
    ReadPrevious();
    if (!readFlag_) break;
  }
  highlight() = static_cast<std::uint8_t>(savedIndex_);
  ShowAndSelect();
  if (barOnLastRow)
    highlight() = static_cast<std::uint8_t>(std::max<std::size_t>(1, table_.Records()));
  if (bar_) bar_->AtLastPage();
}

template <typename Entry>
void Browse<Entry>::ForwardFill() {
  const std::size_t before = table_.Records();
  for (int i = 0; i < rows(); ++i) {
    ReadNext();
    if (!readFlag_) {
      if (before == 0) {
        // Near the end of the key: the last full page instead of a short one.
        LastPage();
        return;
      }
      break;
    }
  }
  ShowAndSelect();
}

template <typename Entry>
void Browse<Entry>::PageAround() {
  SetAt(TargetRecord);
  if (TargetRecord == 0) {
    StepNext();
    if (files::ErrorCode() == 0) {
      TargetRecord = file().Pointer();
      SkipBack(1);
    }
  }
  table_.Free();
  ForwardFill();
}

template <typename Entry>
void Browse<Entry>::PositionAfterLastRow() {
  table_.Get(table_.Records());
  KeyRestore();
  SetAt(table_.entry.recno);
  StepNext();  // reads the last row's record again
}

template <typename Entry>
void Browse<Entry>::PositionBeforeFirstRow() {
  table_.Get(1);
  KeyRestore();
  SetAt(table_.entry.recno);
  StepPrevious();  // reads the first row's record again
}

template <typename Entry>
void Browse<Entry>::NextPage() {
  if (table_.Records() == 0) return;
  PositionAfterLastRow();
  ForwardFill();
}

template <typename Entry>
void Browse<Entry>::PreviousPage() {
  if (table_.Records() == 0) return;
  PositionBeforeFirstRow();
  for (int i = 0; i < rows(); ++i) {
    ReadPrevious();
    if (!readFlag_) break;
  }
  ShowAndSelect();
}

template <typename Entry>
void Browse<Entry>::LineForward() {
  savedIndex_ = highlight();
  highlight() = static_cast<std::uint8_t>(rows());
  const std::size_t before = table_.Records();
  readFlag_ = 0;
  if (before > 0) {
    PositionAfterLastRow();
    ReadNext();
  }
  if (readFlag_ && before < static_cast<std::size_t>(rows())) {
    // A short page grows by a row instead of scrolling.
    table_.Get(before + 1);
    highlight() = static_cast<std::uint8_t>(before + 1);
    ShowRow();
  } else if (TABLESCROLL(listRow_, listCol_, cfg_.list.height, cfg_.list.width, +1, table_,
                         savedIndex_, rows(), readFlag_, table_.Records()) == 1) {
    ShowRow();
  }
  highlight() = static_cast<std::uint8_t>(savedIndex_);
}

template <typename Entry>
void Browse<Entry>::LineBack() {
  savedIndex_ = highlight();
  highlight() = 1;
  readFlag_ = 0;
  if (table_.Records() > 0) {
    PositionBeforeFirstRow();
    ReadPrevious();
  }
  if (TABLESCROLL(listRow_, listCol_, cfg_.list.height, cfg_.list.width, -1, table_, savedIndex_,
                  rows(), readFlag_, 1) == 1)
    ShowRow();
  highlight() = static_cast<std::uint8_t>(savedIndex_);
}

template <typename Entry>
void Browse<Entry>::ShowAndSelect() {
  const std::uint8_t saved = highlight();
  std::size_t remembered = 0;
  for (std::size_t i = 1; i <= table_.Records(); ++i) {
    table_.Get(i);
    highlight() = static_cast<std::uint8_t>(i);
    ShowRow();
    if (table_.entry.recno == TargetRecord) remembered = i;
  }
  highlight() = remembered ? static_cast<std::uint8_t>(remembered) : saved;
  TargetRecord = 0;
  file().Clear(files::Fill::Blank);
}

template <typename Entry>
void Browse<Entry>::Refresh() {
  if (RefreshRequest == 1) {
    table_.Get(highlight());
    if (files::ErrorCode() == 0) {
      EntryFromRecord();
      table_.Put();
      ShowRow();
    }
  } else {
    table_.Get(1);
    if (files::ErrorCode() == 0) {
      KeyRestore();
      SetAt(table_.entry.recno);
    } else {
      file().Clear(files::Fill::Lowest);
      SetStart();
    }
    table_.Free();
    ForwardFill();
  }
  if (bar_) bar_->AfterRefresh();
}

template <typename Entry>
void Browse<Entry>::CurrentRecord() {
  table_.Get(highlight());
  if (files::ErrorCode() != 0) return;  // an empty row: the buffer stays as it was
  io::Get(file(), table_.entry.recno);
}

template <typename Entry>
void Browse<Entry>::SelectRowUnderMouse() {
  int row = (MouseRow - listRow_) * rows() / cfg_.list.height + 1;
  row = std::clamp(row, 1, rows());
  highlight() = static_cast<std::uint8_t>(row);
}

template <typename Entry>
void Browse<Entry>::Commands() {
  if (cfg_.commands) {
    cfg_.commands(*this);
    return;
  }
  screen::Select(kListField);
  CHIRP();
}

template <typename Entry>
void Browse<Entry>::Navigate() {
  switch (LastKey) {
    case keys::Down:
    case keys::CtrlLeft:
      LineForward();
      break;
    case keys::Up:
    case keys::CtrlRight:
      LineBack();
      break;
    case keys::PgDn:
      NextPage();
      break;
    case keys::PgUp:
      PreviousPage();
      break;
    case keys::CtrlPgDn:
      LastPage(true);
      break;
    case keys::CtrlPgUp:
      FirstPage();
      break;
    default:
      break;
  }
}

template <typename Entry>
void Browse<Entry>::Dispatch() {
  for (const KeyCommand<Entry>& c : cfg_.keys) {
    if (c.key == LastKey) {
      c.run(*this);
      return;
    }
  }
  Navigate();
}

template <typename Entry>
void Browse<Entry>::RecomputeThumb() {
  const std::uint32_t remembered = file().Pointer();
  CurrentRecord();
  const std::uint32_t position = file().Pointer() ? io::Position(file(), key()) : 0;
  bar_->PlaceThumb(position);
  io::Get(file(), remembered);
}

// ---------------------------------------------------------------- loop ---

template <typename Entry>
void Browse<Entry>::Run(screen::Window& window, HitMap& hitMap) {
  leaving_ = false;
  const std::int16_t openedWith = FormAction;
  const screen::Rect at = window.rect();
  listRow_ = at.row + cfg_.list.row - 1;
  listCol_ = at.col + cfg_.list.col - 1;

  // Leaving empties the page table and releases the key cache, on every way
  // out (the Quit restart included).
  struct LeaveGuard {
    Browse& b;
    screen::Window& window;
    ~LeaveGuard() {
      b.table_.Free();
      if (CacheSwitch == 1) b.file().ReleaseCache(b.key());
      window.OnListKey(nullptr);
    }
  } leave{*this, window};

  if (cfg_.locator) {
    // Any key on the list other than typing empties "Jump to", also one the
    // list bar handles within the page (Down after typing).
    window.OnListKey([this](int k) {
      if (!LocatorTyping(k)) LocatorEmpty(locatorCount_, cfg_.locator->display);
    });
  }

  bar_.reset();
  if (cfg_.scrollBar) {
    bar_.emplace(*cfg_.scrollBar, at, listRow_, cfg_.list.height);
    bar_->SetRecordCount(file().Records());
  }

  while (!leaving_) {
    // Restore the action, arm the keys, hand over the screen and hit map.
    FormAction = openedWith;
    screen::Alert();
    screen::Display();
    WindowRows = static_cast<std::int16_t>(screen::Rows());
    WindowCols = static_cast<std::int16_t>(screen::Cols());
    SETCLMGROUP(hitMap, screen::Row(), screen::Col());
    for (int k : cfg_.alertKeys) screen::Alert(k);
    ClearAcceptStep();
    EscStaysOpen = cfg_.escStaysOpen;
    DirectJump = 0;
    if (screen::NextField() < 1 || screen::NextField() > screen::Fields())
      screen::Select(kLocatorField);
    // Check boxes, and the highlighted record into the buffer.
    INITTOGGLE(hitMap);
    const int completed = screen::Field();
    if (completed != kLocatorField && completed != 0) {
      CurrentRecord();
      EntryFromRecord();
      HILIGHTMENU("");
      screen::Update();
    }
    const bool onList = completed == kLocatorField || completed == kListField;
    if (onList) RefreshRequest = 0;
    if (bar_) {
      if (onList) RecomputeThumb();
      SCROLLBAR(bar_->description());
    }
    // The accept step.
    std::int16_t jump = 0;
    const int r = ACCEPT_TEST(jump, 0, 0, 0);
    if (r == 1) break;
    if (r == 2) continue;
    // Mouse reports and commands.
    if (bar_ && ClickedField == regions::kScrollBar) {
      ClickedField = 0;
      TargetRecord = bar_->Jump(file(), key());
      PageAround();
      screen::Select(kListField);
      continue;
    }
    if (ClickedItem == regions::kList) {
      if (cfg_.clickCheck) cfg_.clickCheck();
      SelectRowUnderMouse();
    }
    if (LastKey == events::kCommand) {
      if (!CommandWordUpper.blank())
        Commands();
      else if (LastField == kListField)
        screen::Select(kListField);
      continue;
    }
    if (LastKey == 32 && LastField == kListField) {
      Commands();
      continue;
    }
    // The completed field.
    switch (LastField) {
      case kStartField:
        if (BUILDTABLE(TargetRecord, file(), key()) == 1)
          PageAround();
        else
          FirstPage();
        break;
      case kLocatorField:
        screen::Select(LastKey == keys::Esc ? kStartField : kListField);
        LocatorReset = 1;
        if (cfg_.locator)
          LOCATOR(locatorCount_, cfg_.locator->display, kListField, file(), key(), TargetRecord,
                  cfg_.locator->keyField);
        break;
      case kListField:
        screen::Select(kListField);
        if (table_.Records() == 0) {
          const int e = EMPTYTABLE(window, hitMap);
          if (e == 2) {
            leaving_ = true;
            break;
          }
          if (e == 1) {
            Commands();
            break;
          }
          // 0: LastKey is the Add code, for the key dispatch
        }
        if (cfg_.locator && LOCATOR(locatorCount_, cfg_.locator->display, kListField, file(), key(),
                                    TargetRecord, cfg_.locator->keyField) == 1) {
          if (KeyOrderList* s = subset()) LocateInSubset(*s);
          table_.Free();
          ForwardFill();
          screen::Select(kListField);
          break;
        }
        Dispatch();
        break;
      default:
        break;
    }
  }
}

}  // namespace skelmar::browse
