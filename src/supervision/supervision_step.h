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

// The built-in class waited for at `index` (0, then 1); null past them.
const char* BuiltInWaitClass(int index);

// What a supervision step asks of the system; the launcher answers with real calls, the tests
// with a record of the calls.
class SupervisionSystem {
  public:
    // The zero-time exit test of the installer process.
    virtual unsigned long TestProcess() = 0;
    // Stops the supervision timer and arms it again with `period` ms.
    virtual void RearmTimer(unsigned int period) = 0;
    // A top-level window of `className` exists, in any process.
    virtual bool WindowExists(const char* className) = 0;
    // The window class looked for at `index`, in order; null past the last.
    virtual const char* WaitClass(int index) { return BuiltInWaitClass(index); }
    // Stops the timer, deletes the extracted files and ends the dialog with 0.
    virtual void CleanUp() = 0;

  protected:
    ~SupervisionSystem() {}
};

// Runs one tick's step for `phase` and returns the phase after it.
int RunSupervisionStep(int phase, SupervisionSystem& system);

// How many of `count` recorded paths the clean-up deletes: never more than `capacity` slots.
int PathsToDelete(int count, int capacity);
