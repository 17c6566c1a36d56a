// The start of a program without waiting for it, as the installer expects to be started.
#pragma once

#include <windows.h>

#include "supervision/installer_command.h"

// Starts the program at `path` with `commandLine` (whose program it is); false when it could
// not be started (nothing is created then). *process is its handle, or null when the shell
// started it but handed back no process to follow.
bool StartProgram(LPCWSTR path, const InstallerCommandLine& commandLine, HANDLE* process);
