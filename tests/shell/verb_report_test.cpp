// skelmar report: the same bytes as the program's report to a file, chosen
// through its menus and dialogs on the same list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host/clock.h"
#include "reports/filter_prompts.h"
#include "reports/report_plans.h"
#include "reports/report_procs.h"
#include "run_binary.h"
#include "utilities_fixture.h"

namespace skelmar::testing {
namespace {

namespace k = keys;

class ReportVerb : public UtilitiesFixture {
 protected:
  void SetUp() override {
    UtilitiesFixture::SetUp();
    ResetFilterPrompts();
    // The verb prints today's date in the page headers: the interactive run
    // uses the same day.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    TodayDate = host::DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    SERLIST.Clear();
    SER.SERV = "Police";
    SER.ABVR = "POL";
    SERLIST.Add();
    for (const char* state : {"MA", "NH", "NH"}) {
      SCANDATA.Clear();
      SCA.NAME = std::string(state) + " Police \x82";  // a code page 437 letter
      SCA.SERVABVR = "POL";
      SCA.FREQ.setUnits(1554750);
      SCA.STATE = state;
      SCANDATA.Add();
      ASSERT_EQ(files::ErrorCode(), 0);
    }
  }
  // Lets a verb at the files: the interactive run is over.
  static void CloseFiles() {
    for (files::KeyedFile* f : {&SCANDATA, &SERLIST, &DEFAULTS, &PRTCTL}) f->Close();
  }
  std::string Here() const { return dir_.path(); }
};

TEST_F(ReportVerb, TheSameBytesAsTheProgramsReportToAFile) {
  backend.keys("f").keys("names.txt").key(k::Enter);
  ASSERT_TRUE(Run(RPT_NAME));
  backend.keys("nh").key(k::Enter);                // the state prompt
  backend.keys("f").keys("nh.txt").key(k::Enter);  // the destination
  ASSERT_TRUE(Run(PRSELSTATE));
  CloseFiles();
  const std::string names = Slurp("names.txt"), nh = Slurp("nh.txt");
  ASSERT_NE(names.find("Data By Name"), std::string::npos);
  ASSERT_NE(nh.find("NH Police"), std::string::npos);
  ASSERT_EQ(nh.find("MA Police"), std::string::npos);

  RunResult r = RunSkelmar(Here(), {"report", "name"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, names);
  r = RunSkelmar(Here(), {"report", "state", "--state", "NH", "-o", "cli-nh.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp("cli-nh.txt"), nh);
  r = RunSkelmar(Here(), {"report", "name", "-o", "-"});  // "-" is standard output
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, names);
  EXPECT_FALSE(std::filesystem::exists("-"));

  // --utf8: the same report for a Linux terminal.
  r = RunSkelmar(Here(), {"report", "name", "--utf8"});
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_NE(r.out.find("MA Police \xC3\xA9"), std::string::npos);  // 0x82 is é
  EXPECT_NE(names.find("MA Police \x82"), std::string::npos);
}

// Stored control bytes (a hostile name, a printer's escape codes) never
// reach a terminal: it gets what --utf8 writes, each control byte as its
// glyph and lines ending in a line feed; only line feeds, form feeds (the
// page breaks) and tabs pass. A file or a pipe still gets the raw bytes.
TEST_F(ReportVerb, ATerminalGetsTheGlyphsAndNoControlByte) {
  SCANDATA.Clear();
  SCA.NAME = "\x1b[2J\x1b]52;c;eA==\x07";  // clear screen, set the clipboard
  SCA.SERVABVR = "POL";
  SCA.FREQ.setUnits(1554750);
  SCA.STATE = "NH";
  SCANDATA.Add();
  ASSERT_EQ(files::ErrorCode(), 0);
  CloseFiles();

  RunResult tty = RunSkelmarOnTerminal(Here(), {"report", "name"});
  EXPECT_EQ(tty.status, 0) << tty.err;
  EXPECT_NE(tty.out.find("\xE2\x86\x90[2J\xE2\x86\x90]52;c;eA==\xE2\x80\xA2"), std::string::npos)
      << tty.out;  // ESC as a left arrow, BEL as a bullet
  for (char c : tty.out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) {
      EXPECT_TRUE(c == '\n' || c == '\f' || c == '\t') << int(u);
    }
  }
  EXPECT_EQ(tty.out, RunSkelmar(Here(), {"report", "name", "--utf8"}).out);
  EXPECT_NE(RunSkelmar(Here(), {"report", "name"}).out.find("\x1b[2J"), std::string::npos);
}

// A filter given to the verb is taken as the menu's prompt takes what is
// typed into it (the state in capitals, leading blanks dropped): the same
// bytes either way.
TEST_F(ReportVerb, FiltersTakeTheirValuesAsThePromptsDo) {
  struct Case {
    void (*report)();
    const char* typed;  // into the prompt
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {PRSELSTATE, "nh", {"report", "state", "--state", "nh"}},
      {PRSELSTATE, "nh", {"report", "state", "--state", " NH "}},
      {PRSELSTATE, " i", {"report", "state", "--state", " i"}},
      {PRSEL_SERV, "police", {"report", "service", "--service", " pol"}},
      {PRSELFREQ, "155.475", {"report", "frequency", "--frequency", "155.4750"}},
  };
  std::vector<std::string> prompted;
  for (const Case& c : cases) {
    const std::string file = "prompted" + std::to_string(prompted.size()) + ".txt";
    backend.keys(c.typed).key(k::Enter);
    backend.keys("f").keys(file).key(k::Enter);
    ASSERT_TRUE(Run(c.report)) << c.typed;
    prompted.push_back(Slurp(file));
  }
  CloseFiles();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const RunResult r = RunSkelmar(Here(), cases[i].args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, prompted[i]) << cases[i].args.back();
  }
  EXPECT_NE(prompted[2].find("\xB3 I  \xB3"), std::string::npos);  // the group header
}

// The program's report menu reads the settings record as it opens; the verb
// reads it for the reports that print from it: the labels over the user
// fields, the printer codes that open every pocket page.
TEST_F(ReportVerb, TheBankReportsPrintTheSettingsAsStored) {
  DEFAULTS.Get(1);
  ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  DEF.USER1 = "Tone";
  DEF.USER2 = "  Mode";
  DEF.CONDON =
      "\x1b"
      "C";
  DEFAULTS.Put();
  ASSERT_EQ(files::ErrorCode(), 0) << files::Error();
  CloseFiles();
  const RunResult bank = RunSkelmar(Here(), {"report", "bank"});
  EXPECT_EQ(bank.status, 0) << bank.err;
  EXPECT_NE(bank.out.find("Frequency  Tone        Mode      \n"), std::string::npos) << bank.out;
  const RunResult pocket = RunSkelmar(Here(), {"report", "pocket", "-o", "pocket.txt"});
  EXPECT_EQ(pocket.status, 0) << pocket.err;
  EXPECT_EQ(Slurp(Here() + "/pocket.txt")
                .rfind("\x1b"
                       "C" +
                           std::string(18, ' ') + " ",
                       0),
            0u);
}

// The names in the verb's help and the program's usage are the plan table's,
// broken into lines a terminal of 80 columns shows whole.
TEST_F(ReportVerb, TheHelpAndTheUsageNameTheReportsOfTheTable) {
  CloseFiles();
  const struct {
    std::vector<std::string> args;
    std::string list;
  } cases[] = {
      {{"report", "--help"}, "NAME is one of " + reports::ReportNameList() + "; a filter"},
      {{"--help"}, "report NAME write a report (" + reports::ReportNameList() + ") to"},
  };
  for (const auto& c : cases) {
    const RunResult r = RunSkelmar(Here(), c.args);
    EXPECT_EQ(r.status, 0);
    std::string flat;
    std::size_t widest = 0, start = 0;
    for (std::size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
      widest = std::max(widest, end - start);
      std::string line = r.out.substr(start, end - start);
      line.erase(0, line.find_first_not_of(' '));
      for (std::size_t gap; (gap = line.find("  ")) != std::string::npos;) line.erase(gap, 1);
      flat += line + " ";
    }
    EXPECT_NE(flat.find(c.list), std::string::npos) << r.out;
    EXPECT_LE(widest, 79u) << r.out;
  }
}

TEST_F(ReportVerb, BadUsageAndAListThatIsHeld) {
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"report"},
       "skelmar: report: which report? (name, frequency, state, service, codes, bank, "
       "pocket) (try skelmar report --help)\n"},
      {{"report", "names"},
       "skelmar: report: no report names (name, frequency, state, service, "
       "codes, bank, pocket) (try skelmar report --help)\n"},
      {{"report", "name", "--state", "MA"},
       "skelmar: report: --state goes with the state report (try skelmar report --help)\n"},
      {{"report", "frequency", "--frequency", "146.5x"},
       "skelmar: report: --frequency: \"146.5x\" is not a frequency (try skelmar report --help)\n"},
      {{"report", "frequency", "--frequency", "10000"},
       "skelmar: report: --frequency: \"10000\" does not fit the frequency prompt (at most "
       "9999.9999) (try skelmar report --help)\n"},
      {{"report", "state", "--state", "NHX"},
       "skelmar: report: --state takes a state of two letters (try skelmar report --help)\n"},
  };
  CloseFiles();
  for (const Case& c : cases) {
    RunResult r = RunSkelmar(Here(), c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  SCANDATA.Open();  // this process holds the list now
  RunResult r = RunSkelmar(Here(), {"report", "codes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "skelmar: the files here are in use by another run of the program\n");
}

}  // namespace
}  // namespace skelmar::testing
