// CDialog's centring after initialisation: when it applies and on what rectangle.
#include <stddef.h>

#include "framework/dialog.h"
#include "framework/placement.h"

namespace {

// The same four 32-bit edges in the same order, so the system's rectangle is read in place.
static_assert(sizeof(RECT) == sizeof(placement::Rect) && offsetof(RECT, bottom) == 12 &&
                  offsetof(placement::Rect, bottom) == 12 && sizeof(LONG) == sizeof(int),
              "RECT and placement::Rect lay out alike");
const placement::Rect& RectOf(const RECT& rect) {
    return reinterpret_cast<const placement::Rect&>(rect);
}

// The owner's window rectangle while it can be seen, else the primary work area.
RECT ReferenceRect(HWND owner, const RECT& workArea) {
    RECT reference = workArea;
    if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) ::GetWindowRect(owner, &reference);
    return reference;
}

}  // namespace

void CDialog::CentreAfterInit(const RECT& before, bool visibleBefore) {
    placement::TemplateHeader header;
    if (!placement::ReadTemplateHeader(m_lpTemplate, m_nTemplateSize, &header) ||
        !placement::TemplateAsksCentring(header))
        return;
    RECT now;
    ::GetWindowRect(m_hWnd, &now);
    LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    // Initialisation that showed or moved the dialog has placed it on purpose.
    if (visibleBefore || (style & (WS_VISIBLE | WS_CHILD)) || now.left != before.left ||
        now.top != before.top)
        return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner && ::IsWindowEnabled(owner)) return;

    RECT workArea;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    placement::Point corner = placement::CentreWithin(RectOf(ReferenceRect(owner, workArea)),
                                                      RectOf(now), RectOf(workArea));
    ::SetWindowPos(m_hWnd, nullptr, corner.x, corner.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
