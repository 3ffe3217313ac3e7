// The help window: shows a topic of the help file named by HelpFileName
// (F1 in any field, or a screen's Help button). It scrolls with Up, Down,
// PgUp, PgDn, Home and End, and closes with Esc or Enter. A topic the file
// does not have, or a missing help file, shows a short note instead.
#pragma once

#include <string>

namespace skelmar {

void ShowHelp(const std::string& topic);

// Installs ShowHelp as the screen service's help hook.
void InstallHelp();

// Forgets the loaded help file (it is read again at the next F1).
void ForgetHelpFile();

}  // namespace skelmar
