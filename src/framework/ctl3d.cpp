// The three-dimensional controls library, reached through entry points looked up at run time.
#include "framework/ctl3d.h"

#include "platform/os.h"

namespace ctl3d {
namespace {

// Loads CTL3D32.DLL on the first Register, finds its functions by name and keeps the outcome in
// g_state, so that later calls neither load nor register again. Unregister takes a registered
// library back to the starting state, after which Register would try anew.
typedef BOOL(WINAPI* InstanceCall)(HINSTANCE);

// A refusal lasts: Unregister leaves STATE_REFUSED as it is, so the library is not tried again.
enum State { STATE_NOT_ASKED, STATE_REGISTERED, STATE_REFUSED };
State g_state = STATE_NOT_ASKED;
HMODULE g_library = nullptr;
BOOL g_subclassed = FALSE;

InstanceCall Entry(LPCSTR name) { return (InstanceCall)(void*)::GetProcAddress(g_library, name); }

BOOL FirstRegister(HINSTANCE instance) {
    g_library = platform::os().LoadLibraryExA("CTL3D32.DLL", nullptr, 0);
    InstanceCall registerApp = g_library ? Entry("Ctl3dRegister") : nullptr;
    InstanceCall autoSubclass = g_library ? Entry("Ctl3dAutoSubclass") : nullptr;
    if (!registerApp || !autoSubclass || !registerApp(instance)) {
        if (g_library) ::FreeLibrary(g_library);
        g_library = nullptr;
        g_state = STATE_REFUSED;
        return FALSE;
    }
    // Set before the subclassing call, so that even when autoSubclass returns FALSE Unregister
    // still undoes the registration.
    g_state = STATE_REGISTERED;
    g_subclassed = autoSubclass(instance);
    return g_subclassed;
}

}  // namespace

BOOL Register(HINSTANCE instance) {
    if (g_state == STATE_NOT_ASKED) return FirstRegister(instance);
    return g_state == STATE_REGISTERED ? g_subclassed : FALSE;
}

void Unregister(HINSTANCE instance) {
    if (g_state != STATE_REGISTERED) return;
    InstanceCall unregisterApp = Entry("Ctl3dUnregister");
    if (unregisterApp) unregisterApp(instance);
    ::FreeLibrary(g_library);
    g_library = nullptr;
    g_state = STATE_NOT_ASKED;
}

}  // namespace ctl3d
