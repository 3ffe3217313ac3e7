#include "reports/check_report.h"

#include "output/report_writer.h"
#include "platform/files/fixed.h"
#include "store/records.h"
#include "ui/globals.h"

namespace skelmar::reports {

namespace {

using namespace output;

constexpr int kSingle = 196;  // single horizontal rule (code page 437)
constexpr int kDouble = 205;  // double horizontal rule
constexpr int kBodyLength = 51;
constexpr int kProbeLength = 59;

// The heading of the kind being printed.
FixedString<50> gKindTitle;

struct CheckLayout {
  Structure pageHeader, kindHeader, detail, gap, clean, closing, pageFooter;
};

// clang-format off
CheckLayout MakeLayout() {
  CheckLayout r;
  r.pageHeader = Image({Blanks(31), Lit("Check of the List"), LF, CR,
                        Blanks(36), Date(TodayDate), LF, LF, CR,
                        Lit("Name"), Blanks(28), Lit("Frequency"), Blanks(3), Lit("Bank"), Blanks(2),
                        Lit("Channel"), Blanks(3), Lit("Service"), LF, CR,
                        Code(kDouble, 80), CR, LF, CR});
  r.kindHeader = Image({Copy(gKindTitle, 50), LF, CR,
                        Code(kSingle, 50), CR, LF, CR});
  r.detail     = Image({Copy(SCA.NAME, 30), Blanks(2), Number(SCA.FREQ, "@n9.4"), Blanks(4),
                        Number(SCA.BANK, "@n3"), Blanks(4), Number(SCA.CHANNEL, "@n3"), Blanks(5),
                        Copy(SCA.SERVABVR, 5), CR, LF, CR});
  r.gap        = Image({CR, LF, CR});
  r.clean      = Image({Lit("Nothing found: the list is clean."), CR, LF, CR});
  r.closing    = Image({CR});
  r.pageFooter = Image({LF, CR, Lit("Page"), Blanks(1), Number(ReportPage, "@n3").Grows(),
                        CR, LF, LF, CR, FF, CR});
  return r;
}
// clang-format on

}  // namespace

int RunCheckReport(RunSide& side, const std::string* device, const ScannerLimits& limits) {
  if (!side.Ask()) return 0;
  CheckLayout layout = MakeLayout();
  Report report(kBodyLength, &layout.pageHeader, &layout.pageFooter, &ReportLine, &ReportPage,
                device);
  if (side.Descriptor() >= 0) report.WriteTo(side.Descriptor());
  side.Begin();
  CheckResult result;
  bool read = CheckList(limits, &result);
  const bool probed = side.Probe(kProbeLength, device);
  report.Open();  // without the probe it fails as the probe did, and says why
  bool stopped = false;
  if (probed && read) {
    const Finding* previous = nullptr;
    for (const Finding& f : result.findings) {
      if (report.failed() || stopped || !read) break;
      if (previous) report.Print(layout.gap);
      if (!previous || previous->kind != f.kind) {
        gKindTitle = FindingTitle(f.kind);
        report.Print(layout.kindHeader);
      }
      previous = &f;
      for (std::uint32_t recno : f.records) {
        if (side.Stop()) {
          stopped = true;
          break;
        }
        SCANDATA.Get(recno);
        if (files::ErrorCode() != 0) {
          result.failedFile = &SCANDATA;
          result.failedCode = files::ErrorCode();
          result.failedDetail = files::ErrorDetail();
          read = false;
          break;
        }
        report.Print(layout.detail);
      }
    }
    if (!stopped && read && !report.failed())
      report.Print(result.findings.empty() ? layout.clean : layout.closing);
  }
  report.Close();
  side.End();
  if (report.failed()) {
    side.Failed(report);
    return report.error();
  }
  if (!read) {
    side.ReadFailed(*result.failedFile, result.failedCode, result.failedDetail);
    return result.failedCode;
  }
  side.Finished();
  return 0;
}

}  // namespace skelmar::reports
