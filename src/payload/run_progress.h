// What extraction shares with the dialog while it works: how far it is, which the work alone
// writes, and the dialog's one request, to stop, which the work reads between pieces.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <windows.h>

namespace payload {

enum {
    // The dialog is told at most this often (ms); pieces come far more often while bytes flow.
    PROGRESS_INTERVAL = 100,
    // Why the work was asked to stop (RunProgress::stop).
    STOP_NONE = 0,
    STOP_USER = 1,
    STOP_SESSION = 2,
};

struct RunProgress {
    // KiB done of the total, rounded up: whole 32-bit words, so the dialog reads each whole.
    volatile LONG doneKiB;
    volatile LONG totalKiB;
    volatile LONG stop;
    HWND window;  // told by `message` as the count moves; null: nobody is told
    UINT message;
    uint64_t done;  // the work's own count, in bytes
    DWORD told;     // the tick of the last message
};

// Starts the count of `total` bytes.
void BeginProgress(RunProgress* progress, uint64_t total);
// Counts `bytes` more and tells the window when the interval has passed; false once the
// dialog has asked the work to stop.
bool Advance(RunProgress* progress, size_t bytes);

}  // namespace payload
