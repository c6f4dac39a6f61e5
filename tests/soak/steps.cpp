// Times the steps of the tray picture, the part of a tick that draws, on the
// edition's real text renderer: each step run many times, the best of five
// runs printed in milliseconds per call. With "ui", also the tray icon's and
// the word window's steps of a tick, on a real icon and window. Wall time is
// the best of five runs; CPU time is this process's own, not the display
// server's or Wine's. Not a test; scripts/bench runs it.
// Usage: lumivale_steps [calls] [ui]   (200 calls when not given)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include "platform/win32/tray.h"
#else
#include <sys/resource.h>

#include <QCoreApplication>
#endif

#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/text_renderer.h"
#include "platform/tray_icon.h"
#include "platform/word_window.h"
#include "tray/icon.h"

using namespace lumivale;

namespace {

const std::vector<std::string> LABELS = {"語彙", "推敲", "—", "文", "行間", "余白"};

// The process's CPU time (user + system) since its start, in seconds.
double cpu_seconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const auto ticks = [](const FILETIME& t) {
        return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
#else
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#endif
}

struct Timing {
    double wall_ms;  // the best of five runs, per call
    double cpu_ms;   // the process's CPU time over all five runs, per call
};

// Five runs of `calls` calls.
Timing best_ms(long calls, const std::function<void(long)>& step) {
    double best = 1e300;
    const double cpu_start = cpu_seconds();
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < calls; ++i) step(i);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(calls));
    }
    return Timing{best, 1000.0 * (cpu_seconds() - cpu_start) / (5.0 * static_cast<double>(calls))};
}

void row(const char* name, Timing t) {
    std::printf("  %-36s %9.4f ms wall %9.4f ms CPU\n", name, t.wall_ms, t.cpu_ms);
}

// A menu of the program's shape: fifteen entries, two submenus.
Menu tick_menu(const std::string& word) {
    const auto entry = [](std::string label) {
        MenuItem item;
        item.label = std::move(label);
        item.action = [] {};
        return item;
    };
    auto intervals = std::make_shared<Menu>();
    for (const char* label : {"10 秒", "15 秒", "30 秒", "60 秒", "120 秒", "300 秒"})
        intervals->items.push_back(entry(label));
    auto position = std::make_shared<Menu>();
    position->items.push_back(entry("タスクバー上"));
    position->items.push_back(entry("タスクバー直上"));
    Menu menu;
    for (const char* label : {"用例を見る", "次の語", "語彙を更新", "ログイン時に開く", "終了"})
        menu.items.push_back(entry(label));
    menu.items.insert(menu.items.begin(), entry(word));
    menu.items.push_back(MenuItem::make_separator());
    MenuItem sub = entry("表示位置");
    sub.submenu = position;
    menu.items.push_back(sub);
    sub = entry("表示間隔");
    sub.submenu = intervals;
    menu.items.push_back(sub);
    return menu;
}

#ifdef _WIN32
// What the tray thread does for a new picture, called directly: the icon
// made from the picture by the adapter's own function, then handed to the shell.
void time_tray_calls(const std::vector<Picture>& pictures, long calls) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumivaleStepsTray";
    ::RegisterClassW(&wc);
    HWND owner = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    win32::IconMaker maker;
    const auto make = [&maker](const Picture& picture) { return maker.make(picture); };
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = owner;
    data.uID = 1;
    data.uFlags = NIF_ICON | NIF_TIP;
    data.hIcon = make(pictures[0]);
    wcscpy_s(data.szTip, L"steps");
    ::Shell_NotifyIconW(NIM_ADD, &data);
    std::printf("  the tray thread's calls, made here:\n");
    row("icon made and destroyed", best_ms(calls, [&](long i) {
            ::DestroyIcon(make(pictures[static_cast<std::size_t>(i) % pictures.size()]));
        }));
    row("Shell_NotifyIcon(NIM_MODIFY), icon", best_ms(calls, [&](long i) {
            HICON fresh = make(pictures[static_cast<std::size_t>(i) % pictures.size()]);
            HICON old = data.hIcon;
            data.hIcon = fresh;
            ::Shell_NotifyIconW(NIM_MODIFY, &data);
            ::DestroyIcon(old);
        }));
    row("Shell_NotifyIcon(NIM_MODIFY), tip", best_ms(calls, [&](long i) {
            data.uFlags = NIF_TIP;
            wcscpy_s(data.szTip, i % 2 ? L"steps 1" : L"steps 2");
            ::Shell_NotifyIconW(NIM_MODIFY, &data);
            data.uFlags = NIF_ICON | NIF_TIP;
        }));
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    ::DestroyIcon(data.hIcon);
    ::DestroyWindow(owner);
}
#endif

// Handles what waits for this thread: the paint of a placed window.
void pump() {
#ifdef _WIN32
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
#else
    QCoreApplication::processEvents();
#endif
}

// The tray icon's and the word window's steps of a tick, on the UI thread
// as the program runs them.
void time_ui(Platform& platform, TextRenderer& text, long calls) {
    const auto label = [](long i) { return LABELS[static_cast<std::size_t>(i) % LABELS.size()]; };
    if (!platform.ui.create_root()) throw std::runtime_error("no root window");
    std::vector<Picture> pictures;
    for (const std::string& l : LABELS) pictures.push_back(make_icon(text, l));
    auto icon = platform.tray.create("Lumivale", pictures[0], "Lumivale", tick_menu(LABELS[0]));
    if (!icon) throw std::runtime_error("no tray icon");
    icon->run_detached();
    auto window = platform.ui.create_window();
    if (!window) throw std::runtime_error("no word window");
    window->set_undecorated();
    window->set_topmost();
    window->set_background("#282830");
    TextLabel& word = window->create_label(LabelSetup{"", "Yu Gothic UI", 14, "#282830", "#f5e6c8", 14, 6});
    platform.ui.post([&] {
#ifdef _WIN32
        time_tray_calls(pictures, calls);
        std::printf("  on the real icon and window (set_title and set_picture hand over to the tray thread):\n");
#else
        std::printf("  on the real icon and window:\n");
#endif
        row("tray set_title", best_ms(calls, [&](long i) { icon->set_title("Lumivale — " + label(i)); }));
        row("tray set_picture", best_ms(calls, [&](long i) {
                icon->set_picture(pictures[static_cast<std::size_t>(i) % pictures.size()]);
            }));
        row("tray set_menu + update_menu", best_ms(calls, [&](long i) {
                icon->set_menu(tick_menu(label(i)));
                icon->update_menu();
            }));
        row("window set_text", best_ms(calls, [&](long i) { word.set_text(label(i)); }));
        row("window set_text + fitted_size", best_ms(calls, [&](long i) {
                word.set_text(label(i));
                window->fitted_size();
            }));
        const Size fitted = window->fitted_size();
        row("window place",
            best_ms(calls, [&](long i) { window->place(100 + static_cast<int>(i % 2), 100, fitted); }));
        // Where the shell's taskbar is, asked at each placement (Windows only).
        if (platform.taskbar) row("taskbar query", best_ms(calls, [&](long) { platform.taskbar->query(); }));
        // A tick's update, with the loop's pass that paints the new word.
        row("window all three + paint (a tick's update)", best_ms(calls, [&](long i) {
                word.set_text(label(i));
                const Size size = window->fitted_size();
                window->place(200 - size.width / 2 + static_cast<int>(i % 2), 100, size);
                pump();
            }));
        std::fflush(stdout);
        window.reset();
        icon->stop();
        platform.ui.destroy_root();
    });
    platform.ui.run();
}

}  // namespace

int main(int argc, char** argv) {
    long calls = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200;
    if (calls <= 0) calls = 200;
    const bool ui = argc > 2 && std::string(argv[2]) == "ui";
    try {
        Platform& platform = edition_platform();
        TextRenderer& text = platform.text;
        const auto label = [](long i) { return LABELS[static_cast<std::size_t>(i) % LABELS.size()]; };
        const auto load = [&](const char* name) {
            return [&text, name](long) {
                try {
                    text.load_truetype(name, 28);
                } catch (const FontNotFound&) {
                }
            };
        };
        // The font make_icon ends up with on this machine.
        std::unique_ptr<Font> font;
        const char* chosen = "default font";
        for (const char* name : {"msjh.ttc", "Yu Gothic UI"}) {
            try {
                font = text.load_truetype(name, 28);
                chosen = name;
                break;
            } catch (const FontNotFound&) {
            }
        }
        if (!font) font = text.default_font();
        std::printf("  the tray picture's font here: %s\n", chosen);
        const InkBox box = text.measure(*font, "語彙");
        row("load_truetype(\"msjh.ttc\", 28)", best_ms(calls, load("msjh.ttc")));
        row("load_truetype(\"Yu Gothic UI\", 28)", best_ms(calls, load("Yu Gothic UI")));
        row("default_font()", best_ms(calls, [&](long) { text.default_font(); }));
        row("measure (two characters)", best_ms(calls, [&](long i) { text.measure(*font, label(i)); }));
        row("draw (two characters, 64 x 64)", best_ms(calls, [&](long i) {
                Picture p(64, 64, Rgba{32, 32, 36, 255});
                text.draw(p, *font, label(i), 32.0 - (box.right - box.left) / 2.0, 40.0, Rgba{245, 230, 200, 255});
            }));
        row("make_icon (all of the above)", best_ms(calls, [&](long i) { make_icon(text, label(i)); }));
        std::fflush(stdout);
        if (ui) time_ui(platform, text, calls);
        std::_Exit(0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "steps: %s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
}
