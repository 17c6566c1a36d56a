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

// The exit test's answer while the process still runs (the system's WAIT_TIMEOUT).
enum { EXIT_TEST_RUNNING = 0x102 };

// The installer's two window classes, looked up in this order.
extern const char INSTALLER_WINDOW_CLASS[];
extern const char SETUP_WINDOW_CLASS[];

// The built-in class waited for at `index` (0, then 1); null past them. Compares, not a table:
// each of its slots would be an address that the loader relocates.
inline const char* BuiltInWaitClass(int index) {
    if (index == 0) return INSTALLER_WINDOW_CLASS;
    return index == 1 ? SETUP_WINDOW_CLASS : nullptr;
}

// What a supervision step asks of a `System` (the launcher answers with real calls, the tests
// with a record of the calls): a type named at build time, not virtual members, as each slot of
// a table of them is an address that the loader relocates. A System has:
//   unsigned long TestProcess();           the zero-time exit test of the installer process;
//   void RearmTimer(unsigned int period);  stops the supervision timer, arms it with `period` ms;
//   bool WindowExists(const char* name);   a top-level window of that class exists, anywhere;
//   const char* WaitClass(int index);      the class looked for at `index`, null past the last
//                                          (this base's: the built-in ones);
//   void CleanUp();                        stops the timer, deletes the extracted files and
//                                          ends the dialog with 0.
struct SupervisionSystem {
    const char* WaitClass(int index) { return BuiltInWaitClass(index); }
};

// Runs one tick's step for `phase` and returns the phase after it.
template <class System>
int RunSupervisionStep(int phase, System& system) {
    if (phase == PHASE_WAIT_PROCESS) {
        // A failed test counts as an ended process, or an unusable handle would keep us forever.
        if (system.TestProcess() == EXIT_TEST_RUNNING) return PHASE_WAIT_PROCESS;
        system.RearmTimer(EXIT_GRACE_INTERVAL);
        return PHASE_WAIT_WINDOWS;
    }
    // The next check's period starts before the lookups.
    system.RearmTimer(WINDOW_POLL_INTERVAL);
    for (int i = 0; const char* className = system.WaitClass(i); ++i) {
        if (system.WindowExists(className)) return phase;
    }
    system.CleanUp();
    return phase;
}

// How many of `count` recorded paths the clean-up deletes: never more than `capacity` slots.
inline int PathsToDelete(int count, int capacity) {
    if (count < 0) return 0;
    return count < capacity ? count : capacity;
}
