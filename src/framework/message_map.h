// Message maps: a plain chain of tests that routes a message to its typed On... handler and
// hands everything else to the base class's map.
#pragma once

#include <windows.h>

// Builds OnWndMsg out of macros: BEGIN_MESSAGE_MAP opens the function, an ON_WM_ entry returns
// TRUE once its handler has run, and END_MESSAGE_MAP passes what is left to the base class.
// DECLARE_MESSAGE_MAP leaves the class in a protected section, so members after it are protected
// too.
#define DECLARE_MESSAGE_MAP()                                                            \
protected:                                                                               \
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

// The typedef lets END_MESSAGE_MAP reach the base class without being given its name again.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    BOOL theClass::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) { \
        typedef baseClass TheBaseClass;

#define END_MESSAGE_MAP()                                                                \
    return TheBaseClass::OnWndMsg(message, wParam, lParam, pResult);                     \
    }

#define ON_WM_PAINT()              \
    if (message == WM_PAINT) {     \
        OnPaint();                 \
        return TRUE;               \
    }

#define ON_WM_QUERYDRAGICON()                             \
    if (message == WM_QUERYDRAGICON) {                    \
        *pResult = (LRESULT)OnQueryDragIcon();            \
        return TRUE;                                      \
    }

// A handler that calls Default, as CWnd::OnTimer does, makes the dialog procedure treat this TRUE
// as unhandled.
#define ON_WM_TIMER()                  \
    if (message == WM_TIMER) {         \
        OnTimer((UINT_PTR)wParam);     \
        return TRUE;                   \
    }

#define ON_WM_WINDOWPOSCHANGING()                   \
    if (message == WM_WINDOWPOSCHANGING) {          \
        OnWindowPosChanging((WINDOWPOS*)lParam);    \
        return TRUE;                                \
    }
