// The UI loop of the Linux edition: QApplication on the main thread, a
// hidden root widget, and queued calls for work posted from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/geometry.h"
#include "platform/qt/word_window.h"
#include "platform/ui_loop.h"
#include "platform/word_window.h"

class QApplication;
class QObject;
class QWidget;

namespace lumivale::qt {

class QtUiLoop final : public UiLoop {
public:
    QtUiLoop();
    ~QtUiLoop() override;
    bool create_root() override;
    void post(std::function<void()> fn) override;
    void run() override;
    void destroy_root() override;
    Size screen_size() override;
    ScreenRect screen_rect() override;
    ScreenRect screen_rect_of(const ScreenRect& area) override;
    void on_screen_change(std::function<void()> handler) override;
    std::unique_ptr<WordWindow> create_window() override;

private:
    std::unique_ptr<QApplication> app_;
    QObject* context_ = nullptr;
    QWidget* root_ = nullptr;
    std::mutex lock_;
    std::atomic<bool> destroyed_{false};
};

}  // namespace lumivale::qt
