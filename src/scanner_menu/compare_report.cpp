#include "scanner_menu/compare_report.h"

#include <algorithm>
#include <optional>

#include "exchange/text.h"
#include "output/report_writer.h"
#include "platform/files/keyed_file.h"
#include "ui/globals.h"

namespace skelmar {

namespace {

using namespace output;

constexpr int kDouble = 205;  // double horizontal rule (code page 437)
constexpr int kBodyLength = 51;
constexpr int kProbeLength = 59;

// The columns of a channel's line, and their widths.
struct Line {
  std::string bank, channel, side, name, frequency, mode, tone, delay, flags;
};
Line gLine;
// The scanner and the count at the end.
std::string gScanner, gText;

// clang-format off
constexpr int kBankW = 5, kChanW = 6, kSideW = 9, kNameW = 18, kFreqW = 11, kModeW = 5,
              kToneW = 9, kDelayW = 6, kFlagsW = 8;
// clang-format on

struct CompareLayout {
  Structure pageHeader, channel, gap, leftOutHeader, text, closing, pageFooter;
};

// clang-format off
CompareLayout MakeLayout() {
  CompareLayout r;
  r.pageHeader    = Image({Blanks(27), Lit("The Scanner and the List"), LF, CR,
                           Blanks(36), Date(TodayDate), LF, CR,
                           Copy(gScanner, 78), LF, LF, CR,
                           Lit("Bank Chan  Side     Name              Frequency  Mode Tone     "
                               "Delay Flags"), LF, CR,
                           Code(kDouble, 80), CR, LF, CR});
  r.channel       = Image({Copy(gLine.bank, kBankW), Copy(gLine.channel, kChanW),
                           Copy(gLine.side, kSideW), Copy(gLine.name, kNameW),
                           Copy(gLine.frequency, kFreqW), Copy(gLine.mode, kModeW),
                           Copy(gLine.tone, kToneW), Copy(gLine.delay, kDelayW),
                           Copy(gLine.flags, kFlagsW), CR, LF, CR});
  r.gap           = Image({CR, LF, CR});
  r.leftOutHeader = Image({Lit("Entries the scanner cannot hold:"), CR, LF, CR});
  r.text          = Image({Copy(gText, 78), CR, LF, CR});
  r.closing       = Image({CR});
  r.pageFooter    = Image({LF, CR, Lit("Page"), Blanks(1), Number(ReportPage, "@n3").Grows(),
                           CR, LF, LF, CR, FF, CR});
  return r;
}
// clang-format on

std::string Right(int value, int width) {
  std::string s = std::to_string(value);
  return std::string(s.size() < std::size_t(width) ? width - s.size() : 0, ' ') + s;
}

std::string ToneText(int code) {
  if (code == 0) return "";
  if (code == 127) return "search";
  if (code == 240) return "no tone";
  if (std::optional<std::string> t = scanner::CtcssTone(code)) return *t;
  if (std::optional<std::string> d = scanner::DcsCode(code)) return "D" + *d;
  return std::to_string(code);
}

// One side of channel n: the bank and channel on the list's line only.
void Fill(int n, const char* side, const scanner::Channel* c, bool first) {
  gLine = Line{};
  if (first) {
    gLine.bank = Right((n - 1) / scanner::kChannelsPerBank + 1, 4);
    gLine.channel = Right((n - 1) % scanner::kChannelsPerBank + 1, 4);
  }
  gLine.side = side;
  if (!c || c->empty()) {
    gLine.name = "(empty)";
    return;
  }
  gLine.name = c->name;
  const std::string f = exchange::FormatFrequency(c->units);
  gLine.frequency = std::string(f.size() < 9 ? 9 - f.size() : 0, ' ') + f;
  gLine.mode = c->modulation;
  gLine.tone = ToneText(c->tone);
  gLine.delay = Right(c->delay, 5);
  if (c->lockout) gLine.flags = "L/O";
  if (c->priority) gLine.flags += gLine.flags.empty() ? "Pri" : " Pri";
}

}  // namespace

int RunCompareReport(reports::RunSide& side, const std::string* device,
                     const scanner::ListChannels& list,
                     const std::string& scanner,
                     const std::function<bool(std::vector<scanner::Channel>*)>& readScanner) {
  if (!side.Ask()) return 0;
  std::vector<scanner::Channel> current;
  if (!readScanner(&current)) return 0;
  current.resize(scanner::kChannels + 1);
  const scanner::WritePlan plan =
      scanner::PlanWrite(current, list.channels, 1, scanner::kChannels / scanner::kChannelsPerBank);
  std::vector<const scanner::Channel*> wanted(scanner::kChannels + 1, nullptr);
  for (const scanner::Channel& c : list.channels)
    if (c.index >= 1 && c.index <= scanner::kChannels) wanted[c.index] = &c;
  std::vector<int> differ = plan.erase;
  for (const scanner::Channel& c : plan.write) differ.push_back(c.index);
  std::sort(differ.begin(), differ.end());

  gScanner = scanner;
  CompareLayout layout = MakeLayout();
  Report report(kBodyLength, &layout.pageHeader, &layout.pageFooter, &ReportLine, &ReportPage,
                device);
  if (side.Descriptor() >= 0) report.WriteTo(side.Descriptor());
  side.Begin();
  const bool probed = side.Probe(kProbeLength, device);
  report.Open();  // without the probe it fails as the probe did, and says why
  bool stopped = false;
  if (probed) {
    for (int n : differ) {
      if (report.failed()) break;
      if (side.Stop()) {
        stopped = true;
        break;
      }
      Fill(n, "List", wanted[n], true);
      report.Print(layout.channel);
      Fill(n, "Scanner", &current[n], false);
      report.Print(layout.channel);
      report.Print(layout.gap);
    }
    if (!stopped && !list.leftOut.empty() && !report.failed()) {
      report.Print(layout.leftOutHeader);
      for (const std::string& e : list.leftOut) {
        if (report.failed()) break;
        if (side.Stop()) {
          stopped = true;
          break;
        }
        gText = "  " + e;
        report.Print(layout.text);
      }
    }
    if (!stopped && !report.failed()) {
      const std::size_t n = differ.size();
      gText = n == 0 ? "The scanner holds what the list would program: nothing differs."
                     : std::to_string(n) + (n == 1 ? " channel differs" : " channels differ") +
                           ", " + std::to_string(plan.unchanged) + " the same.";
      report.Print(layout.gap);
      report.Print(layout.text);
      report.Print(layout.closing);
    }
  }
  report.Close();
  side.End();
  if (report.failed()) {
    side.Failed(report);
    return report.error();
  }
  side.Finished();
  return 0;
}

}  // namespace skelmar
