// CWinApp: the one application object, the program's entry point and the module's handles.
#pragma once

#include <windows.h>

#include "framework/ctl3d.h"

class CWnd;

class CWinApp {
public:
    // Registers the object (see AfxGetApp). Inline, as CDialog's: out of line, each would
    // store this class's own table of virtual members, which the launcher's object never needs.
    explicit CWinApp(LPCSTR = nullptr) : m_pMainWnd(nullptr), m_hInstance(nullptr), m_ctl3d() {
        s_registered = this;
    }
    // Not virtual, as CWnd's: the application object is a global, never deleted.
    ~CWinApp() {
        if (s_registered == this) s_registered = nullptr;
    }

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Three-dimensional control drawing: TRUE and nothing else on Windows 4.0 and later;
    // before that the 3-D controls library's answer, FALSE when it cannot be had.
    BOOL Enable3dControlsStatic();

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;

private:
    ctl3d::Registration m_ctl3d;
    static CWinApp* s_registered;
    friend CWinApp* AfxGetApp();
    friend int AfxWinMain(HINSTANCE instance);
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
