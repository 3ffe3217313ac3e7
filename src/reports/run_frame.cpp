#include "reports/run_frame.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/files/error_map.h"
#include "platform/files/keyed_file.h"
#include "platform/text/ascii.h"
#include "reports/report_plans.h"
#include "store/records.h"
#include "ui/globals.h"

namespace skelmar::reports {

namespace {

using files::KeyedFile;

// A value of the filter or break field: a text or a frequency.
struct FieldValue {
  std::string text;
  std::int64_t units = 0;
};

// The value of the field now in the record buffers.
FieldValue ValueOf(On field) {
  switch (field) {
    case On::Frequency:
      return {{}, SCA.FREQ.units()};
    case On::State:
      return {std::string(SCA.STATE.view()), 0};
    case On::Service:
      return {std::string(SCA.SERVABVR.view()), 0};
    case On::Description:
      return {std::string(SER.SERV.view()), 0};
    case On::None:
      break;
  }
  return {};
}

// The service descriptions of the codes met in this run. The service list
// does not change while a report runs, so each code is read once.
class ServiceLookup {
 public:
  // The record's service into the SER buffer (cleared when there is none),
  // and its description into the report's text field. False when the
  // service list could not be read.
  bool LookUp() {
    const std::string code = text::UpperAscii(text::TrimRight(SCA.SERVABVR.view()));
    auto it = cache_.find(code);
    if (it == cache_.end()) {
      SER.ABVR = SCA.SERVABVR.view();
      SERLIST.Get(SerlistRecord::SABVR);
      if (files::ErrorCode() == files::kRecordNotFound)
        SERLIST.Clear();
      else if (files::ErrorCode() != 0)
        return false;
      it = cache_.emplace(code, SER).first;
    } else {
      SER = it->second;
    }
    Texts().service = SER.SERV.view();
    return true;
  }

 private:
  std::unordered_map<std::string, SerlistRecord> cache_;
};

// One label of the standard bank report: leading blanks removed, 10 wide.
void AssignLabel(FixedString<10>& label, std::string_view text) {
  const std::string_view t = text::TrimLeft(text);
  if (t.empty())
    label.clear();  // a blank label (the settings' default)
  else
    label = t;
}

class Run {
 public:
  Run(const ReportPlan& plan, RunSide& side, const std::string* device)
      : plan_(plan),
        side_(side),
        device_(device),
        layout_(MakeLayout(plan.id)),
        report_(layout_.bodyLength, &layout_.pageHeader, &layout_.pageFooter, &ReportLine,
                &ReportPage, device) {}

  int Go() {
    if (!side_.Ask()) return 0;
    if (side_.Descriptor() >= 0) report_.WriteTo(side_.Descriptor());
    side_.Begin();
    ClearBuffer();
    const bool probed = side_.Probe(layout_.probeLength, device_);
    Position();
    Read read = probed ? ReadStep() : Read::Done;
    if (!probed) {
      report_.Open();  // fails as the probe did, and says why
    } else if (read != Read::Stopped) {
      if (read == Read::Done && plan_.filter != On::None) PutFilter(saved_);
      report_.Open();
      if (layout_.grouped && !GroupHeader()) read = Read::Failed;
      while (read == Read::Record && !report_.failed()) {
        report_.Print(layout_.detail);
        read = ReadStep();
        if (read == Read::Record && layout_.grouped && !Same(BreakValue(), group_)) {
          report_.Print(layout_.groupFooter);
          if (!GroupHeader()) read = Read::Failed;
        }
      }
      if (read == Read::Done && !report_.failed()) {
        if (layout_.grouped) report_.Print(layout_.groupFooter);
        report_.Print(layout_.closing);
      }
    }
    report_.Close();
    file().ReleaseCache(*plan_.key);
    side_.End();
    if (report_.failed()) {
      side_.Failed(report_);
      return report_.error();
    }
    if (failedFile_) {
      side_.ReadFailed(*failedFile_, failedCode_, failedDetail_);
      return failedCode_;
    }
    side_.Finished();
    return 0;
  }

 private:
  // Failed: a read failed other than at the end of the key.
  enum class Read { Record, Done, Stopped, Failed };

  KeyedFile& file() const { return *plan_.file; }

  // Blanks and zeros, the filter value kept.
  void ClearBuffer() {
    if (plan_.filter != On::None) saved_ = FilterValue();
    file().Clear();
    if (plan_.filter != On::None) PutFilter(saved_);
  }

  // The whole key is read once: the keyed-file service is told so.
  void Position() {
    file().Cache(*plan_.key, 1.0);
    if (plan_.filter == On::None)
      file().Set(*plan_.key);
    else
      file().Set(*plan_.key, *plan_.key);
  }

  // The end of the key and a read that fails are told apart: EOF reports
  // the end with no error set, a damaged page with its error.
  Read ReadStep() {
    Read r = Read::Done;
    for (;;) {
      files::SetError(0);  // a service code not found is not the read's
      if (file().Eof()) {
        if (files::ErrorCode() != 0) r = ReadFailure(file());
        break;
      }
      if (side_.Stop()) {
        r = Read::Stopped;
        break;
      }
      file().Next();
      if (files::ErrorCode() != 0) {
        r = ReadFailure(file());
        break;
      }
      if (plan_.filter != On::None && !Same(FilterValue(), saved_)) break;
      if (plan_.bankOnly && SCA.BANK == 0) continue;
      if (plan_.service == LookUp::InRead && !services_.LookUp()) {
        r = ReadFailure(SERLIST);
        break;
      }
      r = Read::Record;
      break;
    }
    if (plan_.labels) {
      AssignLabel(Texts().label1, DEF.USER1.view());
      AssignLabel(Texts().label2, DEF.USER2.view());
    }
    return r;
  }

  bool GroupHeader() {
    if (plan_.service == LookUp::InGroupHeader && !services_.LookUp()) {
      ReadFailure(SERLIST);
      return false;
    }
    report_.Print(layout_.groupHeader);
    group_ = BreakValue();
    return true;
  }

  // The service's error, kept for the end of the run.
  Read ReadFailure(KeyedFile& f) {
    failedFile_ = &f;
    failedCode_ = files::ErrorCode();
    failedDetail_ = files::ErrorDetail();
    return Read::Failed;
  }

  FieldValue FilterValue() const { return ValueOf(plan_.filter); }
  void PutFilter(const FieldValue& v) {
    switch (plan_.filter) {
      case On::Frequency:
        SCA.FREQ.setUnits(v.units);
        break;
      case On::State:
        SCA.STATE = v.text;
        break;
      case On::Service:
        SCA.SERVABVR = v.text;
        break;
      case On::Description:  // never a filter
      case On::None:
        break;
    }
  }

  FieldValue BreakValue() const { return ValueOf(plan_.groupBreak); }

  static bool Same(const FieldValue& a, const FieldValue& b) {
    return a.units == b.units && SameKeyText(a.text, b.text);
  }

  const ReportPlan& plan_;
  RunSide& side_;
  const std::string* device_;
  ReportLayout layout_;
  output::Report report_;
  ServiceLookup services_;
  FieldValue saved_, group_;
  KeyedFile* failedFile_ = nullptr;  // the file a read failed in
  int failedCode_ = 0;
  std::string failedDetail_;
};

}  // namespace

bool SameKeyText(std::string_view a, std::string_view b) {
  return text::SameFolded(text::TrimRight(a), text::TrimRight(b));
}

bool RunSide::Probe(int bodyLength, const std::string* device) {
  return output::ProbeDevice(bodyLength, device);
}

int RunFrame(ReportId id, RunSide& side, const std::string* device) {
  Run run(PlanOf(id), side, device);
  return run.Go();
}

}  // namespace skelmar::reports
