// The file formats Skelmar exchanges lists in, read into entries and written
// from them. No screen: the command-line verbs and the tests use these.
//
// The formats are one table (Formats(), in formats.cpp): each row names a
// format, says how its file is recognised, and gives its reader and its
// writer (either may be absent), so the verbs, their usage texts and the
// messages that list formats all come from the table. Each format is one
// file of its own (native.cpp, chirp.cpp, radioreference.cpp,
// repeaterbook.cpp, gqrx.cpp, sdrpp.cpp, bc125at.cpp, trunk_recorder.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/entry.h"
#include "exchange/sink.h"

namespace skelmar::exchange {

enum class Format { Native, Chirp, RadioReference, RepeaterBook, Gqrx, Sdrpp, Bc125at, TrunkRecorder };

class RowMapper;

// The format a header line belongs to, recognised by its column names.
std::optional<Format> DetectFormat(const std::vector<std::string>& header);

// Values a file may lack, from the command line (UTF-8).
struct ReadOptions {
  std::string county;
  std::string state;
};

struct ReadResult {
  std::vector<Entry> entries;  // the rows read, in file order
  std::vector<Problem> bad;    // rows that could not be read (one problem each)
  std::vector<Problem> notes;  // rows read, but not whole (remarks cut to fit)
  // The file as a whole could not be read (no header, a format it is not,
  // broken quoting): the problem says where, and nothing was read after it.
  std::optional<Problem> fatal;
  std::optional<Format> format;  // as given or recognised
  // Entries read whose frequency has a fifth or sixth decimal, kept rounded
  // in the field and exactly as {Freq=...}: how many, and the lines of the
  // first kRoundedLinesShown.
  std::size_t rounded = 0;
  std::vector<int> roundedLines;
};
inline constexpr std::size_t kRoundedLinesShown = 5;

// What an import says of the rounded frequencies (empty when there were
// none): "3 frequencies have more than four decimals: the list keeps them
// rounded (lines 4, 9, 12) and the exact value in the remarks as {Freq=...}".
std::string RoundedMessage(const ReadResult& r);

// Keeps an entry's fileHz in its remarks as the setting {Freq=...}, first in
// the settings' group (in place of a Freq it held). When the remarks' 120
// characters cannot hold it, the words before the group give way (cut short
// with "...", then left out), then the other settings from the last; *note
// then says what gave way (else it is left empty). An entry without fileHz
// is left as it is.
void KeepExactFrequency(Entry& e, std::string* note);

// Reads a whole file. format: as the user gave it, or nullopt to recognise it
// from the header line. Rows that are blank are passed over. Every reader's
// entries pass KeepExactFrequency before they are taken.
ReadResult ReadEntries(std::string_view data, std::optional<Format> format,
                       const ReadOptions& options = {});

// The same, row by row: each entry read goes to take and each bad row to bad,
// in file order, with the byte offset where the row starts (the bytes before
// it are read and done with). The result's entries and bad stay empty.
using TakeEntry = std::function<void(Entry& entry, std::size_t rowStart)>;
using TakeProblem = std::function<void(const Problem& bad, std::size_t rowStart)>;
ReadResult ReadEntries(std::string_view data, std::optional<Format> format,
                       const ReadOptions& options, const TakeEntry& take, const TakeProblem& bad);

// The entries to write, visited in order; a source may be run more than once
// (formats that need a first look at every entry). False when reading failed.
using EntryVisitor = std::function<void(const Entry&)>;
using EntrySource = std::function<bool(const EntryVisitor&)>;

// What a writer says about an entry it could not write whole (a setting the
// format refuses, an entry left out), one line of text each.
using Note = std::function<void(const std::string&)>;

// The highest bank and channel among the entries whose channel is below
// `below` (bank 0 when there is none), found without visiting every entry
// (the bank key's last entries). False when reading failed.
using HighestBank = std::function<bool(int below, std::uint8_t* bank, std::uint8_t* channel)>;

// The service codes the entries hold (code page 437), each at least once in
// one of the spellings the entries give it (codes compared without regard to
// case), found without visiting every entry (the service key, code by code).
// False when reading failed.
using EntryCodes = std::function<bool(std::vector<std::string>* codes)>;

// What a writer may take from where the entries are kept instead of a first
// look at every entry: formats that need it take that first look without.
struct WriteOptions {
  Note note;
  HighestBank highestBank;  // CHIRP: entries without a location follow the highest
  EntryCodes entryCodes;    // gqrx: the tags, listed before the bookmarks
};

// Writes every entry of source in the format. False when the source failed.
bool WriteEntries(Format format, const EntrySource& source, Sink& out,
                  const WriteOptions& options = {});

// One row of the table of formats.
struct FormatRow {
  Format format;
  const char* name;   // as --format takes it: "chirp"
  const char* title;  // as a sentence names it: "CHIRP"
  const char* kind;   // what an export writes: "CHIRP CSV"
  const char* what;   // for --help: "the radio programmer's CSV"
  // Whether a CSV header line is this format's; nullptr for a format that
  // is never recognised.
  bool (*recognise)(const std::vector<std::string>& header);
  // The reader of a CSV format: a mapper for the header, or nullptr with
  // *why set; nullptr for a format that is not imported.
  std::unique_ptr<RowMapper> (*rows)(const std::vector<std::string>& header,
                                     const ReadOptions& options, std::string* why);
  // The writer; nullptr for a format that is not exported.
  bool (*write)(const EntrySource& source, Sink& out, const WriteOptions& options);
  // A format whose file is not CSV: whether the data is its file (nullptr:
  // never recognised), and its reader, which reads the whole file as
  // ReadEntries does (nullptr with rows for a CSV format).
  bool (*recogniseFile)(std::string_view data) = nullptr;
  ReadResult (*read)(std::string_view data, const ReadOptions& options, const TakeEntry& take,
                     const TakeProblem& bad) = nullptr;
};

// Every format, in the order the verbs list them.
const std::vector<FormatRow>& Formats();
const FormatRow& RowOf(Format f);

enum class Way { Import, Export };
bool Can(const FormatRow& row, Way way);

// The name (any case) of a format; nullopt otherwise.
std::optional<Format> FormatNamed(std::string_view name);
const char* FormatName(Format f);

// The names of the formats that go the way, for the usage texts: with sep
// between them ("native|chirp"), or as a sentence lists them ("native,
// chirp or gqrx"); of is name, title or kind.
std::string FormatNames(Way way, const char* FormatRow::*of, const char* sep);
std::string FormatChoice(Way way, const char* FormatRow::*of);

// --- The service codes file: header SERV,ABVR ---
inline constexpr std::string_view kServicesHeader = "SERV,ABVR";
struct ServicesResult {
  std::vector<ServiceCode> codes;
  std::vector<Problem> bad;
  std::optional<Problem> fatal;
};
ServicesResult ReadServices(std::string_view data);
void WriteServices(const std::vector<ServiceCode>& codes, Sink& out);

// --- Pieces the formats share ---
inline constexpr std::string_view kNativeHeader =
    "NAME,SERVABVR,FREQ,CITY,COUNTY,STATE,MONITOR,DATE,BANK,CHANNEL,USER1,USER2,REMARKS";

// Settings of another program kept in the remarks, after the remark itself:
// "Net control {Mode=NFM; Tone=TSQL; cToneFreq=100.0}". Settings() finds them
// (nullopt when the remarks end in no such group); Comment() is the text
// before the group.
struct Setting {
  std::string key;
  std::string value;
};
std::string WithSettings(std::string_view remark, const std::vector<Setting>& settings);
std::optional<std::vector<Setting>> Settings(std::string_view remarks);
// The same as views into remarks, into *out (its room reused): false where
// Settings() gives nullopt.
struct SettingView {
  std::string_view key;
  std::string_view value;
};
bool SettingViews(std::string_view remarks, std::vector<SettingView>* out);
std::string_view Comment(std::string_view remarks);

// Airband (108 to 137 MHz) is amplitude modulated; everything else a scanner
// list holds is taken as FM unless the remarks say otherwise.
bool IsAirband(std::int64_t units);

}  // namespace skelmar::exchange
