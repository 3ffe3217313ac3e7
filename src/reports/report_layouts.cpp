#include "reports/report_layouts.h"

#include "store/records.h"
#include "ui/globals.h"

namespace skelmar::reports {

using namespace output;

namespace {

// Code page 437 box and rule codes of the layouts.
// clang-format off
constexpr int kSingle      = 196;  // single horizontal rule
constexpr int kDouble      = 205;  // double horizontal rule
constexpr int kUpperHalf   = 223;  // upper half block
constexpr int kTopLeft     = 218, kTopRight    = 191;  // single box corners
constexpr int kBottomLeft  = 192, kBottomRight = 217;
constexpr int kVertical    = 179;  // single vertical rule
constexpr int kDTopLeft    = 201, kDTopRight    = 187;  // double box corners
constexpr int kDBottomLeft = 200, kDBottomRight = 188;
constexpr int kDVertical   = 186;  // double vertical rule
// clang-format on

Piece Service() { return Copy(Texts().service, 20); }
Piece PageNumber() { return Number(ReportPage, "@n3").Grows(); }

// The page footer most listings share: LF, CR, "Page", [page], CR, LF, LF, CR, FF, CR.
Structure ListingFooter() {
  return Image({LF, CR, Lit("Page"), Blanks(1), PageNumber(), CR, LF, LF, CR, FF, CR});
}
// The page footer of PRSELSTATE and PRINSC: no leading line.
Structure ShortFooter() {
  return Image({Lit("Page"), Blanks(1), PageNumber(), CR, LF, LF, CR, FF, CR});
}
Structure Closing() { return Image({CR}); }

// clang-format off
ReportLayout NameReport() {
  ReportLayout r;
  r.bodyLength = 51;
  r.pageHeader = Image({Blanks(34), Lit("Data By Name"), LF, CR,
                        Blanks(36), Date(TodayDate), LF, LF, CR,
                        Lit("Name"), Blanks(30), Lit("Frequency"), Blanks(4), Lit("Service"), Blanks(15), Lit("State"), LF, CR,
                        Code(kDouble, 80), CR, LF, CR});
  r.detail     = Image({Copy(SCA.NAME, 30), Blanks(4), Number(SCA.FREQ, "@n9.4"), Blanks(4), Service(), Blanks(4),
                        Copy(SCA.STATE, 2), CR, LF, CR});
  r.closing    = Closing();
  r.pageFooter = ListingFooter();
  return r;
}

ReportLayout FrequencyReport(bool selected) {
  ReportLayout r;
  r.bodyLength = 53;
  r.grouped = true;
  r.pageHeader  = Image({Blanks(32), Lit("Data By Frequency"), LF, CR,
                         Blanks(35), Date(TodayDate), CR, LF, LF, CR});
  const Piece heading = selected
      ? Lit("Name" + std::string(28, ' ') + "Service" + std::string(15, ' ') + "City" + std::string(17, ' ') + "State")
      : Lit("Name" + std::string(28, ' ') + "Service" + std::string(16, ' ') + "City" + std::string(15, ' ') + "State");
  r.groupHeader = Image({Code(kTopLeft), Code(kSingle, 14), Code(kTopRight), LF, CR,
                         Code(kVertical), Blanks(2), Number(SCA.FREQ, "@n9.4"), Blanks(3), Code(kVertical), LF, CR,
                         Code(kBottomLeft), Code(kSingle, 14), Code(kBottomRight), LF, CR,
                         heading, LF, CR,
                         Code(kDouble, 80), CR, LF, CR});
  r.detail      = Image({Copy(SCA.NAME, 30), Blanks(2), Service(), Blanks(2), Copy(SCA.CITY, 20), Blanks(2),
                         Copy(SCA.STATE, 2), CR, LF, CR});
  r.groupFooter = selected ? Image({CR, LF, CR})
                           : Image({Code(kUpperHalf, 80), CR, LF, CR});
  r.closing     = Closing();
  r.pageFooter  = ListingFooter();
  return r;
}

ReportLayout StateReport(bool selected) {
  ReportLayout r;
  r.bodyLength = selected ? 54 : 53;
  r.grouped = true;
  r.pageHeader  = Image({Blanks(34), Lit("Data By State"), LF, CR,
                         Blanks(36), Date(TodayDate), CR, LF, LF, CR});
  r.groupHeader = Image({Code(kTopLeft), Code(kSingle, 4), Code(kTopRight), LF, CR,
                         Code(kVertical), Blanks(1), Copy(SCA.STATE, 2), Blanks(1), Code(kVertical), LF, CR,
                         Code(kBottomLeft), Code(kSingle, 4), Code(kBottomRight), LF, CR,
                         Lit("Name"), Blanks(27), Lit("Frequency"), Blanks(2), Lit("City"), Blanks(17), Lit("Service"), LF, CR,
                         Code(kDouble, 83), CR, LF, CR});
  r.detail      = Image({Copy(SCA.NAME, 30), Blanks(1), Number(SCA.FREQ, "@n9.4"), Blanks(2), Copy(SCA.CITY, 20),
                         Blanks(1), Service(), CR, LF, CR});
  r.groupFooter = Image({Code(kUpperHalf, 83), CR, LF, CR});
  r.closing     = Closing();
  r.pageFooter  = selected ? ShortFooter() : ListingFooter();
  return r;
}

ReportLayout ServiceReport() {
  ReportLayout r;
  r.bodyLength = 52;
  r.grouped = true;
  r.pageHeader  = Image({Blanks(26), Lit("Tarsivellmorquin Data By Service"), LF, CR,
                         Blanks(36), Date(TodayDate), LF, LF, CR,
                         Code(kDouble, 79), CR, LF, CR});
  r.groupHeader = Image({Code(kTopLeft), Code(kSingle, 22), Code(kTopRight), LF, CR,
                         Code(kVertical), Blanks(1), Service(), Blanks(1), Code(kVertical), LF, CR,
                         Code(kBottomLeft), Code(kSingle, 22), Code(kBottomRight), CR, LF, CR});
  r.detail      = Image({Copy(SCA.NAME, 30), Blanks(6), Number(SCA.FREQ, "@n9.4"), Blanks(4), Lit("City -"), Blanks(1),
                         Copy(SCA.CITY, 20), LF, CR,
                         Blanks(3), Lit("Monitored -"), Blanks(1), Copy(SCA.MONITOR, 1), Blanks(1), Date(SCA.DATE), Blanks(5),
                         Lit("County -"), Blanks(1), Copy(SCA.COUNTY, 20), Blanks(2), Lit("State -"), Blanks(1),
                         Copy(SCA.STATE, 2), LF, CR,
                         Code(kSingle, 79), CR, LF, CR});
  r.groupFooter = Image({CR});
  r.closing     = Closing();
  r.pageFooter  = ListingFooter();
  return r;
}

ReportLayout ServiceCodeList() {
  ReportLayout r;
  r.bodyLength = 55;
  r.grouped = true;
  r.pageHeader  = Image({Blanks(33), Lit("Service Listing"), LF, CR,
                         Blanks(36), Date(TodayDate), CR, LF, CR});
  r.groupHeader = Image({Lit("Serivce"), Blanks(16), Lit("Service Code"), LF, CR,
                         Code(kSingle, 20), Blanks(3), Code(kSingle, 12), CR, LF, CR});
  r.detail      = Image({Copy(SER.SERV, 20), Blanks(6), Copy(SER.ABVR, 5), CR, LF, CR});
  r.groupFooter = Image({CR});
  r.closing     = Closing();
  r.pageFooter  = ShortFooter();
  return r;
}

ReportLayout BankStandard() {
  ReportLayout r;
  r.bodyLength = 54;
  r.pageHeader = Image({Blanks(31), Lit("Bank/Channel Report"), LF, LF, CR,
                        Lit("Bank"), Blanks(2), Lit("Channel"), Blanks(2), Lit("Name"), Blanks(28), Lit("Frequency"), Blanks(2),
                        Copy(Texts().label1, 10), Blanks(2), Copy(Texts().label2, 10), LF, CR,
                        Code(kSingle, 4), Blanks(2), Code(kSingle, 7), Blanks(2), Code(kSingle, 30), Blanks(2),
                        Code(kSingle, 9), Blanks(2), Code(kSingle, 10), Blanks(2), Code(kSingle, 10), CR, LF, CR});
  r.detail     = Image({Number(SCA.BANK, "@n2"), Blanks(6), Number(SCA.CHANNEL, "@n3"), Blanks(4), Copy(SCA.NAME, 30),
                        Blanks(2), Number(SCA.FREQ, "@n9.4"), Blanks(2), Copy(SCA.USER1, 10), Blanks(2),
                        Copy(SCA.USER2, 10), CR, LF, CR});
  r.closing    = Closing();
  r.pageFooter = Image({CR, LF, CR, FF, CR});
  return r;
}

ReportLayout BankPocket() {
  ReportLayout r;
  r.bodyLength = 73;
  r.probeLength = 77;
  r.pageHeader = Image({Copy(DEF.CONDON, 20).Control(), Blanks(1), Copy(DEF.LINE8, 20).Control(), LF, CR,
                        Code(kDTopLeft), Code(kDouble, 45), Code(kDTopRight), LF, CR,
                        Code(kDVertical), Lit("Bank"), Blanks(2), Lit("Channel"), Blanks(2), Lit("Name"), Blanks(26),
                        Code(kDVertical), CR, LF, CR});
  r.detail     = Image({Code(kDVertical), Number(SCA.BANK, "@n2"), Lit("....."), Number(SCA.CHANNEL, "@n3"), Lit("....."),
                        Copy(SCA.NAME, 30), Code(kDVertical), CR, LF, CR});
  r.closing    = Image({Code(kDBottomLeft), Code(kDouble, 45), Code(kDBottomRight), CR, LF, CR});
  r.pageFooter = Image({Copy(DEF.CONDOFF, 20).Control(), Blanks(1), Copy(DEF.LINE6, 20).Control(), CR, LF, CR, FF, CR});
  return r;
}
// clang-format on

}  // namespace

ReportTexts& Texts() {
  static ReportTexts t = [] {
    ReportTexts x;
    x.service.clear();
    x.label1.clear();
    x.label2.clear();
    return x;
  }();
  return t;
}

ReportLayout MakeLayout(ReportId id) {
  switch (id) {
    case ReportId::Name:
      return NameReport();
    case ReportId::Frequency:
      return FrequencyReport(false);
    case ReportId::SelectedFrequency:
      return FrequencyReport(true);
    case ReportId::State:
      return StateReport(false);
    case ReportId::SelectedState:
      return StateReport(true);
    case ReportId::Service:
    case ReportId::SelectedService:
      return ServiceReport();
    case ReportId::ServiceCodes:
      return ServiceCodeList();
    case ReportId::BankStandard:
      return BankStandard();
    case ReportId::BankPocket:
      break;
  }
  return BankPocket();
}

}  // namespace skelmar::reports
