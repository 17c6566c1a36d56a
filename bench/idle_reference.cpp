// The supervision benchmark's reference: the least a hidden window with a 1000 ms timer costs
// under this system, a top-level window that ticks for as long as it is told and does nothing.
#include <windows.h>

#include <cstdlib>

namespace {

const UINT_PTR TICK_TIMER = 1;
const UINT TICK_MS = 1000;

}  // namespace

// BENCH_TICKS: how many ticks to wait for.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    char ticks[16];
    if (!GetEnvironmentVariableA("BENCH_TICKS", ticks, sizeof ticks)) return 2;
    HWND window = CreateWindowA("STATIC", "idle reference", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                nullptr, nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    ShowWindow(window, SW_HIDE);  // as the launcher hides its dialog for the installer's run
    SetTimer(window, TICK_TIMER, TICK_MS, nullptr);
    MSG msg;
    for (long left = std::atol(ticks); left > 0 && GetMessageA(&msg, nullptr, 0, 0);) {
        if (msg.message == WM_TIMER) --left;
        DispatchMessageA(&msg);
    }
    return 0;
}
