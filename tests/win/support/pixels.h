// Pixels of a rectangle in a bitmap of their own, for what a test reads off the screen.
#pragma once

#include <windows.h>

namespace test_support {

// Pixels of a rectangle as 0x00RRGGBB, row by row from the top.
class Pixels {
  public:
    Pixels(int width, int height) : m_width(width), m_height(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, (void**)&m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~Pixels() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;

    HDC dc() const { return m_dc; }
    DWORD At(int x, int y) const {
        GdiFlush();
        return m_bits[y * m_width + x] & 0xFFFFFF;
    }
    bool Holds(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

  private:
    int m_width, m_height;
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits = nullptr;
};

// The screen rectangle `rect` as the display shows it, whichever process drew it, into `shot`
// (as large as `rect`).
inline void CaptureScreen(const RECT& rect, const Pixels& shot) {
    HDC screen = GetDC(nullptr);
    BitBlt(shot.dc(), 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
           rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
}

}  // namespace test_support
