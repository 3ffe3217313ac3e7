// The simulated scanner (tests/scanner/scanner_sim.cpp) for one test: started
// on a pseudo-terminal, killed and waited for when the object goes.
//
//   SimScanner sim(dir, {"1,Fire,01545500,FM,76,2,0,0"}, {"--fault", "drop", "--at", "3"});
//   sim.port();   // the terminal's path
//   sim.state();  // "PRG" or "IDLE"
//   sim.commands();  // every command it was sent, in order
//   sim.changes();   // those that write or delete a channel
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace skelmar::testing {

class SimScanner {
 public:
  SimScanner(const std::string& dir, const std::vector<std::string>& channels,
             std::vector<std::string> args = {})
      : state_(dir + "/.sim-state"), log_(dir + "/.sim-log") {
    const std::string file = dir + "/.sim-channels";
    {
      std::ofstream out(file);
      for (const std::string& c : channels) out << c << "\n";
    }
    args.insert(args.begin(), {SKELMAR_SCANNER_SIM, "--channels", file, "--state", state_, "--log", log_});
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], 1);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    // The simulator says its terminal's path once it listens on it.
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') port_ += c;
    ::close(fds[0]);
    if (pid_ < 0 || port_.empty()) throw std::runtime_error("the simulated scanner did not start");
  }
  ~SimScanner() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status;
      ::waitpid(pid_, &status, 0);
    }
  }
  SimScanner(const SimScanner&) = delete;
  SimScanner& operator=(const SimScanner&) = delete;

  const std::string& port() const { return port_; }
  std::string state() const {
    std::ifstream in(state_);
    std::string s;
    std::getline(in, s);
    return s;
  }
  std::vector<std::string> commands() const {
    std::ifstream in(log_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::vector<std::string> changes() const {
    std::vector<std::string> out;
    for (const std::string& c : commands())
      if (c.rfind("DCH,", 0) == 0 || (c.rfind("CIN,", 0) == 0 && c.find(',', 4) != c.npos))
        out.push_back(c);
    return out;
  }

 private:
  std::string state_;
  std::string log_;
  std::string port_;
  pid_t pid_ = -1;
};

}  // namespace skelmar::testing
