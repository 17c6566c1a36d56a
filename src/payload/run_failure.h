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
    STEP_DECODE_MEMORY,    // the block of the compressed road's dictionary allocated
    STEP_EXTRACT,          // /EXTRACT's folder made, or an entry's name already in it
};

// Why the package was refused (STEP_PAYLOAD), in the order of their texts in the log.
enum PayloadReason {
    REASON_NONE,
    REASON_NO_PAYLOAD,  // no package resource
    REASON_HEADER,      // the container's header refused: damaged, or of a later version
    REASON_WALK,        // a fault of the records (launcher-pack verify names which)
    REASON_NAME,        // a name the launcher does not write
    REASON_CHECKSUM,    // an entry's bytes differ from its checksum
    REASON_ENTRIES,     // more entries than the classic layout's slots
    REASON_INSTALLER,   // not exactly one installer (setup.exe, or the program to run)
    REASON_STREAM,      // the compressed stream is damaged or cut short
    REASON_STREAM_CRC,  // what the stream decoded to differs from its CRC-32
    REASON_CHECKSUMS,   // the checksum resource is damaged or of other entries
};

struct RunFailure {
    RunStep step;
    const wchar_t* path;  // inside the run's own state, which outlives it; null when none
    DWORD error;          // the system's code just after the step failed; STEP_PAYLOAD: the
                          // number of the record refused, 0 for the package as a whole
    int reason;           // STEP_PAYLOAD's PayloadReason
};

// Records `step` unless a failure is recorded already, with the system's code of this moment.
void NoteFailure(RunFailure* failure, RunStep step, const wchar_t* path);

// Records the package's refusal for `reason` (about record `record` from 1, or 0, and the
// entry at `path`, or null) unless a failure is recorded already; false, for the caller.
bool NoteRefusal(RunFailure* failure, PayloadReason reason, DWORD record, const wchar_t* path);

}  // namespace payload
