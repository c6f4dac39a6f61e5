// A program that ends the way a fault would end lumivale.exe: with its icon
// in the notification area, it throws out of a window procedure or calls
// std::terminate, as its first argument says. Linked with the program's
// own terminate handler.
#include <windows.h>

#include <csignal>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "platform/picture.h"
#include "platform/tray_icon.h"
#include "platform/win32/tray.h"

namespace {

LRESULT CALLBACK throwing_procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_APP) throw std::runtime_error("thrown out of a window procedure");
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void runtime_error_box(int) {
    ::MessageBoxW(nullptr, L"abnormal program termination", L"Runtime Error!", MB_OK | MB_ICONERROR);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // On Windows abort() in a GUI program shows the runtime's "Runtime
    // Error!" box and waits for a click; Wine's runtime ends at once. The box
    // is shown here in its place, so that an end through abort() shows.
    std::signal(SIGABRT, runtime_error_box);
    lumivale::win32::Win32TrayFactory factory;
    lumivale::Menu menu;
    auto icon = factory.create("LumivaleQuietEnd", lumivale::Picture(16, 16, lumivale::Rgba{32, 32, 36, 255}),
                               "Lumivale", menu);
    icon->run_detached();

    if (std::strcmp(argv[1], "terminate") == 0) std::terminate();
    if (std::strcmp(argv[1], "throw-in-window-procedure") != 0) return 2;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = throwing_procedure;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivaleQuietEnd";
    ::RegisterClassExW(&wc);
    HWND hwnd =
        ::CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
    if (!hwnd) return 2;
    ::PostMessageW(hwnd, WM_APP, 0, 0);
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
    return 0;
}
