// Files and folders a run makes before it is done with them, removed when a signal ends it.
#pragma once

#include <csignal>
#include <string>

namespace pack {

// Has SIGINT, SIGTERM and SIGHUP (SIGINT and SIGTERM on Windows) remove every path still
// registered, then end the run by the same signal. SIGKILL or a power cut leaves them.
void RemoveTemporariesOnSignals();

// Registers `path` (a folder is removed after the files, and only when empty); returns the
// handle that forgets it, or -1 when the table is full.
int RegisterTemporary(const std::string& path, bool folder = false);

// The path stays where it is when the run ends by a signal. -1 is ignored.
void ForgetTemporary(int handle);

// Holds back those signals for its lifetime, so that a file and its registration change as one.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

#ifndef _WIN32
  private:
    sigset_t m_saved;
#endif
};

}  // namespace pack
