// Prints the advance widths of 0x20-0x7E in the stub's dialog font, measured on its live question
// control. Usage: measure_dialog_font STUB.exe; its output is the table of
// src/image/text_widths.cpp.
#include <windows.h>

#include <cstdio>

namespace {

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Each character's width in pixels, as GetTextExtentPoint32 measures it in `font` on `window`.
void PrintWidths(HWND control, HFONT font) {
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    wchar_t face[LF_FACESIZE] = L"";
    GetTextFaceW(dc, LF_FACESIZE, face);
    std::printf("// %ls, %ld pixels high, average %ld, widest %ld\n", face, metrics.tmHeight,
                metrics.tmAveCharWidth, metrics.tmMaxCharWidth);
    for (wchar_t c = 0x20; c <= 0x7E; ++c) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, &c, 1, &size);
        std::printf("%ld,%s", size.cx, (c - 0x20) % 16 == 15 ? "\n" : " ");
    }
    std::printf("\n");
    SelectObject(dc, old);
    ReleaseDC(control, dc);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: measure_dialog_font STUB.exe\n");
        return 2;
    }
    HMODULE stub = LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HWND dialog =
        stub ? CreateDialogParamW(stub, MAKEINTRESOURCEW(102), nullptr, Quiet, 0) : nullptr;
    HWND control = dialog ? GetDlgItem(dialog, 1001) : nullptr;
    if (!control) {
        std::fprintf(stderr, "measure_dialog_font: %s: no dialog 102 with control 1001\n", argv[1]);
        return 1;
    }
    RECT units = {0, 0, 4, 8};  // one base unit across and down, in dialog units
    MapDialogRect(dialog, &units);
    RECT box = {};
    GetClientRect(control, &box);
    std::printf("// base unit %ld by %ld pixels; control 1001 is %ld pixels wide\n", units.right,
                units.bottom, box.right);
    PrintWidths(control, (HFONT)SendMessageW(control, WM_GETFONT, 0, 0));
    // The captions are drawn in the system's caption font, not the template's.
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT caption = CreateFontIndirectW(&metrics.lfCaptionFont);
    PrintWidths(dialog, caption);
    DeleteObject(caption);
    DestroyWindow(dialog);
    FreeLibrary(stub);
    return 0;
}
