// The test installer (setup.exe): does what setup.cfg beside it says, and reports what it saw.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "linger.h"
#include "report.h"
#include "settings.h"
#include "wizard.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc > 1 && std::strcmp(__argv[1], LINGER_SWITCH) == 0)
        return HoldWindows(__argc - 1, __argv + 1);
    Settings settings = ReadSettings(BesideSelfW("setup.cfg"));
    if (!settings.deleteFile.empty()) DeleteFileW(BesideSelfW(settings.deleteFile).c_str());
    WriteStartReport(settings);
    WriteFileCrcs(settings);
    if (!settings.leaveFile.empty()) LeaveFile(settings.leaveFile);
    if (settings.mode == "wizard") RunWizard(settings);
    WatchFiles(settings);
    StartLingeringCopy(settings);
    return (int)settings.exitCode;
}
