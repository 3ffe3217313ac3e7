// The ways the program ends from deep inside a procedure.
//
// The Quit event and a STOP box left with Enter where the program cannot go
// on restart the program at BAILOUT: every running procedure and every open
// window is abandoned (windows close as the stack unwinds), BAILOUT runs with
// nothing beneath it, and the program ends. Esc in a STOP box ends it as well.
// The exit hook runs exactly once on every way out.
#pragma once

namespace skelmar {

struct BailoutRestart {};  // thrown by RestartAtBailout, caught by RunProgram
struct ProgramStop {};     // Esc in a STOP box

// Abandons everything and continues at BAILOUT.
[[noreturn]] void RestartAtBailout();

// The empty procedure the program restarts into.
void BAILOUT();

}  // namespace skelmar
