// The first failure of a run, kept as a value: the step, the path it concerned, the system's code.
#pragma once

#include <windows.h>

namespace payload {

// The steps of a run that can fail before the installer has started.
enum RunStep {
    STEP_NONE,
    STEP_TEMP_PATH,        // the system's temporary path
    STEP_RUN_FOLDER,       // the run's own folder in it
    STEP_PAYLOAD,          // the payload resource or its records
    STEP_OPEN_ENTRY,       // an entry's file created
    STEP_WRITE_ENTRY,      // an entry's bytes written
    STEP_START_INSTALLER,  // setup.exe started
    STEP_EXTRACT,          // /EXTRACT's folder made, or an entry's name already in it
};

struct RunFailure {
    RunStep step;
    const wchar_t* path;  // inside the run's own state, which outlives it; null when none
    DWORD error;          // the system's code just after the step failed
};

// Records `step` unless a failure is recorded already, with the system's code of this moment.
void NoteFailure(RunFailure* failure, RunStep step, const wchar_t* path);

}  // namespace payload
