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
}

}  // namespace payload
