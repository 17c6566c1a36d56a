// The supervision step: the exit test until the installer's process ends, then the window checks.
#include "supervision/supervision_step.h"

const char INSTALLER_WINDOW_CLASS[] = "Tamberlochvin_Win";
const char SETUP_WINDOW_CLASS[] = "TamberlochvinSetup30";

namespace {

int StepWhileProcessRuns(SupervisionSystem& system) {
    // A failed test counts as an ended process, or an unusable handle would keep us forever.
    if (system.TestProcess() == EXIT_TEST_RUNNING) return PHASE_WAIT_PROCESS;
    system.RearmTimer(EXIT_GRACE_INTERVAL);
    return PHASE_WAIT_WINDOWS;
}

void StepWhileWindowsLinger(SupervisionSystem& system) {
    // The next check's period starts before the lookups.
    system.RearmTimer(WINDOW_POLL_INTERVAL);
    for (int i = 0; const char* className = system.WaitClass(i); ++i) {
        if (system.WindowExists(className)) return;
    }
    system.CleanUp();
}

}  // namespace

const char* BuiltInWaitClass(int index) {
    static const char* const kBuiltIn[] = {INSTALLER_WINDOW_CLASS, SETUP_WINDOW_CLASS};
    return index >= 0 && index < 2 ? kBuiltIn[index] : nullptr;
}

int RunSupervisionStep(int phase, SupervisionSystem& system) {
    if (phase == PHASE_WAIT_PROCESS) return StepWhileProcessRuns(system);
    StepWhileWindowsLinger(system);
    return phase;
}

int PathsToDelete(int count, int capacity) {
    if (count < 0) return 0;
    return count < capacity ? count : capacity;
}
