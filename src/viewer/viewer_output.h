// Where the viewer's print and save send their lines, and the report
// layer's dialogs they go through: the printer check, the file-name dialog,
// the progress window with its pause check.
//
// The real ones are the report layer's (output/); a test may put others in
// their place with SetOutputServices.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace skelmar::viewer {

// One output of print or save, created anew for each copy or save.
class LineOutput {
 public:
  virtual ~LineOutput() = default;
  // Appends the line (trailing blanks already removed) and its CR LF.
  virtual void Write(std::string_view line) = 0;
  // Flushes and closes; false when a write or the close failed.
  virtual bool Close() = 0;
  // What the system said about the first failure ("" when none).
  virtual std::string Error() const = 0;
};

// A text file created anew (emptied when it exists).
std::unique_ptr<LineOutput> CreateFileOutput(const std::string& path, std::string* error);

struct OutputServices {
  // MTVRDY: true when the printer is ready or the user chose to print anyway.
  std::function<bool()> printerReady;
  // MTVASK with its file-only parameter: true with the chosen full path.
  std::function<bool(std::string& path)> chooseFile;
  // The progress window of a report, open while the object lives.
  std::function<std::shared_ptr<void>()> openProgress;
  // REPORTPAUSE: true to stop.
  std::function<bool()> pause;
  // The output for a device name: a file, or "LPT" and a port number.
  std::function<std::unique_ptr<LineOutput>(const std::string& device, std::string* error)> create;
};

// The services in use (the report layer's unless a test set others).
const OutputServices& Services();
// Replaces them (for tests); an empty member keeps the real one.
void SetOutputServices(OutputServices services);

}  // namespace skelmar::viewer
