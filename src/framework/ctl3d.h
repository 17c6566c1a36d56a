// The three-dimensional controls library of systems before 4.0, loaded only when asked for.
#pragma once

#include <windows.h>

namespace ctl3d {

// The first time: loads the library, registers `instance` and turns on its automatic
// subclassing; FALSE (and the library let go) when any of that fails. Later calls repeat
// the first answer.
BOOL Register(HINSTANCE instance);

// Undoes a registration that Register made; nothing otherwise.
void Unregister(HINSTANCE instance);

}  // namespace ctl3d
