// The ten reports' structures, declared as their layout tables read: each
// structure is its pieces in order (literal text, blanks, code page 437
// codes, CR, LF, FF, and fields with their sources and widths), so a line of
// the table and a line here say the same bytes.
#pragma once

#include <cstdint>

#include "output/report_writer.h"
#include "platform/files/fixed.h"

namespace skelmar::reports {

// Each report has its row in the plan table (report_plans.cpp), in this order.
enum class ReportId : std::uint8_t {
  Name,               // RPT_NAME
  Frequency,          // RPT_FREQ
  SelectedFrequency,  // PRSELFREQ
  State,              // RPT_STATE
  SelectedState,      // PRSELSTATE
  Service,            // RPT_SERVICE
  SelectedService,    // PRSEL_SERV
  ServiceCodes,       // PRINSC
  BankStandard,       // BANKSTD
  BankPocket,         // BANKPOCKET
};

// What one report prints. A report without groups leaves the group header
// and footer empty.
struct ReportLayout {
  int bodyLength = 0;
  int probeLength = 59;  // body length of the probe sent before the report
  bool grouped = false;
  output::Structure pageHeader, groupHeader, detail, groupFooter, closing, pageFooter;
};

// A fresh copy of the report's structures (their images are the writer's
// buffers, so each run has its own).
ReportLayout MakeLayout(ReportId id);

// The report's own text fields, assigned before a structure prints: the
// service description of a detail or group header (from SER.SERV), and the
// user field labels of the standard bank report (from DEF.USER1 and
// DEF.USER2, left-justified, cut to 10).
struct ReportTexts {
  FixedString<20> service;
  FixedString<10> label1, label2;
};
ReportTexts& Texts();

}  // namespace skelmar::reports
