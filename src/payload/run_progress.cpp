// The count of extraction's bytes and the dialog told of it, at most every interval.
#include "payload/run_progress.h"

#include "platform/os.h"

namespace payload {

bool Advance(RunProgress* progress, size_t bytes) {
    // Pieces are at most 512 KiB, so the sum never overflows.
    DWORD sum = progress->bytes + DWORD(bytes);
    progress->doneKiB += LONG(sum >> 10);
    progress->bytes = sum & 1023;
    platform::Os& os = platform::os();
    DWORD now = os.GetTickCount();
    if (progress->window && now - progress->told >= PROGRESS_INTERVAL) {
        progress->told = now;
        os.PostMessageA(progress->window, WM_RUN_PROGRESS, 0, 0);
    }
    return !progress->stop;
}

}  // namespace payload
