// The tray icon of the Linux edition: QSystemTrayIcon on the GUI thread, and
// a serial worker thread of its own (the tray thread) on which every picked
// menu item's action runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "platform/geometry.h"
#include "platform/picture.h"
#include "platform/tray_icon.h"

class QMenu;
class QPoint;
class QRect;
class QSystemTrayIcon;

namespace lumivale::qt {

class FocusHolder;
class TrayThread;
struct RunningIcon;
struct TestAccess;

// Every method is called on the GUI thread.
class QtTrayIcon final : public TrayIcon {
public:
    // `running` is where the icon says that it runs, for its factory.
    QtTrayIcon(const std::string& name, const IconPictures& pictures, const std::string& title, const Menu& menu,
               std::shared_ptr<RunningIcon> running = nullptr);
    ~QtTrayIcon() override;
    void set_title(const std::string& title) override;
    // Each picture goes to the icon: a D-Bus host is handed all of them, an
    // X notification area is painted with the one of its own size.
    void set_picture(const IconPictures& pictures) override;
    // Keeps the menu; the icon opens it once update_menu() takes it up.
    void set_menu(const Menu& menu) override;
    // A menu of the shape of the one the icon has, which is not open, is
    // written into it: texts, states and actions. Only another shape, or an
    // open menu, makes a new QMenu (an open one stays until it closes).
    void update_menu() override;
    // Opens the menu at once, unless the icon has stopped.
    void open_menu_at(ScreenPoint where) override;
    void on_activate(std::function<IconActivation()> decide) override;
    void run_detached() override;
    void stop() override;
    bool in_notification_area() override;
    std::optional<ScreenRect> icon_rect() override;
    // Called when an X notification area gives the icon a size that none of
    // its pictures was drawn at.
    void on_picture_sides_change(std::function<void()> handler) override;

    // Opens the icon's menu at `where` (global coordinates); false when it
    // has none.
    bool popup_menu(const QPoint& where);
    // Whether the icon is a StatusNotifierItem; where an X notification area
    // holds it, the rectangle it has there (empty when none).
    bool on_bus() const { return on_bus_; }
    QRect area_geometry() const;

private:
    friend struct TestAccess;
    // The id of the tray thread while it runs.
    std::thread::id tray_thread_id() const;
    bool tray_thread_running() const;
    bool activation_opens_menu() const;

    std::unique_ptr<QSystemTrayIcon> icon_;
    QMenu* shown_ = nullptr;       // the menu the icon opens
    std::optional<Menu> pending_;  // set, not yet taken up
    // The actions of shown_'s entries, in menu order, submenus' entries
    // where they stand: each entry's QAction calls its own.
    std::vector<std::shared_ptr<std::function<void()>>> actions_;
    std::shared_ptr<TrayThread> thread_;
    bool stopped_ = false;
    bool on_bus_ = false;  // the icon is a StatusNotifierItem: its menu goes to the host
    std::function<IconActivation()> activation_;
    // Under Xwayland, made at the first opening: the focus for the open menu.
    std::unique_ptr<FocusHolder> focus_;
    std::shared_ptr<RunningIcon> running_;
    // The sides of the pictures the icon has; the window an X notification
    // area holds it in, watched for its size; the side last asked for.
    std::vector<int> sides_;
    QPointer<QWidget> area_window_;
    QPointer<QObject> area_watch_;
    int asked_side_ = 0;
    std::function<void()> sides_changed_;
    void watch_area();
    void check_area_side();
};

// Create on the GUI thread, with the QApplication in place.
class QtTrayFactory final : public TrayFactory {
public:
    QtTrayFactory();
    std::unique_ptr<TrayIcon> create(const std::string& name, const IconPictures& pictures, const std::string& title,
                                     const Menu& menu) override;
    // The side of the X notification area's icon window, where it holds the icon.
    std::vector<int> picture_sides() override;

private:
    std::shared_ptr<RunningIcon> running_;
};

}  // namespace lumivale::qt
