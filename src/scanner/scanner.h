// A scanner of the BC125AT family over its serial line: the model, the
// programming mode, and its 500 channel memories as frequency entries.
//
// The line protocol: a command and CR, one answer line ending in CR. MDL
// gives "MDL,BC125AT"; PRG and EPG enter and leave the programming mode
// ("PRG,OK"); in it, CIN,n gives channel n (1 to 500) as
// "CIN,n,NAME,FFFFFFFF,MOD,TQ,DLY,LOUT,PRI" (frequency in 100 Hz, 0 for an
// empty channel); CIN,n,NAME,FREQ,MOD,TQ,DLY,LOUT,PRI writes it and DCH,n
// deletes it (each answered "CIN,OK", "DCH,OK"). A command refused is
// answered "ERR" or "...,NG".
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry.h"
#include "platform/host/serial_port.h"

namespace skelmar::scanner {

inline constexpr int kChannels = 500;
inline constexpr int kChannelsPerBank = 50;
// How long an answer may take.
inline constexpr int kAnswerMs = 1000;

// The baud rate of a model: 57600 for the SR30C, 9600 for the others.
int BaudOf(std::string_view model);

// One channel memory as the scanner gives it.
struct Channel {
  int index = 0;              // 1..500
  std::string name;           // up to 16 characters
  std::int64_t units = 0;     // frequency in 100 Hz (the list's units); 0 empty
  std::string modulation;     // AUTO, AM, FM or NFM
  int tone = 0;               // CTCSS/DCS code: 0 none, 64-113 CTCSS, 128-231 DCS,
                              // 127 tone search, 240 no tone
  int delay = 2;              // seconds: -10, -5, 0 to 5
  bool lockout = false;
  bool priority = false;
  bool empty() const { return units == 0; }
};

// The answer to CIN,index read; false with *why when it is not one.
bool ParseChannel(std::string_view answer, int index, Channel* out, std::string* why);

// The CTCSS tone of a code 64-113 ("100.0"), the DCS code of 128-231
// ("023"); nullopt for other codes.
std::optional<std::string> CtcssTone(int code);
std::optional<std::string> DcsCode(int code);

// The entry a channel becomes: bank (n - 1) / 50 + 1, channel (n - 1) % 50 + 1,
// the modulation, tone, delay, lockout and priority as settings in the
// remarks ({Mode=NFM; Tone=TSQL; cToneFreq=100.0; Delay=5; Skip=S}).
exchange::Entry ToEntry(const Channel& c);

// The channel an entry becomes, the other way round: its bank and channel
// give the number, its settings the rest (the name cut to 16 characters).
// Placed::No for an entry without a bank; Refused, with *why, for one the
// scanner cannot hold (a bank past 10, a frequency outside the bands, a
// setting it lacks).
enum class Placed { Yes, No, Refused };
Placed FromEntry(const exchange::Entry& e, Channel* out, std::string* why);

// The BC125AT's bands: 25-54, 108-174, 225-380 and 400-512 MHz.
bool InBands(std::int64_t units);

// What writing the chosen banks (1-10, from..to) changes on a scanner that
// holds `current` (index 1..500; [0] unused): channels to write (the list's
// differ), to delete (the list leaves them empty), and those already equal.
struct WritePlan {
  std::vector<Channel> write;
  std::vector<int> erase;
  int unchanged = 0;
};
bool SameChannel(const Channel& a, const Channel& b);
WritePlan PlanWrite(const std::vector<Channel>& current, const std::vector<Channel>& wanted,
                    int fromBank, int toBank);

// The command that writes a channel: "CIN,7,Fire,01545500,FM,76,2,0,0".
std::string WriteCommand(const Channel& c);

// The commands, each answer waited for answerMs (kAnswerMs unless a test
// wants less). Every failure gives a sentence for a message in *why.
class Client {
 public:
  explicit Client(host::SerialPort& port, int answerMs = kAnswerMs)
      : port_(port), answerMs_(answerMs) {}
  // The model's name.
  bool Model(std::string* model, std::string* why);
  bool EnterProgramming(std::string* why);
  bool LeaveProgramming(std::string* why);
  bool ReadChannel(int index, Channel* out, std::string* why);
  // Writes c into channel c.index; DeleteChannel empties one. False with
  // *why; *refused is set when the scanner answered and said no (the line
  // still works), cleared when no answer came at all.
  bool WriteChannel(const Channel& c, std::string* why, bool* refused = nullptr);
  bool DeleteChannel(int index, std::string* why, bool* refused = nullptr);

 private:
  // Sends command and reads answers until one for it (beginning with its
  // word, or ERR): late answers to earlier commands are passed over.
  bool Ask(const std::string& command, std::string* answer, std::string* why);
  // The same, a failure naming the command as label.
  bool Ask(const std::string& command, const std::string& label, std::string* answer,
           std::string* why);
  host::SerialPort& port_;
  int answerMs_;
};

// The programming mode while it lives: entered by Enter, always left, also
// when an exception unwinds.
class ProgrammingMode {
 public:
  explicit ProgrammingMode(Client& client) : client_(client) {}
  ~ProgrammingMode();
  ProgrammingMode(const ProgrammingMode&) = delete;
  ProgrammingMode& operator=(const ProgrammingMode&) = delete;
  bool Enter(std::string* why);
  // Leaves it now; false with *why when the scanner did not say so.
  bool Leave(std::string* why);

 private:
  Client& client_;
  bool in_ = false;
};

// Opens path and asks the model, at firstBaud (the Uniden models' 9600 or
// the SR30C's 57600) and then at the other; the port is left open at the
// model's baud. False with *why ("no answer to MDL within a second (is it a
// scanner, attached and switched on?)" when neither answers).
bool Connect(host::SerialPort& port, const std::string& path, int firstBaud, std::string* model,
             std::string* why, int answerMs = kAnswerMs);

// What a run over the channels is told and asked: progress(n, total) before
// step n of total, and stop() between channels (true stops the run there,
// the scanner out of programming mode). Either may be empty.
struct ChannelRun {
  std::function<void(int n, int total)> progress;
  std::function<bool()> stop;
};

// A read of channels first..last.
struct ReadResult {
  bool ok = false;
  bool stopped = false;           // stop() said so
  int at = 0;                     // the channel it failed or stopped at
  std::vector<Channel> channels;  // [n] as read, n 1..500 ([0] and those not read: index 0)
  std::string why;                // the failure, a sentence ("" when ok)
};
// Enters programming mode, reads the channels and leaves it, whatever
// happens (a failure to leave is added to why, unless the scanner went away).
ReadResult ReadChannels(Client& client, const ChannelRun& run, int first = 1,
                        int last = kChannels);

// A channel that did not end as planned.
struct Unverified {
  int index = 0;
  std::string why;  // "the scanner refused it (CIN,NG)", "it reads back as ..."
};

// What carrying out a plan did.
struct WriteResult {
  bool ok = false;       // every step done and every channel read back as planned
  bool stopped = false;  // stop() said so
  int written = 0;       // channels written (the scanner said OK)
  int deleted = 0;       // channels deleted (the scanner said OK)
  int unchanged = 0;     // the plan's
  int verified = 0;      // channels read back as planned
  std::vector<Unverified> unverified;  // refused, or read back otherwise
  std::string why;  // why it ended before its end, a sentence ("" when it did not)
};
// Enters programming mode, writes plan.write, deletes plan.erase, then reads
// every one of them back and compares; programming mode is left whatever
// happens. Steps: written and deleted channels, then the read-back
// (2 x their number). A channel the scanner refuses is listed and the rest
// goes on; a line that fails ends the run (the read-back too: nothing is
// claimed verified that was not read back). An empty plan asks nothing.
WriteResult CarryOut(Client& client, const WritePlan& plan, const ChannelRun& run);

}  // namespace skelmar::scanner
