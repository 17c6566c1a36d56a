// Control wrappers: they own no window and are bound to a dialog's controls by DDX_Control.
#pragma once

#include "framework/wnd.h"

class CStatic : public CWnd {};

class CButton : public CWnd {};
