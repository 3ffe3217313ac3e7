#include "ui/globals.h"

namespace skelmar {

FormStateBlock FormState;
AcceptStepBlock AcceptStep;

void ClearFormState() { FormState = FormStateBlock{}; }
void ClearAcceptStep() { AcceptStep = AcceptStepBlock{}; }

namespace {
template <int N>
FixedString<N> Blank() {
  FixedString<N> s;
  s.clear();
  return s;
}
}  // namespace

std::int16_t FormAction = 0;
std::int16_t DialogCancelled = 0;
FixedString<30> StatusMessage = Blank<30>();
std::int16_t ItemBeforeAccept = 0;
std::int16_t InAccept = 0;
std::int16_t AcceptRedone = 0;
std::int16_t NoUpdateKey = 7;
FixedString<20> CommandWord = Blank<20>();
FixedString<20> CommandWordUpper = Blank<20>();
MemoryTable<std::uint32_t> SavedPointers;

std::int32_t TodayDate = 0;
std::uint8_t HotLetterHue = 4;

std::int32_t ReportPage = 0;
std::int32_t ReportLine = 0;
std::string ReportDevice;
FixedString<2> ReportTarget = Blank<2>();
std::int16_t PrinterPort = 1;
std::string TempDirectory;

std::uint8_t CacheSwitch = 1;
RecordNumberList TagList;
FixedString<1> TagMark = Blank<1>();
char HotKeySwitch = 'Y';

std::int32_t LowestFreeMemory = 1048576;
std::int16_t ShiftHoldCount = 0;
std::int32_t LastKeyTime = 0;

std::int16_t UnderWindows = 0;
std::int16_t UnderOS2 = 0;
std::int16_t UnderDesqview = 0;
std::int16_t EgaVgaPresent = 0;
std::uint8_t UseGraphicCursor = 1;
std::uint8_t AllowGraphicGlyphs = 1;
std::uint8_t GraphicGlyphs = 0;
std::int16_t SkipFileOpening = 1;
std::uint8_t CreateIfMissing = 0;
FixedString<37> HelpFileName = Blank<37>();

void ResetGlobals() {
  ClearFormState();
  ClearAcceptStep();
  FormAction = 0;
  DialogCancelled = 0;
  StatusMessage.clear();
  ItemBeforeAccept = 0;
  InAccept = 0;
  AcceptRedone = 0;
  NoUpdateKey = 7;
  CommandWord.clear();
  CommandWordUpper.clear();
  SavedPointers.Free();
  TodayDate = 0;
  HotLetterHue = 4;
  ReportPage = ReportLine = 0;
  ReportDevice.clear();
  ReportTarget.clear();
  PrinterPort = 1;
  TempDirectory.clear();
  CacheSwitch = 1;
  TagList.Free();
  TagMark.clear();
  HotKeySwitch = 'Y';
  LowestFreeMemory = 1048576;
  ShiftHoldCount = 0;
  LastKeyTime = 0;
  UnderWindows = UnderOS2 = UnderDesqview = 0;
  EgaVgaPresent = 0;
  UseGraphicCursor = 1;
  AllowGraphicGlyphs = 1;
  GraphicGlyphs = 0;
  SkipFileOpening = 1;
  CreateIfMissing = 0;
  HelpFileName.clear();
}

}  // namespace skelmar
