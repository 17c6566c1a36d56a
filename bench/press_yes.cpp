// Presses "Yes" in the launcher's dialog from outside, as a user would; 0 once it has, and
// prints the moment of the press (the system time in 100 ns units since 1601).
#include <windows.h>

#include <cstdio>

namespace {

const char DIALOG_CLASS[] = "#32770";
const char DIALOG_TITLE[] = "Brelvane 2.0 Setup";
const int ATTEMPTS = 600;  // every 50 ms: half a minute for Wine to show the dialog

}  // namespace

int main() {
    for (int i = 0; i < ATTEMPTS; ++i, Sleep(50)) {
        HWND dialog = FindWindowA(DIALOG_CLASS, DIALOG_TITLE);
        HWND yes = dialog ? GetDlgItem(dialog, IDOK) : nullptr;
        if (!yes || !IsWindowVisible(dialog) || !IsWindowEnabled(yes)) continue;
        FILETIME now;
        GetSystemTimePreciseAsFileTime(&now);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(yes));
        std::printf("%llu\n", (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime);
        return 0;
    }
    return 1;
}
