#include "frequencies/tagging.h"

#include <unordered_map>

#include "ui/lists/reads.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"
#include "ui/mouse_layer.h"
#include "ui/window_helpers.h"

namespace skelmar {

namespace {

constexpr int kSpace = 32;
constexpr int kCommandWordCode = 12;
constexpr std::uint16_t kDownKeystroke = 0x5000;    // scan code 50h, character 0
constexpr std::uint16_t kCtrlF4Keystroke = 0x6100;  // scan code 61h, character 0

// Tag all looks for a waiting key, and lets the terminal see the count, once
// every this many records: the user sees the count run and can stop it at
// once, and the file is read at the speed of the file service.
constexpr std::int32_t kPollEvery = 256;

// Where each record number stands in the tag list (entry number from 1),
// kept in step by the procedures here. A list whose size differs from the
// index's, or whose first or last entry is not where the index has it, was
// changed elsewhere and is indexed again before it is searched.
class TagIndex {
 public:
  // The entry number of recno in list, 0 when the list does not hold it.
  std::size_t Find(const MemoryTable<std::uint32_t>& list, std::uint32_t recno) {
    if (!InStep(list)) Rebuild(list);
    auto it = at_.find(recno);
    if (it == at_.end()) return 0;
    if (list.rows()[it->second - 1] != recno) {  // moved by another procedure
      Rebuild(list);
      it = at_.find(recno);
      if (it == at_.end()) return 0;
    }
    return it->second;
  }

  // After list.Add() of recno at its end. An index that was not in step is
  // dropped, to be built again by the next search.
  void Appended(const MemoryTable<std::uint32_t>& list, std::uint32_t recno) {
    if (list_ == &list && at_.size() + 1 == list.Records())
      at_.emplace(recno, list.Records());
    else
      Drop();
  }

  // After entry `entry` (holding recno) was deleted from list.
  void Deleted(const MemoryTable<std::uint32_t>& list, std::size_t entry, std::uint32_t recno) {
    if (list_ != &list || at_.size() != list.Records() + 1) return Drop();
    at_.erase(recno);
    const std::vector<std::uint32_t>& rows = list.rows();
    for (std::size_t i = entry; i <= rows.size(); ++i) at_[rows[i - 1]] = i;
  }

  void Emptied(const MemoryTable<std::uint32_t>& list) {
    if (list_ == &list) at_.clear();
  }

  // Forgets the index; the next search builds it from the list in one go.
  void Drop() {
    if (!list_ && at_.empty()) return;  // already forgotten: nothing to clear again
    list_ = nullptr;
    std::unordered_map<std::uint32_t, std::size_t>().swap(at_);
  }

 private:
  // The same list, as long, with its first and last entries where the index
  // has them (a list freed and filled again elsewhere is caught so).
  bool InStep(const MemoryTable<std::uint32_t>& list) const {
    if (list_ != &list || at_.size() != list.Records()) return false;
    if (at_.empty()) return true;
    const std::vector<std::uint32_t>& rows = list.rows();
    return At(rows.front()) == 1 && At(rows.back()) == rows.size();
  }
  std::size_t At(std::uint32_t recno) const {
    auto it = at_.find(recno);
    return it == at_.end() ? 0 : it->second;
  }
  void Rebuild(const MemoryTable<std::uint32_t>& list) {
    list_ = &list;
    at_.clear();
    at_.reserve(list.Records());
    const std::vector<std::uint32_t>& rows = list.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) at_.emplace(rows[i], i + 1);  // first wins
  }

  const MemoryTable<std::uint32_t>* list_ = nullptr;
  std::unordered_map<std::uint32_t, std::size_t> at_;
};

TagIndex& Index() {
  static TagIndex index;
  return index;
}

void Append(MemoryTable<std::uint32_t>& tags, std::uint32_t recno) {
  tags.entry = recno;
  tags.Add();
  Index().Appended(tags, recno);
}

// Deletes the list's current entry (the one MTAGGED found).
void DeleteCurrent(MemoryTable<std::uint32_t>& tags) {
  const std::size_t entry = tags.Pointer();
  if (entry == 0) return;
  const std::uint32_t recno = tags.rows()[entry - 1];
  tags.Delete();
  Index().Deleted(tags, entry, recno);
}

void Empty(MemoryTable<std::uint32_t>& tags) {
  tags.Free();
  Index().Emptied(tags);
}

// Either Shift key held with the click (bits 0 and 1 of the shift state). A
// terminal tells Shift only with a mouse report, and many keep Shift-click
// for their own text selection, so the tag column is the sure way.
bool ShiftHeldWithClick() { return (ShiftState() & 0x03) != 0; }

std::int32_t gCount = 0;

}  // namespace

// ------------------------------------------------------------- MTAGGED ---

std::string MTAGGED(files::KeyedFile& file, MemoryTable<std::uint32_t>& tags) {
  const std::size_t found = Index().Find(tags, file.Pointer());
  if (found != 0) {
    tags.Get(found);
    return std::string(1, kCheckMark);
  }
  // A search to the end leaves the last entry current.
  if (tags.Records() > 0) tags.Get(tags.Records());
  return " ";
}

// ------------------------------------------------------------- MTAGKEY ---

int MTAGKEY(files::KeyedFile& file, std::int16_t& handled, MemoryTable<std::uint32_t>& tags) {
  const bool word = LastKey == kCommandWordCode;
  const bool moveOn = LastKey == kSpace || (word && CommandWordUpper == "CTRL_T");
  if (moveOn || (word && CommandWordUpper == "CTRL_F4")) {
    handled = 1;
    RefreshRequest = 1;
    if (MTAGGED(file, tags)[0] == kCheckMark)
      DeleteCurrent(tags);
    else if (file.Pointer() != 0)
      Append(tags, file.Pointer());
    if (moveOn) KEYSTUFF(kDownKeystroke);
    return 2;
  }
  if (word && CommandWordUpper == "CTRL_A") {
    handled = 1;
    return 1;
  }
  if (word && CommandWordUpper == "CTRL_U") {
    Empty(tags);
    handled = 1;
    return 0;
  }
  return 0;
}

// ----------------------------------------------------------- MTAGCHECK ---

void MTAGCHECK(files::KeyedFile& file, MemoryTable<std::uint32_t>& tags) {
  if (tags.Records() == 0 && file.Pointer() != 0) Append(tags, file.Pointer());
}

// ---------------------------------------------------------- MTAGBUTTON ---

void MTAGBUTTON(int firstCol, int width, int firstRow, int height) {
  const bool inTagColumn = firstCol != 0 && MouseCol >= firstCol && MouseCol < firstCol + width &&
                           MouseRow >= firstRow && MouseRow < firstRow + height;
  if (inTagColumn || ShiftHeldWithClick()) {
    CLEARDOUBLE();
    KEYSTUFF(kCtrlF4Keystroke);
  }
}

// -------------------------------------------------------------- tag all ---

const screen::ScreenDef& TagAllScreen() {
  using namespace screen;
  static const std::string top = "\xDB" + std::string(25, '\xDF') + "\xDB";
  static const std::string bottom = "\xDB" + std::string(25, '\xDC') + "\xDB";
  // clang-format off
  static const ScreenDef def = Screen(8, 28).At(10, 28).Hue(0x4F).Items({
      Text(1, 1,  top),
      Text(2, 1,  "\xDB"), Text(2, 27, "\xDB"),
      Text(3, 1,  "\xDB"), Text(3, 27, "\xDB"),
      Text(4, 1,  "\xDB"), Text(4, 27, "\xDB"),
      Text(5, 1,  "\xDB"), Text(5, 27, "\xDB"),
      Text(6, 1,  "\xDB"), Text(6, 27, "\xDB"),
      Text(7, 1,  bottom),
      Text(3, 6,  "One Moment Please"),
      Text(5, 4,  "Tagging Records"),
      Display(5, 20, "@n6", gCount).Hue(0x70),
      SeeThrough(1, 28, 8, 1),   // the shadow column
      SeeThrough(8, 1, 1, 28),   // the shadow row
  });
  // clang-format on
  return def;
}

std::int32_t TagAllCount() { return gCount; }

void TAGALL(files::KeyedFile& file, const files::Key& key, bool (*skip)()) {
  HitMap none;
  gCount = 0;
  screen::Window window =
      OPENSCREEN(TagAllScreen(), open_options::kShadowColumn | open_options::kShadowRow, none);
  const screen::Var count(gCount);
  auto showCount = [&count] {
    screen::SetHue(0x70);
    screen::Show(5, 20, count, "@n6");
    screen::ResetHue();
  };
  showCount();
  Empty(TagList);
  Index().Drop();  // indexed in one go when the page shows the marks
  file.Clear(files::Fill::Lowest);
  browse::io::Set(file, key);
  while (!file.Eof()) {
    ++gCount;
    if (gCount % kPollEvery == 1) {
      showCount();
      if (screen::KeyWaiting()) {
        screen::ReadKey();  // consumed
        Empty(TagList);
        break;
      }
    }
    browse::io::Next(file);
    if (files::ErrorCode() != 0) break;
    if (skip && skip()) continue;
    Append(TagList, file.Pointer());
  }
  showCount();
}

void UntagAll() { Empty(TagList); }

}  // namespace skelmar
