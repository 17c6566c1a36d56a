// The launcher driver: processes, windows and input, all through the real system.
#include "launcher_driver.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace driver {

namespace {

// Only a guard against a hang: every wait ends as soon as its state is reached.
const DWORD HANG_GUARD_MS = 60000;
// The waits count these steps, not the clock: 60000 / 20 = 3000 looks at most, and the time a look
// itself takes comes on top.
const DWORD POLL_MS = 20;

// Passed through the LPARAM of EnumWindows. The vector belongs to the caller, which is still
// waiting in that call while the callback fills it.
struct Search {
    DWORD pid;
    std::vector<HWND>* found;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
    Search* search = (Search*)context;
    // Stays 0 if the window has gone since it was listed, and so matches no started process.
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid) search->found->push_back(window);
    // FALSE would end the enumeration at this window.
    return TRUE;
}

// The one test that tells the question from a failure: any other visible window of the process
// counts as a failure dialog.
bool IsLauncherDialog(HWND window) { return GetDlgItem(window, 1001) != nullptr; }

void SendMouse(int x, int y, DWORD buttons) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    // Absolute input runs from 0 to 65535 across the primary display, so the last pixel must map
    // to 65535. On a screen 1024 wide, x = 512 gives 512 * 65535 / 1023, rounded to 32800. MulDiv
    // keeps the product in 64 bits.
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
    SendInput(1, &input, sizeof input);
}

void ClickAt(int x, int y) {
    // The pointer is moved first, so the window under it sees it arrive before the button goes
    // down.
    SendMouse(x, y, 0);
    SendMouse(x, y, MOUSEEVENTF_LEFTDOWN);
    SendMouse(x, y, MOUSEEVENTF_LEFTUP);
}

}  // namespace

std::string WindowsPath(const std::string& unixPath) {
    // Wine shows the build machine's root as drive Z:.
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool MakeLauncher(const std::string& stub, const std::string& target,
                  const test_support::Bytes& payload) {
    // FALSE lets the copy replace an older target. The payload is added only if the copy
    // succeeded.
    return CopyFileA(stub.c_str(), target.c_str(), FALSE) &&
           test_support::AddPayloadResource(target, payload);
}

namespace {

// An integer identifier is a small number in place of a pointer and must not be read as text; 102
// becomes "#102". IdOf turns it back.
std::string IdText(LPCSTR id) {
    return IS_INTRESOURCE(id) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(id)) : id;
}

// The form UpdateResourceA takes: an integer identifier where the text says "#n".
LPCSTR IdOf(const std::string& text) {
    // For a name, the result points into `text`, which must outlive its use.
    return text[0] == '#' ? MAKEINTRESOURCEA(std::atoi(text.c_str() + 1)) : text.c_str();
}

// The innermost of three nested enumerations, types, then names, then languages. `found` is the
// caller's vector, handed down unchanged through all of them.
BOOL CALLBACK OnLanguage(HMODULE, LPCSTR type, LPCSTR name, WORD language, LONG_PTR found) {
    reinterpret_cast<std::vector<ResourceId>*>(found)->push_back(
        {IdText(type), IdText(name), language});
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR found) {
    // The inner result is passed on, so a failure in a lower level also stops the levels above it.
    return EnumResourceLanguagesA(module, type, name, OnLanguage, found);
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR found) {
    return EnumResourceNamesA(module, type, OnName, found);
}

bool AddResource(HANDLE update, const ResourceId& id, const test_support::Bytes& bytes) {
    return UpdateResourceA(update, IdOf(std::get<0>(id)), IdOf(std::get<1>(id)), std::get<2>(id),
                           const_cast<unsigned char*>(bytes.data()), DWORD(bytes.size())) != 0;
}

}  // namespace

std::vector<ResourceId> ResourcesOf(HMODULE module) {
    std::vector<ResourceId> found;
    EnumResourceTypesA(module, OnType, reinterpret_cast<LONG_PTR>(&found));
    return found;
}

// The "#n" texts go in as they are, since FindResourceExA reads them as integers. The bytes are
// copied, so they outlive the module. A resource that is not found gives an empty vector, just as
// one of no bytes would.
test_support::Bytes ResourceBytes(HMODULE module, const ResourceId& id) {
    HRSRC found =
        FindResourceExA(module, std::get<0>(id).c_str(), std::get<1>(id).c_str(), std::get<2>(id));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const unsigned char* at =
        static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    return at ? test_support::Bytes(at, at + SizeofResource(module, found)) : test_support::Bytes();
}

bool MakeCompressedLauncher(const std::string& stub, const std::string& target,
                            const test_support::Bytes& container) {
    std::vector<std::pair<ResourceId, test_support::Bytes>> kept;
    {
        // The inner block frees the module before the files are written; by then `kept` holds its
        // own copies of the identifiers and bytes.
        ResourceModule module(stub);
        if (!module.module) return false;
        for (const ResourceId& id : ResourcesOf(module.module))
            if (!(std::get<0>(id) == "FILE" && std::get<1>(id) == "#1"))
                kept.push_back({id, ResourceBytes(module.module, id)});
    }
    kept.push_back(
        {ResourceId("FILE", "#2", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)), container});
    if (!CopyFileA(stub.c_str(), target.c_str(), FALSE)) return false;
    // TRUE drops every resource the copy came with, so whatever is not in `kept` is gone from the
    // target.
    HANDLE update = BeginUpdateResourceA(target.c_str(), TRUE);
    if (!update) return false;
    bool added = true;
    // After the first failure nothing more is added, but the loop runs out and the update is still
    // closed below.
    for (const auto& resource : kept)
        added = added && AddResource(update, resource.first, resource.second);
    // Called in either case, as it also releases the handle. After a failed addition it discards
    // the changes, and the function returns false even if the discarding itself succeeds.
    return EndUpdateResourceA(update, !added) && added;
}

LauncherProcess::LauncherProcess(const std::string& exe, const std::string& arguments) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    std::wstring path = test_support::Widen(exe);
    // The quotes keep a path with spaces as one argument. The string is a local that can be
    // written to, because CreateProcessW may change the command line it is given.
    std::wstring commandLine =
        L"\"" + path + L"\"" +
        (arguments.empty() ? L"" : L" " + test_support::WidenUtf8(arguments));
    if (!CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                        nullptr, nullptr, &startup, &m_info)) {
        // Cleared, so that started() is false and every wait returns at once.
        m_info = PROCESS_INFORMATION();
        return;
    }
    // In the job before it runs, so that the installer it starts joins it too and nothing
    // outlives a failed test.
    m_job = test_support::KillOnCloseJob(m_info.hProcess);
    ResumeThread(m_info.hThread);
}

LauncherProcess::~LauncherProcess() {
    if (!started()) return;
    // A test that failed half-way leaves no launcher behind for the next one.
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(m_info.hProcess, 99);
    CloseHandle(m_info.hProcess);
    CloseHandle(m_info.hThread);
    // Closed last; this ends whatever the launcher started and left running.
    if (m_job) CloseHandle(m_job);
}

std::vector<HWND> LauncherProcess::Windows() const {
    std::vector<HWND> found;
    Search search = {m_info.dwProcessId, &found};
    EnumWindows(CollectWindow, (LPARAM)&search);
    return found;
}

namespace {

void NoteOnce(std::vector<HWND>* seen, HWND window) {
    // The waits look again every few milliseconds, so the same window comes by many times and must
    // count once.
    if (std::find(seen->begin(), seen->end(), window) == seen->end()) seen->push_back(window);
}

}  // namespace

// All in one look, so that a dialog that appeared since the last look is counted as it is
// returned.
HWND LauncherProcess::FindVisible(bool launcherDialog) {
    DWORD foreground = 0;
    // With no foreground window the identifier stays 0, which no started process has.
    if (HWND window = GetForegroundWindow()) GetWindowThreadProcessId(window, &foreground);
    // Once true it stays true, however briefly the window was in front.
    m_tookForeground = m_tookForeground || foreground == m_info.dwProcessId;
    HWND match = nullptr;
    for (HWND window : Windows()) {
        if (!IsWindowVisible(window)) continue;
        NoteOnce(&m_visible, window);
        bool question = IsLauncherDialog(window);
        if (!question) NoteOnce(&m_failures, window);
        // The first match is kept but the loop goes on, so that windows after it are counted in
        // the same look.
        if (!match && question == launcherDialog) match = window;
    }
    return match;
}

HWND LauncherProcess::WaitForLauncherDialog() {
    for (DWORD waited = 0; started() && waited < HANG_GUARD_MS; waited += POLL_MS) {
        if (HWND window = FindVisible(true)) return window;
        // Both the pause between looks and the test for the end: it returns early when the process
        // ends. Any answer but a time-out, a failed wait included, gives up.
        if (WaitForSingleObject(m_info.hProcess, POLL_MS) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
}

HWND LauncherProcess::WaitForFailureDialog() {
    for (DWORD waited = 0; started() && waited < HANG_GUARD_MS; waited += POLL_MS) {
        if (HWND window = FindVisible(false)) return window;
        if (WaitForSingleObject(m_info.hProcess, POLL_MS) != WAIT_TIMEOUT) return nullptr;
    }
    return nullptr;
}

bool LauncherProcess::WaitForExit(DWORD* code) {
    // Dialogs that come and go on the way out are counted too.
    for (DWORD waited = 0; started() && waited < HANG_GUARD_MS; waited += POLL_MS) {
        // Called for what it counts; the window it returns does not matter here.
        FindVisible(false);
        if (WaitForSingleObject(m_info.hProcess, POLL_MS) != WAIT_TIMEOUT)
            return GetExitCodeProcess(m_info.hProcess, code) != FALSE;
    }
    return false;
}

bool WaitUntil(const std::function<bool()>& reached) {
    for (DWORD waited = 0; waited < HANG_GUARD_MS; waited += POLL_MS) {
        if (reached()) return true;
        Sleep(POLL_MS);
    }
    // One more look, as the state may have been reached during the last sleep.
    return reached();
}

bool WaitForWizard(const char* className, HWND* wizard, HWND* finish) {
    // The handle is stored in the caller's variable, which the second wait then searches for the
    // button. After a false return *wizard may be set all the same.
    if (!WaitUntil([&] { return (*wizard = FindWindowA(className, nullptr)) != nullptr; }))
        return false;
    // The wizard makes its button after its window: look for both until it is enabled.
    return WaitUntil([&] {
        *finish = FindWindowExA(*wizard, nullptr, "Button", "Finish");
        return *finish && IsWindowEnabled(*finish);
    });
}

bool FinishWizard(const char* className) {
    HWND wizard = nullptr, finish = nullptr;
    if (!WaitForWizard(className, &wizard, &finish)) return false;
    // Comes before the click, because mouse input goes to whatever window lies on top at that
    // point of the screen.
    Activate(wizard);
    ClickCentre(finish);
    return true;
}

void ClickCentre(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

void ClickCloseBox(HWND dialog) {
    RECT rect;
    GetWindowRect(dialog, &rect);
    // The close box is wherever the window itself says it is along its caption.
    for (int y = rect.top; y < rect.top + GetSystemMetrics(SM_CYCAPTION) * 2; ++y) {
        for (int x = rect.right - 1; x > rect.left; --x) {
            LRESULT hit = SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(x, y));
            if (hit == HTCLOSE) return ClickAt(x, y);
        }
    }
}

void PressKey(WORD key) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = key;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Press and release go in one call, so no other input can come between them.
    SendInput(2, inputs, sizeof inputs[0]);
}

void Activate(HWND window) { SetForegroundWindow(window); }

std::string TextOf(HWND window) {
    char text[512] = "";
    // WM_GETTEXT is sent because GetWindowText does not fetch the text of a control in another
    // process. A window that does not answer within ten seconds gives an empty text; a longer text
    // is cut at 511 characters.
    SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_BLOCK, 10000, nullptr);
    return text;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // If the call fails, the zeroed structure makes the result null.
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

bool CentredOn(HWND window, const RECT& reference) {
    RECT rect;
    GetWindowRect(window, &rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Each half is truncated by itself, as in the placement tests: edges -301 and 0 with a width
    // of 11 give -150 - 5 = -155, while halving the whole difference would give -156. A window
    // that was pulled inside the work area does not pass.
    return rect.left == (reference.left + reference.right) / 2 - width / 2 &&
           rect.top == (reference.top + reference.bottom) / 2 - height / 2;
}

RECT WorkArea() {
    RECT area = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

namespace {

void CollectNames(HKEY key, const std::string& path, std::vector<std::string>* names) {
    char name[16384];
    for (DWORD i = 0;; ++i) {
        // Set again on each pass, because the call overwrites it with the length of the name it
        // found.
        DWORD length = sizeof name;
        if (RegEnumValueA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // Only the name is noted, not the data, so a value that merely changes looks the same
        // before and after.
        names->push_back(path + " = " + name);
    }
    for (DWORD i = 0;; ++i) {
        DWORD length = sizeof name;
        if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        std::string child = path + "\\" + name;
        // Noted before the key is opened, so a subkey that cannot be read is still listed, without
        // its contents.
        names->push_back(child);
        HKEY sub;
        if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        CollectNames(sub, child, names);
        RegCloseKey(sub);
    }
}

}  // namespace

std::vector<std::string> RegistryNames(HKEY root, const std::string& path) {
    std::vector<std::string> names;
    HKEY key;
    // A key that does not exist gives an empty list, the same as a key with nothing in it.
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    CollectNames(key, path, &names);
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace driver
