// Control wrappers: they own no window and are bound to a dialog's controls by DDX_Control.
#pragma once

#include "framework/wnd.h"

// Names for CWnd, not classes of their own: each class would bring a vtable of relocated slots.
typedef CWnd CStatic;
typedef CWnd CButton;
