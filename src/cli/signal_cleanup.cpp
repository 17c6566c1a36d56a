// Installing the handler that empties the temporary-file registry and re-raises the signal.
#include "cli/signal_cleanup.h"

#include <csignal>

#include "pack/temporary_files.h"

namespace pack {

namespace {

// Only async-signal-safe calls: unlink, rmdir, signal, raise.
extern "C" void RemoveAndReraise(int number) {
    RemoveTemporaries();
    std::signal(number, SIG_DFL);
    std::raise(number);
}

}  // namespace

void RemoveTemporariesOnSignals() {
    for (int number : CLEANUP_SIGNALS) {
#ifdef _WIN32
        std::signal(number, RemoveAndReraise);
#else
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction action = {}, before = {};
        if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        action.sa_handler = RemoveAndReraise;
        sigfillset(&action.sa_mask);  // one handler at a time
        ::sigaction(number, &action, nullptr);
#endif
    }
}

}  // namespace pack
