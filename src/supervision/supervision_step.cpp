// The supervision step: the exit test until the installer's process ends, then the window checks.
#include "supervision/supervision_step.h"

const char INSTALLER_WINDOW_CLASS[] = "Tamberlochvin_Win";
const char SETUP_WINDOW_CLASS[] = "TamberlochvinSetup30";

// Compares, not a table: each of its slots would be an address that the loader relocates.
const char* BuiltInWaitClass(int index) {
    if (index == 0) return INSTALLER_WINDOW_CLASS;
    return index == 1 ? SETUP_WINDOW_CLASS : nullptr;
}

int PathsToDelete(int count, int capacity) {
    if (count < 0) return 0;
    return count < capacity ? count : capacity;
}
