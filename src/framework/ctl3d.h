// The three-dimensional controls library of systems before 4.0, loaded only when asked for.
#pragma once

#include <windows.h>

namespace ctl3d {

// What was asked of the library and what it answered; zeroed: nothing asked yet. Kept by the
// application object rather than in globals, each of whose uses is a relocated address.
struct Registration {
    int state;
    HMODULE library;
    BOOL subclassed;
};

// The first time: loads the library, registers `instance` and turns on its automatic
// subclassing; FALSE (and the library let go) when any of that fails. Later calls repeat
// the first answer.
BOOL Register(Registration* registration, HINSTANCE instance);

// Undoes a registration that Register made; nothing otherwise.
void Unregister(Registration* registration, HINSTANCE instance);

}  // namespace ctl3d
