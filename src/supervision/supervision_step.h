// The supervision of the installer: its constants, and what each timer tick does next.
#pragma once

enum {
    SUPERVISION_TIMER_ID = 1,
    PROCESS_POLL_INTERVAL = 1000,
    EXIT_GRACE_INTERVAL = 3000,
    WINDOW_POLL_INTERVAL = 500,
};

enum {
    PHASE_IDLE = 0,
    PHASE_WAIT_PROCESS = 1,
    PHASE_WAIT_WINDOWS = 2,
};
