// Runs a built launcher as a person would: a copy with its own payload, started as a
// process, its windows found from outside and driven with real mouse and keyboard input.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"

namespace driver {

// The built executable `unixPath` (a path of the build machine) as a Windows path.
std::string WindowsPath(const std::string& unixPath);

// Copies the launcher at `stub` to `target` and gives the copy `payload` as resource FILE 1.
bool MakeLauncher(const std::string& stub, const std::string& target,
                  const test_support::Bytes& payload);

// One resource: its type, name ("#1" for an integer) and language as the enumeration hands them.
using ResourceId = std::tuple<std::string, std::string, WORD>;

// Every resource of a module, by enumeration.
std::vector<ResourceId> ResourcesOf(HMODULE module);

// The bytes of one resource, through FindResourceExA, SizeofResource and LockResource.
test_support::Bytes ResourceBytes(HMODULE module, const ResourceId& id);

// A module mapped as an image for its resources only, freed at the end of its life.
struct ResourceModule {
    explicit ResourceModule(const std::string& path)
        : module(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ResourceModule() {
        if (module) FreeLibrary(module);
    }
    HMODULE module;
};

// Writes the launcher at `stub` to `target` with every resource of the stub but FILE 1, and
// `container` (a compressed payload's header and stream) as FILE 2. Rebuilt whole, as Wine's
// UpdateResourceA deletes no single resource.
bool MakeCompressedLauncher(const std::string& stub, const std::string& target,
                            const test_support::Bytes& container);

// One started launcher process. It inherits this process's environment, TMP included.
class LauncherProcess {
  public:
    // Its command line is `exe` in quotes, then a space and `arguments` (UTF-8, so that they
    // may hold what no code page does) when there are any.
    explicit LauncherProcess(const std::string& exe, const std::string& arguments = "");
    ~LauncherProcess();
    LauncherProcess(const LauncherProcess&) = delete;
    LauncherProcess& operator=(const LauncherProcess&) = delete;

    bool started() const { return m_info.hProcess != nullptr; }
    // The question dialog (the one with control 1001), once it is visible; null if never.
    HWND WaitForLauncherDialog();
    // The visible failure dialog; null if the process ends first. Counts each one seen.
    HWND WaitForFailureDialog();
    // Waits for the end; false if it never came. The exit code in *code.
    bool WaitForExit(DWORD* code);
    // The process's top-level windows, visible or not.
    std::vector<HWND> Windows() const;
    int failureDialogsSeen() const { return (int)m_failures.size(); }
    // Every window of the process seen visible while a wait above looked, the question too.
    int visibleWindowsSeen() const { return (int)m_visible.size(); }
    // Whether a window of the process, visible or not, was seen to be the foreground window.
    bool tookForeground() const { return m_tookForeground; }

  private:
    // Notes every visible window; returns the first that is (or is not) the question dialog.
    HWND FindVisible(bool launcherDialog);

    PROCESS_INFORMATION m_info = {};
    HANDLE m_job = nullptr;  // kills what is left of the run when closed
    std::vector<HWND> m_failures;
    std::vector<HWND> m_visible;
    bool m_tookForeground = false;
};

// Polls until `reached` holds; false only when a hang guard of many seconds ran out.
bool WaitUntil(const std::function<bool()>& reached);

// Waits for the test installer's wizard of `className` and its enabled "Finish" button.
bool WaitForWizard(const char* className, HWND* wizard, HWND* finish);

// Waits for the wizard as above and clicks its "Finish"; false if it never came.
bool FinishWizard(const char* className);

// A left click at the centre of `window` (a control, or any window) on the screen.
void ClickCentre(HWND window);
// A left click on the close box of `dialog`'s caption.
void ClickCloseBox(HWND dialog);
// A key press and release, to the window that has the keyboard focus.
void PressKey(WORD key);
// Makes `window` the active window, as a person's click on it would.
void Activate(HWND window);

// The text of a window or control, read from outside its process.
std::string TextOf(HWND window);
// The thread's keyboard focus of the process that owns `window`.
HWND FocusOf(HWND window);

// Whether `window` stands centred on `reference` (halves truncated toward zero).
bool CentredOn(HWND window, const RECT& reference);
// The primary display's work area.
RECT WorkArea();

// Every key and value name under `root`\`path`, sorted, to compare before and after a run.
std::vector<std::string> RegistryNames(HKEY root, const std::string& path);

}  // namespace driver
