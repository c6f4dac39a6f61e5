// Under Xwayland a menu opened while no X window has the focus gets no key
// and hears of no click outside X windows: it could not be dismissed. For as
// long as it is open, a window of the program's own, unseen, spread over the
// screen's free room beneath the menu, takes the focus: Escape reaches the
// menu, and a click on that room lands on an X window and so closes it, as
// does the focus going elsewhere (a panel's menu, another window brought
// forward with the keyboard). The compositor's own surfaces (a top bar, a
// panel) stand above it and X hears nothing of a click there, but it does
// see the pointer leave every X window: the menu closes when the pointer
// stays out for a moment. Hidden with the menu, the window hands the focus
// back to where the compositor had it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPoint>

class QMenu;
class QTimer;
class QWidget;

namespace lumivale::qt {

// GUI thread only.
class FocusHolder {
public:
    // `reopen` opens the menu at a point: a press that came while the last
    // menu was still closing goes there once the close is over.
    explicit FocusHolder(std::function<void(const QPoint&)> reopen);
    ~FocusHolder();
    FocusHolder(const FocusHolder&) = delete;
    FocusHolder& operator=(const FocusHolder&) = delete;

    // Opens `menu` at `where` with the focus held for it; while the last
    // menu is still closing, keeps the press for `reopen` instead.
    void popup(QMenu& menu, const QPoint& where);
    // Opens `menu` at `where` with the focus held for it, at once.
    void open(QMenu& menu, const QPoint& where);

private:
    bool menu_closing() const;
    void open_after_close();

    std::function<void(const QPoint&)> reopen_;
    // The window that holds the focus for the open menu.
    std::unique_ptr<QWidget> focus_;
    QMenu* focus_menu_ = nullptr;
    QTimer* focus_watch_ = nullptr;  // whether the pointer has left the X windows
    int pointer_away_ = 0;           // ticks of it in a row
    bool focus_held_ = false;
    // A press that came while the last menu was still closing, opened once
    // the close is over.
    std::optional<QPoint> press_after_close_;
    QTimer* close_wait_ = nullptr;
};

}  // namespace lumivale::qt
