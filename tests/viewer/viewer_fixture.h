// A fixture for the report viewer: the shell's headless set-up, a report
// file written for the test as the screen report to show, print and save
// outputs that keep their lines, and a clipboard reached through a recording
// route (or none).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/clipboard.h"
#include "platform/screen/keys.h"
#include "ui/globals.h"
#include "ui/shell_fixture.h"
#include "viewer/viewer.h"
#include "viewer/viewer_output.h"
#include "viewer/winclip.h"

namespace skelmar::testing {

namespace k = keys;

class ViewerFixture : public ShellFixture {
 protected:
  static constexpr const char* kTemp = "RPT1234.TMP";

  void SetUp() override {
    ShellFixture::SetUp();
    viewer::ResetViewer();
    UseClipboard(false);
    outputs = std::make_shared<std::vector<Output>>();
    viewer::OutputServices s;
    s.printerReady = [] { return true; };
    s.chooseFile = [this](std::string& path) {
      path = savePath;
      ReportDevice = savePath;  // the dialog leaves its choice there
      return !savePath.empty();
    };
    s.pause = [] { return false; };
    auto out = outputs;
    s.create = [out](const std::string& device, std::string*) {
      out->push_back(Output{device, {}});
      return std::make_unique<Recorder>(out, out->size() - 1);
    };
    viewer::SetOutputServices(s);
  }
  void TearDown() override {
    host::SetClipRunner(nullptr);
    viewer::ResetClipEnvironment();
    viewer::SetOutputServices({});
    viewer::ResetViewer();
    ShellFixture::TearDown();
  }

  // A print or save output: its device and the lines written to it.
  struct Output {
    std::string device;
    std::vector<std::string> lines;
  };
  class Recorder : public viewer::LineOutput {
   public:
    Recorder(std::shared_ptr<std::vector<Output>> all, std::size_t i) : all_(all), i_(i) {}
    void Write(std::string_view line) override { (*all_)[i_].lines.emplace_back(line); }
    bool Close() override { return true; }
    std::string Error() const override { return {}; }

   private:
    std::shared_ptr<std::vector<Output>> all_;
    std::size_t i_;
  };

  // The clipboard: a route that keeps what it was given, or none at all.
  void UseClipboard(bool available) {
    host::ClipEnvironment env;
    env.get = [available](const char* name) {
      return available && std::string(name) == "TERM" ? std::string("xterm") : std::string();
    };
    viewer::SetClipEnvironment(env);
    host::SetClipRunner([this](host::ClipRoute, std::string_view text, std::string*) {
      clipboard.emplace_back(text);
      return true;
    });
  }

  // Writes the report file (bytes as given) and makes it the screen report.
  void Report(const std::string& bytes, const std::string& name = kTemp) {
    std::ofstream(name, std::ios::binary) << bytes;
    ReportTarget = "Sc";
    ReportDevice = name;
    report_ = {name, bytes};
  }
  // A report of n lines "Line 1" ... "Line n", each ended by CR LF.
  static std::string Lines(int n, const std::string& stem = "Line ") {
    std::string s;
    for (int i = 1; i <= n; ++i) s += stem + std::to_string(i) + "\r\n";
    return s;
  }

  // Plays the script against the viewer; false when the script ended while
  // it waited. The screen as last shown is in shown(). A script that ends
  // ends the run, and the temporary report file goes with it: a test that
  // views the same report again gets it written anew.
  bool View() {
    if (ReportDevice == report_.first && !std::ifstream(report_.first))
      std::ofstream(report_.first, std::ios::binary) << report_.second;
    try {
      viewer::MTVIEW();
      return true;
    } catch (const term::ScriptEnded&) {
      return false;
    }
  }

  std::string Status() const {
    std::string s = Shown(1, 2, 13);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The text of screen row r (2..25), columns 1 to 77, trailing blanks cut.
  std::string Row(int r) const {
    std::string s = Shown(r, 1, 77);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The statuses and top rows the screen went through (with keepHistory on),
  // each change once: "L: 1 C: 1|Line 1".
  std::vector<std::string> Seen() const {
    std::vector<std::string> seen;
    auto cut = [](std::string t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    for (const auto& vs : backend.history()) {
      std::string s = cut(vs.rowText(1).substr(1, 13)) + "|" + cut(vs.rowText(2).substr(0, 40));
      if (s.rfind("L: ", 0) == 0 && (seen.empty() || seen.back() != s)) seen.push_back(s);
    }
    return seen;
  }
  unsigned char Cell(int r, int c) const { return shown().at(r, c).ch; }
  int Attr(int r, int c) const { return shown().at(r, c).attr; }

  std::string savePath;
  std::pair<std::string, std::string> report_;  // the last report written: name, bytes
  std::shared_ptr<std::vector<Output>> outputs;
  std::vector<std::string> clipboard;
};

}  // namespace skelmar::testing
