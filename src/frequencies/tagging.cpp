#include "frequencies/tagging.h"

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

void Append(RecordNumberList& tags, std::uint32_t recno) {
  tags.entry = recno;
  tags.Add();
}

// Either Shift key held with the click (bits 0 and 1 of the shift state). A
// terminal tells Shift only with a mouse report, and many keep Shift-click
// for their own text selection, so the tag column is the sure way.
bool ShiftHeldWithClick() { return (ShiftState() & 0x03) != 0; }

std::int32_t gCount = 0;

}  // namespace

// ------------------------------------------------------------- MTAGGED ---

std::string MTAGGED(files::KeyedFile& file, RecordNumberList& tags) {
  return tags.Find(file.Pointer()) ? std::string(1, kCheckMark) : std::string(" ");
}

// ------------------------------------------------------------- MTAGKEY ---

int MTAGKEY(files::KeyedFile& file, std::int16_t& handled, RecordNumberList& tags) {
  const bool word = LastKey == kCommandWordCode;
  const bool moveOn = LastKey == kSpace || (word && CommandWordUpper == "CTRL_T");
  if (moveOn || (word && CommandWordUpper == "CTRL_F4")) {
    handled = 1;
    RefreshRequest = 1;
    if (MTAGGED(file, tags)[0] == kCheckMark)
      tags.Delete();  // the entry MTAGGED found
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
    tags.Free();
    handled = 1;
    return 0;
  }
  return 0;
}

// ----------------------------------------------------------- MTAGCHECK ---

void MTAGCHECK(files::KeyedFile& file, RecordNumberList& tags) {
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

namespace {

// TAGALL's window around a run of records: the count shown as it grows, a key
// waiting ends the run with nothing tagged. run(count) hands each record to
// count(recno, tag), which tags it when `tag` is set and returns false when
// the run is to end.
template <class Run>
void TagCounting(Run&& run) {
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
  TagList.Free();
  run([&](std::uint32_t recno, bool tag) {
    ++gCount;
    if (gCount % kPollEvery == 1) {
      showCount();
      if (screen::KeyWaiting()) {
        screen::ReadKey();  // consumed
        TagList.Free();
        return false;
      }
    }
    if (tag) {
      TagList.entry = recno;
      TagList.AddNew();  // each record comes once
    }
    return true;
  });
  showCount();
}

}  // namespace

void TAGALL(files::KeyedFile& file, const files::Key& key, bool skipFirstEmpty) {
  TagCounting([&](auto&& count) {
    file.RecordNumbers(key, skipFirstEmpty, [&](std::uint32_t recno, bool firstEmpty) {
      return count(recno, !(skipFirstEmpty && firstEmpty));
    });
    if (files::ErrorCode() != 0) TagList.Free();  // a failed read tags nothing
  });
}

void TAGALL(const KeyOrderList& shown) {
  TagCounting([&](auto&& count) {
    for (std::size_t i = 0; i < shown.Size(); ++i) {
      if (shown.Gone(i)) continue;
      if (!count(shown.At(i), true)) return;
    }
  });
}

void UntagAll() { TagList.Free(); }

}  // namespace skelmar
