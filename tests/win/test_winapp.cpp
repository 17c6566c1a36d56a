// The framework's start: the DLL search, the error mode, the handles, InitInstance and
// ExitInstance in order, and the 3-D controls request by system version.
#include <gtest/gtest.h>

#include <string>

#include "framework/winapp.h"
#include "framework/wnd.h"
#include "platform/os.h"

namespace {

// Start-up's calls in order, on a system of `version`; the 3-D controls library is missing.
class StartUpOs : public platform::Os {
  public:
    explicit StartUpOs(DWORD version) : m_version(version) {}
    std::string log;

    BOOL SetDefaultDllDirectories(DWORD flags) override {
        char text[40];
        wsprintfA(text, "dll search %lx; ", flags);
        log += text;
        return TRUE;
    }
    DWORD GetVersion() override {
        log += "version; ";
        return m_version;
    }
    HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags) override {
        log += std::string("load ") + name + (file || flags ? " with extras" : "") + "; ";
        return nullptr;
    }

  private:
    DWORD m_version;
};

class TestApp : public CWinApp {
  public:
    std::string log;
    BOOL enable3d = -1;
    HINSTANCE instanceSeen = nullptr, resourcesSeen = nullptr;
    CWnd neverShown;  // a main window whose dialog never got a window

    BOOL InitInstance() override {
        log += "init; ";
        instanceSeen = m_hInstance;
        resourcesSeen = AfxGetResourceHandle();
        enable3d = Enable3dControlsStatic();
        m_pMainWnd = &neverShown;
        return FALSE;
    }
    int ExitInstance() override {
        log += "exit; ";
        return CWinApp::ExitInstance();
    }
};

UINT ErrorMode() {
    UINT mode = SetErrorMode(0);
    SetErrorMode(mode);
    return mode;
}

struct ScopedOs {
    explicit ScopedOs(platform::Os* os) { platform::SetOs(os); }
    ~ScopedOs() { platform::SetOs(nullptr); }
};

}  // namespace

// The DLL search is restricted before anything else; the 3-D controls library is asked for
// only below version 4 (the low byte of GetVersion), and its absence answers FALSE.
TEST(WinApp, StartsUpInOrderAndEndsWithZero) {
    struct Case {
        const char* name;
        DWORD version;
        BOOL enable3d;
        const char* calls;
    } cases[] = {
        {"Windows 3.10", 0x0A03, FALSE, "dll search 800; version; load CTL3D32.DLL; "},
        {"Windows 4.0", 0x0004, TRUE, "dll search 800; version; "},
        {"Windows 6.2, with build bits set", 0x23F00206, TRUE, "dll search 800; version; "},
    };
    HINSTANCE instance = GetModuleHandleA(nullptr);
    for (const Case& c : cases) {
        SetErrorMode(SEM_NOGPFAULTERRORBOX);
        StartUpOs os(c.version);
        ScopedOs scoped(&os);
        TestApp app;
        EXPECT_EQ(0, AfxWinMain(instance)) << c.name;
        EXPECT_EQ(c.calls, os.log) << c.name;
        EXPECT_EQ(c.enable3d, app.enable3d) << c.name;
        EXPECT_EQ("init; exit; ", app.log) << c.name;
        EXPECT_EQ(instance, app.instanceSeen) << c.name;
        EXPECT_EQ(instance, app.resourcesSeen) << c.name;
        EXPECT_EQ(nullptr, app.m_pMainWnd) << c.name;
        // Both bits are added and the one set before is kept.
        EXPECT_EQ((UINT)(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX),
                  ErrorMode())
            << c.name;
    }
}

// For real: a library beside the program loads before start-up and not after it, while one in
// the system directory still does.
TEST(WinApp, RestrictsItsOwnDllSearchToTheSystemDirectory) {
    HMODULE beside = LoadLibraryA("payload_host.dll");
    ASSERT_NE(nullptr, beside) << "payload_host.dll lies beside the test program";
    FreeLibrary(beside);
    {
        TestApp app;
        AfxWinMain(GetModuleHandleA(nullptr));
    }
    EXPECT_EQ(nullptr, LoadLibraryA("payload_host.dll"));
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(nullptr, system);
    if (system) FreeLibrary(system);
}
