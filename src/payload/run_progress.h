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
    // What the window is told by, posted, its parameters unused.
    WM_RUN_PROGRESS = WM_APP + 2,
};

// Zeroed before the work begins. No 64-bit member: the dialog that holds it stays 4-aligned.
struct RunProgress {
    // KiB done of the total: whole 32-bit words, so the dialog reads each whole.
    volatile LONG doneKiB;
    volatile LONG totalKiB;  // rounded up
    volatile LONG stop;      // set by the dialog: the work stops at its next piece
    HWND window;             // told by WM_RUN_PROGRESS as the count moves; null: nobody is told
    DWORD bytes;             // the work's own count past doneKiB, below 1 KiB
    DWORD told;              // the tick of the last message
};

// Sets the total to `total` bytes; the count starts from zero, once a run.
inline void BeginProgress(RunProgress* progress, uint64_t total) {
    progress->totalKiB = LONG((total + 1023) >> 10);
}
// Counts `bytes` more and tells the window when the interval has passed; false once the
// dialog has asked the work to stop.
bool Advance(RunProgress* progress, size_t bytes);

}  // namespace payload
