// A fixed table of paths read by a signal handler without locks or allocation: a slot holds
// a path allocated outside the handler, swapped in and out atomically (the tool runs on one
// thread, so only the handler races with the table's owner).
#include "pack/temporary_files.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace pack {

namespace {

enum { SLOTS = 4096 };

struct Slot {
    std::atomic<char*> path{nullptr};
    std::atomic<bool> folder{false};
};

Slot g_slots[SLOTS];

#ifdef _WIN32
void RemoveFile(const char* path) { _unlink(path); }
void RemoveFolder(const char* path) { _rmdir(path); }
#else
void RemoveFile(const char* path) { ::unlink(path); }
void RemoveFolder(const char* path) { ::rmdir(path); }
#endif

}  // namespace

void RemoveTemporaries() {
    static_assert(std::atomic<char*>::is_always_lock_free, "the handler must not lock");
    for (bool folders : {false, true}) {
        for (Slot& slot : g_slots) {
            char* path = slot.path.load();
            if (path && slot.folder.load() == folders)
                folders ? RemoveFolder(path) : RemoveFile(path);
        }
    }
}

int RegisterTemporary(const std::string& path, bool folder) {
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (!copy) return -1;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (int i = 0; i < SLOTS; ++i) {
        if (g_slots[i].path.load() != nullptr) continue;
        g_slots[i].folder.store(folder);  // before the path, which the handler reads first
        g_slots[i].path.store(copy);
        return i;
    }
    std::free(copy);
    return -1;
}

void ForgetTemporary(int handle) {
    if (handle < 0 || handle >= SLOTS) return;
    std::free(g_slots[handle].path.exchange(nullptr));
}

#ifdef _WIN32
SignalsHeld::SignalsHeld() {}
SignalsHeld::~SignalsHeld() {}
#else
SignalsHeld::SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int number : CLEANUP_SIGNALS) sigaddset(&held, number);
    ::sigprocmask(SIG_BLOCK, &held, &m_saved);
}
SignalsHeld::~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &m_saved, nullptr); }
#endif

}  // namespace pack
