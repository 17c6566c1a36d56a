// CWinApp: the registered application object, the module's handles and the framework's start.
#include "framework/winapp.h"

#include "framework/ctl3d.h"
#include "platform/os.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

namespace {
HINSTANCE g_resources = nullptr;

// Adds the two bits to the process's error mode and keeps those already set.
void AddErrorModeBits() {
    UINT mode = ::SetErrorMode(0);
    ::SetErrorMode(mode | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
}  // namespace

CWinApp* CWinApp::s_registered = nullptr;

BOOL CWinApp::InitInstance() { return FALSE; }

int CWinApp::ExitInstance() { return 0; }

BOOL CWinApp::Enable3dControlsStatic() {
    // The low byte of the version is the major number; 4.0 and later draw 3-D themselves.
    if (LOBYTE(LOWORD(platform::os().GetVersion())) >= 4) return TRUE;
    return ctl3d::Register(&m_ctl3d, m_hInstance);
}

int AfxWinMain(HINSTANCE instance) {
    // First of all, before any library is loaded on demand: search the system directory only.
    platform::os().SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    AddErrorModeBits();
    g_resources = instance;
    CWinApp* app = AfxGetApp();
    if (!app) return 0;
    app->m_hInstance = instance;
    // The program has no message loop of its own: its whole run is InitInstance's.
    app->InitInstance();
    // A dialog whose window was never made may still be named here, and is gone by now.
    app->m_pMainWnd = nullptr;
    int status = app->ExitInstance();
    ctl3d::Unregister(&app->m_ctl3d, instance);
    return status;
}

CWinApp* AfxGetApp() { return CWinApp::s_registered; }

HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : GetModuleHandleA(nullptr); }

void AfxSetResourceHandle(HINSTANCE module) { g_resources = module; }

const void* AfxLockResource(LPCSTR name, LPCSTR type, DWORD* size) {
    platform::Os& os = platform::os();
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = os.FindResourceA(module, name, type);
    HGLOBAL loaded = found ? os.LoadResource(module, found) : nullptr;
    if (!loaded) return nullptr;
    *size = os.SizeofResource(module, found);
    return os.LockResource(loaded);
}
