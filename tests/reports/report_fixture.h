// Reports over a small frequency list made by the test, in a fresh current
// directory: the record files are created, today is 12/24/26, and Report()
// writes a report through the batch entry and returns its bytes.
//
// A new test writes the expected page in the page form of pictures.h
// (PageIs); older ones spell the bytes out with the few helpers here (blanks,
// code page 437 codes, a text padded to its field's width).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "reports/batch_report.h"
#include "store/records.h"
#include "test_dir.h"
#include "ui/globals.h"

namespace skelmar::testing {

using reports::ReportId;

// clang-format off
inline const std::string CR = "\r", LF = "\n", FF = "\f";
// clang-format on
inline std::string B(int n) { return std::string(static_cast<std::size_t>(n), ' '); }
inline std::string C(int code, int n = 1) {
  return std::string(static_cast<std::size_t>(n), static_cast<char>(code));
}
inline std::string LFs(int n) { return std::string(static_cast<std::size_t>(n), '\n'); }
// A text field: left-aligned, blank-padded to its width.
inline std::string Pad(const std::string& s, int width) {
  std::string t = s.substr(0, static_cast<std::size_t>(width));
  t.resize(static_cast<std::size_t>(width), ' ');
  return t;
}

// The bytes of a file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// How often part occurs in text.
inline int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

struct Entry {
  std::string name, service;
  std::int64_t freq;  // x 10 000
  std::string city, county, state, monitor, date;
  int bank = 0, channel = 0;
  std::string user1, user2;
};

class ReportFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobals();
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) {
      f->Create();
      ASSERT_EQ(files::ErrorCode(), 0) << f->def().label << ": " << files::Error();
    }
    TodayDate = host::DayNumber(2026, 12, 24);
  }
  void TearDown() override {
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS}) f->Close();
  }

  static void AddService(const std::string& desc, const std::string& code) {
    SERLIST.Clear();
    SER.SERV = desc;
    SER.ABVR = code;
    SERLIST.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  static void Add(const Entry& e) {
    SCANDATA.Clear();
    SCA.NAME = e.name;
    SCA.SERVABVR = e.service;
    SCA.FREQ.setUnits(e.freq);
    SCA.CITY = e.city;
    SCA.COUNTY = e.county;
    SCA.STATE = e.state;
    SCA.MONITOR = e.monitor;
    SCA.DATE = e.date;
    SCA.BANK = static_cast<std::uint8_t>(e.bank);
    SCA.CHANNEL = static_cast<std::uint8_t>(e.channel);
    SCA.USER1 = e.user1;
    SCA.USER2 = e.user2;
    SCANDATA.Add();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }
  static void Settings(const std::string& user1, const std::string& user2,
                       const std::string& condOn = "", const std::string& line8 = "",
                       const std::string& condOff = "", const std::string& line6 = "") {
    DEFAULTS.Get(1);
    DEF.USER1 = user1;
    DEF.USER2 = user2;
    DEF.CONDON = condOn;
    DEF.LINE8 = line8;
    DEF.CONDOFF = condOff;
    DEF.LINE6 = line6;
    DEFAULTS.Put();
    ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  }

  std::string Report(ReportId id, const reports::Filter& filter = {}) {
    const std::string path = "report.txt";
    reports::BatchFailure failure;
    EXPECT_EQ(reports::RunReportToFile(id, filter, path, -1, &failure), 0) << failure.why;
    return ReadFile(path);
  }

  // The pages of a report: its bytes cut after each form feed and the CR
  // every page footer ends with.
  static std::vector<std::string> Pages(const std::string& bytes) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\f') {
        const std::size_t end = i + 1 < bytes.size() && bytes[i + 1] == '\r' ? i + 2 : i + 1;
        pages.push_back(bytes.substr(start, end - start));
        start = end;
      }
    }
    if (start < bytes.size()) pages.push_back(bytes.substr(start));
    return pages;
  }
  testutil::TempDir dir_;
};

}  // namespace skelmar::testing
