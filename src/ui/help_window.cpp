#include "ui/help_window.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/host/help_file.h"
#include "platform/screen/screen.h"
#include "platform/text/ascii.h"
#include "platform/text/utf8.h"
#include "ui/globals.h"

namespace skelmar {

namespace {

constexpr int kRows = 23, kCols = 78;  // the window, frame included
constexpr int kTextRows = kRows - 2;   // lines of text shown at once
constexpr int kTextCols = kCols - 4;
constexpr int kHue = 0x1F, kTitleHue = 0x1E, kHintHue = 0x17;

struct LoadedHelp {
  std::string name;
  std::optional<host::HelpFile> file;
};
LoadedHelp gHelp;

const host::HelpFile* HelpFileInUse() {
  std::string name = HelpFileName.str();
  if (name.empty()) name = "MAINHELP.HLP";
  if (gHelp.name != name || !gHelp.file) {
    gHelp.name = name;
    gHelp.file = host::HelpFile::Load(name);
  }
  return gHelp.file ? &*gHelp.file : nullptr;
}

// UTF-8 text of the help file as code page 437 bytes for the screen, a tab
// as a blank.
std::string ToScreenText(std::string_view s) {
  std::string out = text::Utf8ToCp437Shown(s);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

// Lays the topic's lines out for the window. Prose (lines that start with a
// letter) is joined into paragraphs and filled to the window's width; lines
// that start with a blank (tables, key lists) keep their layout and are only
// broken when they are too long, the continuation indented like the line.
std::vector<std::string> Wrap(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  auto fill = [&out](std::string text, std::size_t indent) {
    const std::string pad(indent, ' ');
    bool first = true;
    while (!text.empty()) {
      std::string line = first ? std::string{} : pad;
      std::size_t room = kTextCols - line.size();
      if (text.size() <= room) {
        out.push_back(line + text);
        break;
      }
      std::size_t cut = text.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) cut = room;
      out.push_back(line + text.substr(0, cut));
      std::size_t next = text.find_first_not_of(' ', cut);
      text = next == std::string::npos ? std::string{} : text.substr(next);
      first = false;
    }
  };
  std::string paragraph;
  for (const std::string& raw : lines) {
    std::string line = ToScreenText(raw);
    line.resize(text::TrimRight(line).size());
    const bool prose = !line.empty() && line.front() != ' ';
    if (prose) {
      paragraph += (paragraph.empty() ? "" : " ") + line;
      continue;
    }
    if (!paragraph.empty()) {
      fill(paragraph, 0);
      paragraph.clear();
    }
    if (line.empty()) {
      out.emplace_back();
      continue;
    }
    // Continuations of a table line line up with its second column.
    std::size_t indent = line.find_first_not_of(' ');
    std::size_t gap = line.find("  ", indent);
    std::size_t second = gap == std::string::npos ? indent : line.find_first_not_of(' ', gap);
    if (second == std::string::npos || second > kTextCols / 2) second = indent;
    fill(line, second);
  }
  if (!paragraph.empty()) fill(paragraph, 0);
  return out;
}

// clang-format off
const screen::ScreenDef kHelpWindow = screen::Screen(kRows, kCols).At(2, 2).Hue(kHue).Items({
    screen::Paint(1, 1, kRows, kCols).Hue(kHue),
});
// clang-format on

void DrawFrame(const std::string& title) {
  std::string top(kCols, static_cast<char>(223));
  std::string bottom(kCols, static_cast<char>(220));
  top.front() = top.back() = bottom.front() = bottom.back() = static_cast<char>(219);
  screen::SetHue(kHue);
  screen::Show(1, 1, top);
  screen::Show(kRows, 1, bottom);
  for (int r = 2; r < kRows; ++r) {
    screen::Show(r, 1, std::string(1, static_cast<char>(219)));
    screen::Show(r, kCols, std::string(1, static_cast<char>(219)));
  }
  std::string t = " " + ToScreenText(title).substr(0, kCols - 6) + " ";
  screen::SetHue(kTitleHue);
  screen::Show(1, (kCols - static_cast<int>(t.size())) / 2 + 1, t);
  const std::string hint = " Esc close   Up Down PgUp PgDn scroll   F1 next page ";
  screen::SetHue(kHintHue);
  screen::Show(kRows, (kCols - static_cast<int>(hint.size())) / 2 + 1, hint);
  screen::ResetHue();
}

}  // namespace

namespace {

// One page of help: the topic's title and lines, or a note when the file or
// the topic is missing.
void LoadPage(const std::string& topicName, std::string& title, std::vector<std::string>& text) {
  const host::HelpFile* hf = HelpFileInUse();
  const host::HelpTopic* topic = hf ? hf->find(topicName) : nullptr;
  if (!hf) {
    title = "Help";
    text = {"The help file " + gHelp.name + " was not found.", "",
            "Skelmar looks for it in the current directory, beside the",
            "program, and where the program was installed."};
  } else if (!topic) {
    title = "Help";
    text = {"There is no help for this place" +
                (topicName.empty() ? std::string(".") : " (" + topicName + ")."),
            "", "Press Esc to go back."};
  } else {
    title = topic->title.empty() ? topic->name : topic->title;
    text = topic->lines;
  }
}

}  // namespace

void ShowHelp(const std::string& topicName) {
  // F1 in the help window turns to the next page: the topic asked for, the
  // overview, keys and clicks, typing in fields.
  std::vector<std::string> pages{topicName};
  for (const char* general : {"MAINHELP", "KEYS", "TYPING"})
    if (topicName != general) pages.push_back(general);
  std::size_t page = 0;

  screen::Window w(kHelpWindow);
  screen::HideCursor();
  std::string title;
  std::vector<std::string> text, lines;
  int top = 0, maxTop = 0;
  auto turnTo = [&](std::size_t p) {
    page = p;
    title.clear();
    text.clear();
    LoadPage(pages[page], title, text);
    lines = Wrap(text);
    top = 0;
    maxTop = std::max(0, static_cast<int>(lines.size()) - kTextRows);
    DrawFrame(title);
  };
  turnTo(0);
  for (;;) {
    screen::SetHue(kHue);
    for (int r = 0; r < kTextRows; ++r) {
      std::string l = top + r < static_cast<int>(lines.size()) ? lines[top + r] : std::string{};
      l.resize(kTextCols, ' ');
      screen::Show(r + 2, 3, l);
    }
    std::string more = top < maxTop ? std::string(1, static_cast<char>(25)) : " ";
    std::string less = top > 0 ? std::string(1, static_cast<char>(24)) : " ";
    screen::Show(2, kCols - 1, less);
    screen::Show(kRows - 1, kCols - 1, more);
    int key = screen::ReadKey();
    if (key == keys::Esc || key == keys::Enter || key == keys::CtrlEnter || key == keys::CtrlEsc)
      break;
    if (key == keys::F(1))
      turnTo((page + 1) % pages.size());
    else if (key == keys::Down)
      top = std::min(maxTop, top + 1);
    else if (key == keys::Up)
      top = std::max(0, top - 1);
    else if (key == keys::PgDn)
      top = std::min(maxTop, top + kTextRows);
    else if (key == keys::PgUp)
      top = std::max(0, top - kTextRows);
    else if (key == keys::Home || key == keys::CtrlHome || key == keys::CtrlPgUp)
      top = 0;
    else if (key == keys::End || key == keys::CtrlEnd || key == keys::CtrlPgDn)
      top = maxTop;
  }
}

void InstallHelp() {
  screen::SetHelpHook([](const std::string& topic) { ShowHelp(topic); });
}

void ForgetHelpFile() { gHelp = LoadedHelp{}; }

}  // namespace skelmar
