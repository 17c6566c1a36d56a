// The windows that an installer leaves behind in a second process after its own has ended.
#pragma once

#include <string>

#include "settings.h"

// Starts a copy of this program that holds the settings' lingering windows, and returns once
// they exist (at once when there are none).
void StartLingeringCopy(const Settings& settings);

// The copy's side: argv after the mode switch is MS CLASSES [REPORT [INSTALLER]]. Holds a
// hidden top-level window of each class for MS ms, then notes in REPORT whether INSTALLER
// (default: itself) and the setup.cfg beside it were still there, and closes them. Returns
// the exit code.
int HoldWindows(int argc, char** argv);

// The command-line switch that makes this program the window holder.
extern const char LINGER_SWITCH[];
