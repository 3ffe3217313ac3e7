// The system's global variables: the one place where the procedures of every
// subsystem meet. Names are the system's own (mixed case); each is described
// where it is owned.
//
// Two groups are cleared as a unit and are therefore kept in blocks, with the
// usual names bound to their members:
//  - the form-state block, cleared by every window opening and at the start of
//    each form cycle;
//  - the accept-step block (LastKey up to LastField), cleared at the top of
//    every screen loop.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/fixed.h"
#include "platform/files/memory_table.h"
#include "platform/files/record_number_list.h"

namespace skelmar {

struct FormStateBlock {
  std::uint32_t TargetRecord = 0;
  std::uint8_t RefreshRequest = 0;
  std::uint8_t PullDownOpen = 0;
  std::uint8_t ViewOrder = 0;
  std::uint8_t OrderSwitched = 0;
  std::uint8_t CheckBoxMarks[32] = {};  // byte n-1 is 1 when field n is a check box
  char ToggleStates[32] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                           ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  FixedString<40> WindowTitle{{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                               ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                               ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}};
};

struct AcceptStepBlock {
  std::int16_t LastKey = 0;
  std::int16_t MenuRow = 0;
  std::int16_t MenuCol = 0;
  std::int16_t ClickedField = 0;
  std::int16_t ClickedItem = 0;
  std::int16_t MouseRow = 0;
  std::int16_t MouseCol = 0;
  std::uint8_t EscStaysOpen = 0;
  std::uint8_t LocatorReset = 0;
  std::uint8_t DirectJump = 0;
  std::int16_t WindowRows = 0;
  std::int16_t WindowCols = 0;
  std::int16_t FieldBeforeAccept = 0;
  std::int16_t LastField = 0;
};

extern FormStateBlock FormState;
extern AcceptStepBlock AcceptStep;

void ClearFormState();   // blanks and zeros
void ClearAcceptStep();  // LastKey up to LastField to zeros

// --- Form-state block members ---
inline std::uint32_t& TargetRecord = FormState.TargetRecord;
inline std::uint8_t& RefreshRequest = FormState.RefreshRequest;
inline std::uint8_t& PullDownOpen = FormState.PullDownOpen;
inline std::uint8_t& ViewOrder = FormState.ViewOrder;
inline std::uint8_t& OrderSwitched = FormState.OrderSwitched;
inline char (&ToggleStates)[32] = FormState.ToggleStates;  // ToggleStates[n-1] is field n

// --- Accept-step block members (shared with the mouse and hot-key layer) ---
inline std::int16_t& LastKey = AcceptStep.LastKey;
inline std::int16_t& MenuRow = AcceptStep.MenuRow;
inline std::int16_t& MenuCol = AcceptStep.MenuCol;
inline std::int16_t& ClickedField = AcceptStep.ClickedField;
inline std::int16_t& ClickedItem = AcceptStep.ClickedItem;
inline std::int16_t& MouseRow = AcceptStep.MouseRow;
inline std::int16_t& MouseCol = AcceptStep.MouseCol;
inline std::uint8_t& EscStaysOpen = AcceptStep.EscStaysOpen;
inline std::uint8_t& LocatorReset = AcceptStep.LocatorReset;
inline std::uint8_t& DirectJump = AcceptStep.DirectJump;
inline std::int16_t& WindowRows = AcceptStep.WindowRows;
inline std::int16_t& WindowCols = AcceptStep.WindowCols;
inline std::int16_t& FieldBeforeAccept = AcceptStep.FieldBeforeAccept;
inline std::int16_t& LastField = AcceptStep.LastField;

// --- Forms and the accept step ---
extern std::int16_t FormAction;  // 1 add, 2 change, 3 delete, 4 select; 0 written
extern std::int16_t DialogCancelled;
extern FixedString<30> StatusMessage;
extern std::int16_t ItemBeforeAccept;
extern std::int16_t InAccept;
extern std::int16_t AcceptRedone;
extern std::int16_t NoUpdateKey;  // 7
extern FixedString<20> CommandWord;
extern FixedString<20> CommandWordUpper;
extern MemoryTable<std::uint32_t> SavedPointers;

// --- Main loop and menus ---
extern std::int32_t TodayDate;
extern std::uint8_t HotLetterHue;  // 4, red

// --- Reports ---
extern std::int32_t ReportPage;
extern std::int32_t ReportLine;
extern std::string ReportDevice;       // the full path of a chosen file is never cut
extern FixedString<2> ReportTarget;    // "Sc", "Pr" or "Fi"
extern std::int16_t PrinterPort;       // 1: the printer SKELMAR_PRINTER names
extern std::string TempDirectory;

// --- Browses ---
extern std::uint8_t CacheSwitch;  // 1, never changed
extern RecordNumberList TagList;
extern FixedString<1> TagMark;
extern char HotKeySwitch;  // 'Y'

// --- Idle hook ---
extern std::int32_t LowestFreeMemory;  // 1048576 at start
extern std::int16_t ShiftHoldCount;
extern std::int32_t LastKeyTime;  // hundredths since midnight

// --- Environment and start-up ---
extern std::int16_t UnderWindows;
extern std::int16_t UnderOS2;
extern std::int16_t UnderDesqview;
extern std::int16_t EgaVgaPresent;
extern std::uint8_t UseGraphicCursor;    // 1
extern std::uint8_t AllowGraphicGlyphs;  // 1
extern std::uint8_t GraphicGlyphs;       // 0
extern std::int16_t SkipFileOpening;     // nonzero until the mouse layer starts
extern std::uint8_t CreateIfMissing;
extern FixedString<37> HelpFileName;

// Resets every global to its start-up value (a fresh run; used by tests).
void ResetGlobals();

}  // namespace skelmar
