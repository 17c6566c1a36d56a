// Files and folders a run makes before it is done with them, removed when a signal ends it.
#pragma once

#include <csignal>
#include <string>

namespace pack {

// The signals whose handler removes what is registered (the command line installs it), and
// which SignalsHeld holds back. SIGKILL or a power cut leaves the paths.
#ifdef _WIN32
inline constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM};
#else
inline constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
#endif

// Removes every path still registered, the files before the folders: with async-signal-safe
// calls only, without locks or allocation, for a signal handler.
void RemoveTemporaries();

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
