#include "viewer/viewer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/screen/keyboard.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "ui/globals.h"

namespace skelmar::viewer {

namespace {

// The file's lines without their control bytes (CR, LF, FF).
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  char c;
  while (in.get(c)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (static_cast<unsigned char>(c) >= 32) {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void MTVIEW() {
  if (ReportTarget.str() != "Sc" && ReportTarget.str() != "SC") return;
  const std::string path = ReportDevice;
  const std::vector<std::string> lines = Lines(path);
  {
    screen::ScreenDef def = screen::Screen(25, 80).At(1, 1).Hue(0x07);
    screen::Window window(def);
    const int rows = 24;
    int top = 0;
    for (;;) {
      screen::Blank(1, 1, 25, 80);
      for (int r = 0; r < rows && top + r < static_cast<int>(lines.size()); ++r)
        screen::Show(r + 1, 1, lines[static_cast<std::size_t>(top + r)].substr(0, 80));
      screen::Show(25, 1, "Up/Down PgUp/PgDn scroll   Esc leaves");
      const int key = screen::Ask();
      const int last =
          lines.size() > static_cast<std::size_t>(rows) ? static_cast<int>(lines.size()) - rows : 0;
      if (key == keys::Esc || key == keys::Enter) break;
      if (key == keys::Down && top < last) ++top;
      if (key == keys::Up && top > 0) --top;
      if (key == keys::PgDn) top = std::min(last, top + rows);
      if (key == keys::PgUp) top = std::max(0, top - rows);
    }
  }
  std::remove(path.c_str());
}

}  // namespace skelmar::viewer
