// The start of a program without waiting for it, as the installer expects to be started.
#pragma once

#include <windows.h>

// Starts the program at `path` with `arguments` ("" for none; see InstallerCommandLine);
// returns its process handle, or null when it could not be started (nothing is created then).
HANDLE StartProgram(LPCWSTR path, LPCWSTR arguments);
