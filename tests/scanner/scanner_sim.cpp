// A simulated scanner of the BC125AT family on a pseudo-terminal, for the
// tests: prints the terminal's path on standard output, then answers the
// line protocol on it until it is killed.
//
//   scanner_sim [--model NAME] [--channels FILE] [--state FILE]
//               [--fault slow|drop|garble|vanish|refuse] [--at N] [--ms MS]
//
// FILE of channels: one "n,NAME,FREQ,MOD,TQ,DLY,LOUT,PRI" a line. --state
// FILE holds "PRG" while in programming mode, else "IDLE". A fault strikes
// the answer to CIN,N read (--at N; slow strikes every answer from channel N
// on, and every answer at all with --at 0, each late by --ms): drop sends
// none, garble sends noise, vanish closes the terminal and ends the program,
// refuse answers PRG with PRG,NG.
#include <pty.h>
#include <termios.h>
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

}  // namespace

int main(int argc, char** argv) {
  std::string model = "BC125AT", channelsFile, stateFile, fault;
  long at = 0, ms = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--model") model = v;
    else if (a == "--channels") channelsFile = v;
    else if (a == "--state") stateFile = v;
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

  bool struck = false;
  std::string got;
  char buf[256];
  for (;;) {
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return 0;
    got.append(buf, std::size_t(n));
    std::size_t cr;
    while ((cr = got.find('\r')) != std::string::npos) {
      std::string cmd = got.substr(0, cr);
      got.erase(0, cr + 1);
      std::vector<std::string> f = Split(cmd);
      std::string answer;
      long ch = 0;
      bool isRead = f.size() == 2 && f[0] == "CIN" && Whole(f[1], 1, 500, &ch);
      if (cmd == "MDL") answer = "MDL," + model;
      else if (cmd == "PRG") {
        if (fault == "refuse") answer = "PRG,NG";
        else { prg = true; answer = "PRG,OK"; }
      } else if (cmd == "EPG") { prg = false; answer = "EPG,OK"; }
      else if (isRead) answer = prg ? Describe(int(ch), mem[ch]) : "ERR";
      else if (f.size() == 9 && f[0] == "CIN" && Whole(f[1], 1, 500, &ch)) {
        Memory m;
        answer = !prg ? "ERR" : Fill(f, 2, &m) ? (mem[ch] = m, "CIN,OK") : "CIN,NG";
      } else if (f.size() == 2 && f[0] == "DCH" && Whole(f[1], 1, 500, &ch)) {
        if (prg) { mem[ch] = Memory{}; answer = "DCH,OK"; }
        else answer = "ERR";
      } else answer = "ERR";
      saveState();

      if (fault == "slow" && (at == 0 || (isRead && ch >= at))) ::usleep(useconds_t(ms) * 1000);
      if (isRead && ch == at && !struck) {
        struck = true;
        if (fault == "drop") continue;
        if (fault == "garble") answer = "CIN," + std::to_string(ch) + ",\x7f#%\x01@!,9x";
        if (fault == "vanish") {
          ::close(master);
          ::close(slave);
          return 0;
        }
      }
      answer += '\r';
      if (::write(master, answer.data(), answer.size()) < 0) return 1;
    }
  }
}
