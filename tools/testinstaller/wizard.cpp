// The wizard window: a text, one line of progress per installed file, and a "Finish" button.
#include "wizard.h"

#include <windows.h>

#include <string>

namespace {

// Shows a setup window that copies files on a timer and runs its message loop until the window is
// destroyed. RunWizard fills the shared g_wizard state and creates the window; WM_CREATE then
// builds the controls and starts the timer. Each tick copies one file and refreshes the progress
// text, until the last one stops the timer and enables the button. Destroying the window posts the
// quit message that lets RunWizard return.
enum { ID_FINISH = 100, ID_PROGRESS = 101, COPY_TIMER = 1, COPY_PERIOD = 300 };

struct Wizard {
    // Borrowed from RunWizard's caller, so it is valid only while that call runs.
    const Settings* settings;
    std::string target;
    // Index of the next file to copy, and so also the number already handled.
    size_t copied = 0;
};

Wizard g_wizard;

std::string Expanded(const std::string& text) {
    char buffer[MAX_PATH * 4];
    DWORD length = ExpandEnvironmentStringsA(text.c_str(), buffer, sizeof buffer);
    return length && length <= sizeof buffer ? std::string(buffer) : text;
}

std::string TargetDirectory(const Settings& s) {
    std::string dir = Expanded(s.installDir.empty() ? "%TEMP%\\Brelvane" : s.installDir);
    if (dir.back() != '\\') dir += '\\';
    // Creates only the last folder level; its parent must exist. A folder that is already there
    // makes the call fail harmlessly.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::string ProgressText() {
    const auto& files = g_wizard.settings->installFiles;
    if (g_wizard.copied >= files.size())
        return "Installed " + std::to_string(files.size()) + " files into " + g_wizard.target;
    // Names the file that the next tick will copy: with three files and copied at 0, it ends in
    // "(1 of 3)".
    return "Installing " + files[g_wizard.copied] + " (" + std::to_string(g_wizard.copied + 1) +
           " of " + std::to_string(files.size()) + ")";
}

// One file a tick, so that the progress can be seen.
void CopyNextFile(HWND window) {
    const auto& files = g_wizard.settings->installFiles;
    if (g_wizard.copied < files.size()) {
        const std::string& name = files[g_wizard.copied];
        CopyFileA(BesideSelf(name).c_str(), (g_wizard.target + name).c_str(), FALSE);
        // Moves on whatever CopyFileA returned, so one file that cannot be copied does not keep
        // the button disabled.
        ++g_wizard.copied;
    }
    SetDlgItemTextA(window, ID_PROGRESS, ProgressText().c_str());
    // With two files, the first tick leaves copied at 1 and returns here; the second makes it 2
    // and finishes. An empty list finishes on the first tick.
    if (g_wizard.copied < files.size()) return;
    KillTimer(window, COPY_TIMER);
    EnableWindow(GetDlgItem(window, ID_FINISH), TRUE);
}

HWND Child(HWND parent, const char* cls, const std::string& text, DWORD style, int id, int y,
           int width, int height) {
    HWND child =
        CreateWindowExA(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 16, y, width, height,
                        parent, (HMENU)(INT_PTR)id, GetModuleHandleA(nullptr), nullptr);
    // Controls created by hand start with the old system font, so each is given the GUI font.
    SendMessageA(child, WM_SETFONT, (WPARAM)GetStockObject(DEFAULT_GUI_FONT), TRUE);
    return child;
}

void CreateControls(HWND window) {
    Child(window, "STATIC", g_wizard.settings->text, 0, -1, 16, 400, 40);
    Child(window, "STATIC", ProgressText(), 0, ID_PROGRESS, 64, 400, 40);
    Child(window, "BUTTON", "Finish", BS_DEFPUSHBUTTON | WS_DISABLED | WS_TABSTOP, ID_FINISH, 120,
          96, 28);
    SetTimer(window, COPY_TIMER, COPY_PERIOD, nullptr);
}

LRESULT CALLBACK WizardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            CreateControls(window);
            return 0;
        case WM_TIMER:
            CopyNextFile(window);
            return 0;
        case WM_COMMAND:
            // Closing by the title bar does not come through here: DefWindowProcA answers WM_CLOSE
            // by destroying the window, which ends the wizard even before the copying is done.
            if (LOWORD(wParam) == ID_FINISH) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void RunWizard(const Settings& settings) {
    // Settings and target must be in place before CreateWindowExA, which sends WM_CREATE before it
    // returns, and that handler already reads both.
    g_wizard.settings = &settings;
    g_wizard.target = TargetDirectory(settings);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WizardProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszClassName = settings.wizardClass.c_str();
    RegisterClassA(&wc);
    CreateWindowExA(0, settings.wizardClass.c_str(), settings.title.c_str(),
                    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, CW_USEDEFAULT,
                    CW_USEDEFAULT, 448, 200, nullptr, nullptr, wc.hInstance, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Gives the plain window dialog keys such as Tab. A message handled here has already been
        // processed and must not be dispatched again.
        if (IsDialogMessageA(GetActiveWindow(), &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
