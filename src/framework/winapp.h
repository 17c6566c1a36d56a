// CWinApp: the one application object, the program's entry point and the module's handles.
#pragma once

#include <windows.h>

class CWnd;

class CWinApp {
public:
    explicit CWinApp(LPCSTR appName = nullptr);
    // Not virtual, as CWnd's: the application object is a global, never deleted.
    ~CWinApp();

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Three-dimensional control drawing: TRUE and nothing else on Windows 4.0 and later;
    // before that the 3-D controls library's answer, FALSE when it cannot be had.
    BOOL Enable3dControlsStatic();

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;
};

// The application object that the constructor registered.
CWinApp* AfxGetApp();

// The module from which the program loads its resources.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// The bytes of that module's resource `name` of `type`, in place, and their number; null when
// it is missing or cannot be loaded.
const void* AfxLockResource(LPCSTR name, LPCSTR type, DWORD* size);

// The framework's start: DLL search, error mode, handles, InitInstance, no message loop
// whatever it returns, ExitInstance; returns what ExitInstance returns (0 from the base).
int AfxWinMain(HINSTANCE instance);
