// The first failure of a run, with the system's code read at once.
#include "payload/run_failure.h"

#include "platform/os.h"

namespace payload {

void NoteFailure(RunFailure* failure, RunStep step, const wchar_t* path) {
    DWORD error = platform::os().GetLastError();
    if (failure->step != STEP_NONE) return;
    failure->step = step;
    failure->path = path;
    failure->error = error;
    failure->reason = REASON_NONE;
}

bool NoteRefusal(RunFailure* failure, PayloadReason reason, DWORD record, const wchar_t* path) {
    if (failure->step == STEP_NONE) {
        failure->step = STEP_PAYLOAD;
        failure->path = path;
        failure->error = record;
        failure->reason = reason;
    }
    return false;
}

}  // namespace payload
