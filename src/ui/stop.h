// STOP: the message box for conditions after which the program may not be
// able to go on.
//
// A box of 7 rows by 50 columns at row 10, column 16: "Program Stop" and the
// version on its top line, the message between single quotes (cut to 46
// characters, centred), and "Press Esc to quit program, Enter to continue".
// Esc ends the program (throws ProgramStop; the exit hook runs as the program
// ends); Enter or Ctrl-Enter closes the box, restores the screen and returns.
// Without a message the box shows "NO REASON GIVEN". A detail, when given,
// stands below the message: what the system said (for a file, the keyed-file
// service's ErrorDetail(), such as "No space left on device"), since the
// fixed error texts cannot say everything. It is wrapped at word ends over
// the box's free rows (up to three lines), so that every word shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace skelmar {

void STOP(const std::string& message = {}, const std::string& detail = {});

// The message line as STOP shows it (for tests and messages): 'text' cut and centred in 46.
std::string StopMessageLine(const std::string& message);

// The detail as STOP shows it: lines of at most 46 characters, broken at word
// ends; beyond kMaxStopDetailLines the last line ends in "...".
constexpr std::size_t kMaxStopDetailLines = 3;
std::vector<std::string> StopDetailLines(const std::string& detail);
// The same for any width and number of lines (width above 3).
std::vector<std::string> WrapWords(const std::string& text, std::size_t width,
                                   std::size_t maxLines);

// Whether a STOP box was closed with Enter and no key has been taken since:
// the program then restarts at BAILOUT because of what the box said, and
// ends with exit status 1. ForgetStopBox clears the note (a new run).
bool StopBoxJustClosed();
void ForgetStopBox();

// "Skelmar 0.1.0"
std::string VersionText();

}  // namespace skelmar
