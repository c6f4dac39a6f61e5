// What the Linux adapters hold that only tests look at: each adapter folder
// names one TestAccess its classes befriend, defined here.
#pragma once

#include <thread>

#include <QSystemTrayIcon>

#include "platform/posix/font_folders.h"
#include "platform/qt/text_renderer.h"
#include "platform/qt/tray.h"

namespace lumivale::posix {

struct TestAccess {
    // How many times the index walked its folders.
    static long walks(const FontFileIndex& index) { return index.walks_; }
};

}  // namespace lumivale::posix

namespace lumivale::qt {

struct TestAccess {
    // What the icon is made of, to look at it through Qt.
    static QSystemTrayIcon& system_icon(QtTrayIcon& icon) { return *icon.icon_; }
    static std::thread::id tray_thread_id(const QtTrayIcon& icon) { return icon.tray_thread_id(); }
    static bool tray_thread_running(const QtTrayIcon& icon) { return icon.tray_thread_running(); }
    static const posix::FontFileIndex& font_index(const QtTextRenderer& renderer) { return renderer.index_; }
};

}  // namespace lumivale::qt
