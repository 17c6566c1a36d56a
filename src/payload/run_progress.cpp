// The count of extraction's bytes and the dialog told of it, at most every interval.
#include "payload/run_progress.h"

#include "platform/os.h"

namespace payload {

namespace {

LONG KiB(uint64_t bytes) { return LONG((bytes + 1023) >> 10); }

}  // namespace

void BeginProgress(RunProgress* progress, uint64_t total) {
    progress->done = 0;
    progress->doneKiB = 0;
    progress->totalKiB = KiB(total);
}

bool Advance(RunProgress* progress, size_t bytes) {
    progress->done += bytes;
    progress->doneKiB = KiB(progress->done);
    platform::Os& os = platform::os();
    DWORD now = os.GetTickCount();
    if (progress->window && now - progress->told >= PROGRESS_INTERVAL) {
        progress->told = now;
        os.PostMessageA(progress->window, progress->message, 0, 0);
    }
    return progress->stop == STOP_NONE;
}

}  // namespace payload
