// Inside the exchange formats: each readable format maps the rows of its
// files onto entries, each writable one writes entries.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/fields.h"
#include "exchange/formats.h"

namespace skelmar::exchange {

class RowMapper {
 public:
  virtual ~RowMapper() = default;
  // Fills entry (blank on entry) from the row; false with the problem kept in
  // fields.
  virtual bool Map(FieldReader& fields, Entry& entry) = 0;
  // Rows must have exactly as many fields as the header.
  virtual bool exactWidth() const { return false; }
  // Rows whose first field starts with '#' are comments, passed over.
  virtual bool commentRows() const { return false; }
  // Other rows the format passes over (an empty channel).
  virtual bool passOver(const std::vector<std::string>&) const { return false; }
};

// Each format's own pieces, which its row in the table of formats names.
// Whether a header line is the format's:
bool NativeHeader(const std::vector<std::string>& header);
bool ChirpHeader(const std::vector<std::string>& header);
bool RadioReferenceHeader(const std::vector<std::string>& header);
bool Bc125atHeader(const std::vector<std::string>& header);

// A mapper for the header, or nullptr with *why set (column 0 of line 1).
std::unique_ptr<RowMapper> NativeRows(const std::vector<std::string>& header, std::string* why);
std::unique_ptr<RowMapper> ChirpRows(const std::vector<std::string>& header, std::string* why);
std::unique_ptr<RowMapper> RadioReferenceRows(const std::vector<std::string>& header,
                                              const ReadOptions& options, std::string* why);

std::unique_ptr<RowMapper> Bc125atRows(const std::vector<std::string>& header,
                                       const ReadOptions& options, std::string* why);

std::unique_ptr<RowMapper> RepeaterBookRows(const std::vector<std::string>& header,
                                            const ReadOptions& options, std::string* why);
bool RepeaterBookHeader(const std::vector<std::string>& header);

// A repeater's tones as the radio programmer's settings (radioreference.cpp):
// out is the tone the receiver hears (the repeater's output), in the one the
// transmitter sends, each "114.8", "114.8 PL", "D023", "D023 N", "D754 I",
// "023 DPL", "CSQ" or empty. IsToneText: whether a text is one of those; one
// that is not counts as no tone.
bool IsToneText(std::string_view text);
void RepeaterToneSettings(std::string_view out, std::string_view in,
                          std::vector<Setting>& settings);
// A frequency in MHz of up to six decimals, in Hz; false for anything else.
bool ParseMegahertz(std::string_view text, std::int64_t* hz);
// Hz as MHz with six decimals, as the radio programmer's Offset column has it.
std::string OffsetText(std::int64_t hz);

// The gqrx bookmarks file, which is not CSV: recognised by its first line.
bool GqrxFile(std::string_view data);
ReadResult ReadGqrx(std::string_view data, const ReadOptions& options, const TakeEntry& take,
                    const TakeProblem& bad);

// The SDR++ bookmarks file (JSON): recognised by its first byte, '{', and
// its "bookmarks".
bool SdrppFile(std::string_view data);
ReadResult ReadSdrpp(std::string_view data, const ReadOptions& options, const TakeEntry& take,
                     const TakeProblem& bad);

bool WriteNative(const EntrySource& source, Sink& out);
bool WriteChirp(const EntrySource& source, Sink& out, const WriteOptions& options);
bool WriteGqrx(const EntrySource& source, Sink& out, const WriteOptions& options);
bool WriteSdrpp(const EntrySource& source, Sink& out, const WriteOptions& options);
bool WriteBc125at(const EntrySource& source, Sink& out, const WriteOptions& options);
bool WriteTrunkRecorder(const EntrySource& source, Sink& out, const WriteOptions& options);

// Code page 437 field bytes as UTF-8, trailing blanks removed.
template <int N>
std::string Utf8(const FixedString<N>& f);

}  // namespace skelmar::exchange

#include "exchange/text.h"

namespace skelmar::exchange {
template <int N>
std::string Utf8(const FixedString<N>& f) {
  return Cp437ToUtf8Trimmed(f.view());
}
}  // namespace skelmar::exchange
