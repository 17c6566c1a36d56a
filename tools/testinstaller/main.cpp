// The test installer (setup.exe): does what setup.cfg beside it says, and reports what it saw.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "linger.h"
#include "report.h"
#include "settings.h"
#include "wizard.h"

namespace {

// setup.cfg beside the installer; where a package has no room for one, the file that
// TEST_INSTALLER_SETTINGS names (the benchmarks' packages of 32 entries).
std::wstring SettingsPath() {
    std::wstring beside = BesideSelfW("setup.cfg");
    wchar_t named[MAX_PATH * 4];
    DWORD length = GetEnvironmentVariableW(L"TEST_INSTALLER_SETTINGS", named, MAX_PATH * 4);
    bool besideExists = GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (besideExists || length == 0 || length >= MAX_PATH * 4) return beside;
    return std::wstring(named, length);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 1 && std::strcmp(__argv[1], LINGER_SWITCH) == 0)
        return HoldWindows(__argc - 1, __argv + 1);
    Settings settings = ReadSettings(SettingsPath());
    if (!settings.deleteFile.empty()) DeleteFileW(BesideSelfW(settings.deleteFile).c_str());
    WriteStartReport(settings);
    MeetOther(settings);
    WriteFileCrcs(settings);
    WriteTreeCrcs(settings);
    if (!settings.leaveFile.empty()) LeaveFile(settings.leaveFile);
    if (settings.mode == "wizard") RunWizard(settings);
    WatchFiles(settings);
    StartLingeringCopy(settings);
    return (int)settings.exitCode;
}
