// The start of a program without waiting for it, as the installer expects to be started.
#pragma once

#include <windows.h>

#include "ui/run_log.h"

// Starts the program at `path` with `arguments` ("" for none; see InstallerCommandLine), its
// command line logged in `log`; returns its process handle, or null when it could not be
// started (nothing is created then), or INVALID_HANDLE_VALUE when the shell started it but
// handed back no process to follow.
HANDLE StartProgram(LPCWSTR path, LPCWSTR arguments, RunLog* log);
