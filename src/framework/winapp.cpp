// CWinApp: the registered application object and the module's handles.
#include "framework/winapp.h"

namespace {
CWinApp* g_app = nullptr;
HINSTANCE g_instance = nullptr;
HINSTANCE g_resources = nullptr;
}  // namespace

CWinApp::CWinApp(LPCSTR) : m_pMainWnd(nullptr), m_hInstance(nullptr) { g_app = this; }

CWinApp::~CWinApp() {
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return FALSE; }

int CWinApp::ExitInstance() { return 0; }

CWinApp* AfxGetApp() { return g_app; }

HINSTANCE AfxGetResourceHandle() { return g_resources ? g_resources : GetModuleHandleA(nullptr); }

void AfxSetResourceHandle(HINSTANCE module) { g_resources = module; }

HINSTANCE AfxGetInstanceHandle() { return g_instance ? g_instance : GetModuleHandleA(nullptr); }
