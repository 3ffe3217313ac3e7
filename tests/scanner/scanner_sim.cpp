// A simulated scanner of the BC125AT family on a pseudo-terminal, for the
// tests: prints the terminal's path on standard output, then answers the
// line protocol on it until it is killed.
//
//   scanner_sim [--model NAME] [--channels FILE] [--state FILE] [--log FILE]
//               [--fault slow|drop|garble|vanish|refuse|ng|forget] [--at N]
//               [--on read|write] [--ms MS] [--baud BAUD]
//
// FILE of channels: one "n,NAME,FREQ,MOD,TQ,DLY,LOUT,PRI" a line. --state
// FILE holds "PRG" while in programming mode, else "IDLE"; --log FILE gets
// every command, a line each. A fault strikes the answer to CIN,N read (--at
// N), or with --on write the write or delete of channel N (slow strikes every
// answer from channel N on, and every answer at all with --at 0, each late by
// --ms): drop sends none, garble sends noise, vanish closes the terminal and
// ends the program (the write not done), refuse answers PRG with PRG,NG, ng
// refuses the write (CIN,NG), forget answers it OK and does not do it.
// --baud BAUD paces the line as a serial line at BAUD, 8N1, would: a byte
// each 10 / BAUD seconds each way, commands read and answers sent.
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Memory {
  std::string name;
  long freq = 0;  // 100 Hz
  std::string mod = "AUTO";
  int tone = 0, delay = 2, lockout = 0, priority = 0;
};

std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    std::size_t c = s.find(',', from);
    out.push_back(s.substr(from, c == std::string::npos ? std::string::npos : c - from));
    if (c == std::string::npos) return out;
    from = c + 1;
  }
}

bool Whole(const std::string& s, long lo, long hi, long* v) {
  if (s.empty() || s.size() > 9) return false;
  char* end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || x < lo || x > hi) return false;
  *v = x;
  return true;
}

// Fields after the channel number, as CIN writes them; false when one is bad.
bool Fill(const std::vector<std::string>& f, std::size_t at, Memory* m) {
  long freq, tone, delay, lout, pri;
  const std::string& mod = f[at + 2];
  if (f[at].size() > 16 || !Whole(f[at + 1], 0, 99999999, &freq) ||
      !(mod == "AUTO" || mod == "AM" || mod == "FM" || mod == "NFM") ||
      !Whole(f[at + 3], 0, 240, &tone) || !Whole(f[at + 4], -10, 5, &delay) ||
      !Whole(f[at + 5], 0, 1, &lout) || !Whole(f[at + 6], 0, 1, &pri))
    return false;
  m->name = f[at];
  m->freq = freq;
  m->mod = mod;
  m->tone = int(tone);
  m->delay = int(delay);
  m->lockout = int(lout);
  m->priority = int(pri);
  return true;
}

std::string Describe(int n, const Memory& m) {
  char freq[16];
  std::snprintf(freq, sizeof freq, "%08ld", m.freq);
  return "CIN," + std::to_string(n) + "," + m.name + "," + freq + "," + m.mod + "," +
         std::to_string(m.tone) + "," + std::to_string(m.delay) + "," + std::to_string(m.lockout) +
         "," + std::to_string(m.priority);
}

// One direction of a line at a given rate: bytes take their time on it,
// one after the other.
class Pace {
 public:
  explicit Pace(long baud) : bytesPerSecond_(baud / 10.0) {}
  // Waits until n bytes that start now, or when the line is free, are through.
  void Take(std::size_t n) {
    if (bytesPerSecond_ <= 0) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const double t = now.tv_sec + now.tv_nsec / 1e9;
    if (free_ < t) free_ = t;
    free_ += double(n) / bytesPerSecond_;
    timespec until{};
    until.tv_sec = time_t(free_);
    until.tv_nsec = long((free_ - double(until.tv_sec)) * 1e9);
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
  }

 private:
  double bytesPerSecond_;
  double free_ = 0;  // seconds on the monotonic clock
};

}  // namespace

int main(int argc, char** argv) {
  std::string model = "BC125AT", channelsFile, stateFile, logFile, fault, on = "read";
  long at = 0, ms = 0, baud = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--model") model = v;
    else if (a == "--channels") channelsFile = v;
    else if (a == "--state") stateFile = v;
    else if (a == "--log") logFile = v;
    else if (a == "--on") on = v;
    else if (a == "--baud") baud = std::atol(v.c_str());
    else if (a == "--fault") fault = v;
    else if (a == "--at") at = std::atol(v.c_str());
    else if (a == "--ms") ms = std::atol(v.c_str());
    else return 2;
  }
  std::vector<Memory> mem(501);
  if (!channelsFile.empty()) {
    std::ifstream in(channelsFile);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> f = Split(line);
      long n;
      if (f.size() != 8 || !Whole(f[0], 1, 500, &n) || !Fill(f, 1, &mem[n])) return 2;
    }
  }
  bool prg = false;
  auto saveState = [&] {
    if (stateFile.empty()) return;
    std::ofstream(stateFile) << (prg ? "PRG\n" : "IDLE\n");
  };
  saveState();

  int master = -1, slave = -1;
  char name[256];
  if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) return 1;
  termios t{};
  ::tcgetattr(slave, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave, TCSANOW, &t);
  std::printf("%s\n", name);
  std::fflush(stdout);

  std::ofstream log;
  if (!logFile.empty()) log.open(logFile);
  Pace in(baud), out(baud);
  bool struck = false;
  std::string got;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return 0;
    in.Take(std::size_t(n));
    got.append(buf, std::size_t(n));
    std::size_t cr;
    while ((cr = got.find('\r')) != std::string::npos) {
      std::string cmd = got.substr(0, cr);
      got.erase(0, cr + 1);
      if (log.is_open()) log << cmd << std::endl;
      std::vector<std::string> f = Split(cmd);
      std::string answer;
      long ch = 0;
      const bool isRead = f.size() == 2 && f[0] == "CIN" && Whole(f[1], 1, 500, &ch);
      const bool isWrite = f.size() == 9 && f[0] == "CIN" && Whole(f[1], 1, 500, &ch);
      const bool isDelete = f.size() == 2 && f[0] == "DCH" && Whole(f[1], 1, 500, &ch);
      const bool kind = on == "write" ? isWrite || isDelete : isRead;
      const bool strikes = kind && ch == at && !struck;
      if (strikes && fault == "vanish") {
        ::close(master);
        ::close(slave);
        return 0;
      }
      if (cmd == "MDL") answer = "MDL," + model;
      else if (cmd == "PRG") {
        if (fault == "refuse") answer = "PRG,NG";
        else { prg = true; answer = "PRG,OK"; }
      } else if (cmd == "EPG") { prg = false; answer = "EPG,OK"; }
      else if (isRead) answer = prg ? Describe(int(ch), mem[ch]) : "ERR";
      else if (isWrite) {
        Memory m;
        if (!prg) answer = "ERR";
        else if (strikes && fault == "ng") answer = "CIN,NG";
        else if (!Fill(f, 2, &m)) answer = "CIN,NG";
        else {
          if (!(strikes && fault == "forget")) mem[ch] = m;
          answer = "CIN,OK";
        }
      } else if (isDelete) {
        if (!prg) answer = "ERR";
        else if (strikes && fault == "ng") answer = "DCH,NG";
        else {
          if (!(strikes && fault == "forget")) mem[ch] = Memory{};
          answer = "DCH,OK";
        }
      } else answer = "ERR";
      saveState();

      if (fault == "slow" && (at == 0 || (kind && ch >= at))) ::usleep(useconds_t(ms) * 1000);
      if (strikes) {
        struck = true;
        if (fault == "drop") continue;
        if (fault == "garble") answer = f[0] + "," + std::to_string(ch) + ",\x7f#%\x01@!,9x";
      }
      answer += '\r';
      out.Take(answer.size());
      if (::write(master, answer.data(), answer.size()) < 0) return 1;
    }
  }
}
