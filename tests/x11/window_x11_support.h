// Small helpers shared by the word window tests on a virtual display.
#pragma once

#include <QApplication>
#include <QThread>

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace lumivale::x11test {

// The output of a command line (test tooling only: xwininfo, xdotool, xprop).
inline std::string capture(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

inline int run(const std::string& command) { return std::system(command.c_str()); }

// Starts `exe` with this process's environment, each of `replaced`
// ("NAME=value") standing in for the variable of that name; 0 when started.
inline int spawn_with(pid_t& pid, const std::string& exe, const std::vector<std::string>& replaced) {
    std::vector<std::string> env;
    for (char** e = ::environ; *e; ++e) {
        const std::string v = *e;
        const bool kept = std::none_of(replaced.begin(), replaced.end(), [&](const std::string& r) {
            return v.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0;
        });
        if (kept) env.push_back(v);
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string path = exe;
    char* argv[] = {path.data(), nullptr};
    return ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data());
}

// Polls `done` while this process keeps handling its own events, for at most
// `limit`. The other side is another process or the X server: nothing to join.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (true) {
        QApplication::processEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        QThread::msleep(20);
    }
}

// Puts the pointer at (x, y) and waits until it is there. xdotool's --sync
// waits for a motion, so a pointer already in place is left alone.
inline void move_pointer(int x, int y) {
    const std::string target = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " ";
    if (capture("xdotool getmouselocation").rfind(target, 0) == 0) return;
    run("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
}

struct XWindow {
    unsigned long id = 0;
    int width = 0, height = 0, x = 0, y = 0;
};

// Mapped top-level windows named exactly `name`, with their absolute place.
inline std::vector<XWindow> mapped_windows_named(const std::string& name) {
    std::vector<XWindow> found;
    const std::regex line("^\\s+(0x[0-9a-f]+) \"" + name +
                          "\": \\([^)]*\\)\\s+(\\d+)x(\\d+)[+-]-?\\d+[+-]-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)");
    std::istringstream tree(capture("xwininfo -root -children 2>/dev/null"));
    for (std::string l; std::getline(tree, l);) {
        std::smatch m;
        if (!std::regex_search(l, m, line)) continue;
        const std::string info = capture("xwininfo -id " + m[1].str() + " 2>/dev/null");
        if (info.find("IsViewable") == std::string::npos) continue;
        found.push_back(XWindow{std::stoul(m[1].str(), nullptr, 16), std::stoi(m[2].str()), std::stoi(m[3].str()),
                                std::stoi(m[4].str()), std::stoi(m[5].str())});
    }
    return found;
}

inline std::string net_wm_state(unsigned long id) {
    return capture("xprop -id " + std::to_string(id) + " _NET_WM_STATE 2>/dev/null");
}

// How many of the program's windows (instance "lumivale") are on screen.
inline long visible_program_windows() {
    const std::string ids = capture("xdotool search --onlyvisible --classname lumivale 2>/dev/null");
    return std::count(ids.begin(), ids.end(), '\n');
}

// A press of `button` on the program's tray icon: its window in trayer's
// panel (the lines below the panel's, indented deeper), since the word window
// outside bears the same class. False when no icon shows up.
inline bool click_tray_icon(int button) {
    std::string icon;
    if (!wait_until([&] {
            icon = capture(R"(xwininfo -root -tree 2>/dev/null | awk '
                /\("panel" "trayer"\)/ { match($0, /^ */); panel = RLENGTH; inside = 1; next }
                inside { match($0, /^ */); if (RLENGTH <= panel && $0 !~ /child/) inside = 0 }
                inside && /\("lumivale" "Lumivale"\)/ {
                    n = split($0, f, " "); split(f[n], a, "+"); print a[2], a[3]; exit }')");
            return !icon.empty();
        }))
        return false;
    std::istringstream in(icon);
    int x = 0, y = 0;
    in >> x >> y;
    move_pointer(x + 8, y + 8);
    run("xdotool click " + std::to_string(button));
    return true;
}

// Opens the tray menu with a right click on the icon, types `keys`, and
// waits for `done`. Keys typed before the menu has taken the keyboard are
// lost, so a try that changes nothing is closed and made again.
inline bool tray_menu(const std::string& keys, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto before = visible_program_windows();
        if (!click_tray_icon(3)) return false;
        if (wait_until([&] { return visible_program_windows() > before; }, std::chrono::seconds(5))) {
            run("xdotool key --delay 80 " + keys);
            if (wait_until(done, std::chrono::seconds(5))) return true;
        }
        run("xdotool key Escape Escape Escape");
        wait_until([&] { return visible_program_windows() <= before; }, std::chrono::seconds(3));
    }
    return false;
}

}  // namespace lumivale::x11test
