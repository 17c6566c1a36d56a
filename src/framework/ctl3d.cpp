// The three-dimensional controls library, reached through entry points looked up at run time.
#include "framework/ctl3d.h"

#include "platform/os.h"

namespace ctl3d {
namespace {

// Loads CTL3D32.DLL on the first Register, finds its functions by name and keeps the outcome in
// g_state, so that later calls neither load nor register again. Unregister takes a registered
// library back to the starting state, after which Register would try anew.
typedef BOOL(WINAPI* InstanceCall)(HINSTANCE);

enum State { STATE_NOT_ASKED, STATE_REGISTERED, STATE_REFUSED };

InstanceCall Entry(HMODULE library, LPCSTR name) {
    return (InstanceCall)(void*)::GetProcAddress(library, name);
}

BOOL FirstRegister(Registration* r, HINSTANCE instance) {
    r->library = platform::os().LoadLibraryExA("CTL3D32.DLL", nullptr, 0);
    InstanceCall registerApp = r->library ? Entry(r->library, "Ctl3dRegister") : nullptr;
    InstanceCall autoSubclass = r->library ? Entry(r->library, "Ctl3dAutoSubclass") : nullptr;
    if (!registerApp || !autoSubclass || !registerApp(instance)) {
        if (r->library) ::FreeLibrary(r->library);
        r->library = nullptr;
        r->state = STATE_REFUSED;
        return FALSE;
    }
    r->state = STATE_REGISTERED;
    r->subclassed = autoSubclass(instance);
    return r->subclassed;
}

}  // namespace

BOOL Register(Registration* r, HINSTANCE instance) {
    if (r->state == STATE_NOT_ASKED) return FirstRegister(r, instance);
    return r->state == STATE_REGISTERED ? r->subclassed : FALSE;
}

void Unregister(Registration* r, HINSTANCE instance) {
    if (r->state != STATE_REGISTERED) return;
    InstanceCall unregisterApp = Entry(r->library, "Ctl3dUnregister");
    if (unregisterApp) unregisterApp(instance);
    ::FreeLibrary(r->library);
    r->library = nullptr;
    r->state = STATE_NOT_ASKED;
}

}  // namespace ctl3d
