// Presses "Yes" in the launcher's dialog from outside, as a user would; 0 once it has.
#include <windows.h>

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
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(yes));
        return 0;
    }
    return 1;
}
