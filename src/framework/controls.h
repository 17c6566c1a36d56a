// Control wrappers: they own no window and are bound to a dialog's controls by DDX_Control.
#pragma once

#include "framework/wnd.h"

// Names for CWindow, not classes of their own: nothing of theirs differs.
typedef CWindow CStatic;
typedef CWindow CButton;
