// Message maps: a plain chain of tests that routes a message to its typed On... handler and
// hands everything else to the base class's map.
#pragma once

#include <windows.h>

#define DECLARE_MESSAGE_MAP()                                                            \
protected:                                                                               \
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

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

#define ON_WM_TIMER()                  \
    if (message == WM_TIMER) {         \
        OnTimer((UINT_PTR)wParam);     \
        return TRUE;                   \
    }

#define ON_WM_DRAWITEM()                                  \
    if (message == WM_DRAWITEM) {                         \
        OnDrawItem((const DRAWITEMSTRUCT*)lParam);        \
        *pResult = TRUE;                                  \
        return TRUE;                                      \
    }

#define ON_WM_CLOSE()              \
    if (message == WM_CLOSE) {     \
        OnClose();                 \
        return TRUE;               \
    }

#define ON_WM_ENDSESSION()                   \
    if (message == WM_ENDSESSION) {          \
        OnEndSession((BOOL)wParam);          \
        return TRUE;                         \
    }

// A message of the program's own, its parameters not looked at.
#define ON_MESSAGE_VOID(id, handler)  \
    if (message == (id)) {            \
        handler();                    \
        return TRUE;                  \
    }

#define ON_WM_WINDOWPOSCHANGING()                   \
    if (message == WM_WINDOWPOSCHANGING) {          \
        OnWindowPosChanging((WINDOWPOS*)lParam);    \
        return TRUE;                                \
    }
