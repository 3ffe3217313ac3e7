// Field values between exchange files (UTF-8 text, decimal numbers) and the
// record buffers (code page 437, DECIMAL(5,4), BYTE). Blanks and letter case
// are the text module's (platform/text/ascii.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skelmar::exchange {

// UTF-8 to code page 437. False when a character has no byte in code page
// 437 (or the UTF-8 is malformed); then *badAt is its byte offset in text and
// *why says which character it is.
bool Utf8ToCp437(std::string_view text, std::string& out, std::size_t* badAt, std::string* why);

// Code page 437 bytes as UTF-8, with trailing blanks removed.
std::string Cp437ToUtf8Trimmed(std::string_view bytes);
// The same as a view: into bytes when they are printable ASCII (the same in
// UTF-8), else into *scratch.
std::string_view Cp437ToUtf8Trimmed(std::string_view bytes, std::string* scratch);

// A frequency in MHz as the record keeps it: value x 10 000, exactly.
enum class FreqParse { Ok, NotANumber, FifthDecimal, TooLarge, FinerThanHertz };
// Accepts "146.52", "146", "-0.5", "162.550000" (zeros past the fourth
// decimal are exact); an empty text is 0. Never rounds: a value that needs a
// fifth decimal is FifthDecimal.
FreqParse ParseFrequency(std::string_view text, std::int64_t* units);
// The same to the hertz: value x 1 000 000, up to six decimals ("769.40625",
// "851.006250"); a seventh that is not 0 is FinerThanHertz. Five digits at
// most before the point, as the record's field.
FreqParse ParseFrequencyHz(std::string_view text, std::int64_t* hz);
// The reason of a failed ParseFrequency or ParseFrequencyHz, for a message.
std::string FrequencyProblem(FreqParse result, std::string_view text);

// Hz as the record's units of 100 Hz, rounded half away from zero
// (769 406 250 Hz is 7 694 063, -50 Hz is -1).
std::int64_t RoundedUnits(std::int64_t hz);

// Frequency text with four decimals ("146.5200"); 0 gives "0.0000".
std::string FormatFrequency(std::int64_t units);
// Hz as MHz text with at least `decimals` decimals (0 to 6) and as many more
// as the value needs: "146.5200", "769.40625", with 6 "769.406250".
std::string FormatMegahertz(std::int64_t hz, int decimals = 4);

// An unsigned whole number 0..max ("" is 0); false for anything else.
bool ParseSmall(std::string_view text, int max, int* value);

// A field's value as a message quotes it: in double quotes, control
// characters and bytes that are not UTF-8 shown by their codes ("<U+001B>",
// "<0xFF>") so that nothing in a file reaches a terminal raw, and a value of
// more than 60 characters cut to its first 60 with "..." after the quote.
std::string Quoted(std::string_view text);

}  // namespace skelmar::exchange
