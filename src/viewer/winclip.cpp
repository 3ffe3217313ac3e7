#include "viewer/winclip.h"

#include <optional>

#include "platform/term/backend.h"
#include "platform/text/cp437.h"
#include "platform/text/utf8.h"
#include "ui/stop.h"

namespace skelmar::viewer {

namespace {

struct Staging {
  bool open = false;
  std::string text;
};

Staging gStaging;
std::string gLastRoute;
std::optional<host::ClipEnvironment> gEnv;

host::ClipEnvironment Env() { return gEnv ? *gEnv : host::ClipEnvironment::Process(); }

bool RouteExists() { return !host::ClipRoutes(Env()).empty(); }

}  // namespace

char WINCLIP(char mode, std::string_view text) {
  switch (mode) {
    case 'T':
      return RouteExists() ? 'X' : ' ';
    case 'O':
      gStaging = Staging{};
      if (!RouteExists()) return ' ';
      gStaging.open = true;
      return 'X';
    case 'W':
      if (!gStaging.open) {
        STOP("CLIPBOARD TEXT WRITTEN BEFORE IT WAS OPENED");
        return ' ';
      }
      if (gStaging.text.size() + text.size() > kClipCapacity) return ' ';
      gStaging.text.append(text);
      return 'X';
    case 'S': {
      gLastRoute.clear();
      if (!gStaging.open) return ' ';
      const std::string staged = std::move(gStaging.text);
      gStaging = Staging{};
      const host::ClipResult r = host::CopyToClipboard(
          staged, Env(), [](std::string_view bytes) { return term::Current().Passthrough(bytes); });
      if (!r.ok) {
        STOP("ERROR IN CLIPBOARD TRANSFER", r.error);
        return ' ';
      }
      gLastRoute = r.route;
      return 'X';
    }
    default:
      return ' ';
  }
}

const std::string& LastClipRoute() { return gLastRoute; }

std::string ClipboardText(std::string_view line) {
  std::string out;
  out.reserve(line.size() + 1);
  for (char ch : line) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x7F)
      text::AppendUtf8(out, text::Cp437ToUnicode(c));
    else if (c >= 0x20 || c == '\t')
      out += ch;
  }
  out += '\n';
  return out;
}

void SetClipEnvironment(host::ClipEnvironment env) { gEnv = std::move(env); }
void ResetClipEnvironment() { gEnv.reset(); }

}  // namespace skelmar::viewer
