#include "platform/qt/tray_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QString>

#include "platform/qt/tray_thread.h"
#include "tray/names.h"

namespace lumivale::qt {

namespace {

QString menu_text(const std::string& label) { return QString::fromStdString(menu_item_text(label)); }

// An entry's choice and whether it is in force, kept on its QAction.
constexpr const char* IN_FORCE = "lumivaleInForce";

void keep_choice(QAction& action, const MenuItem& item) {
    action.setData(static_cast<int>(item.choice));
    action.setProperty(IN_FORCE, item.is_default);
}

}  // namespace

// A D-Bus host draws the menu itself and has no default mark: there the
// choices in force are checked instead, as radio or check entries (an
// exclusive group makes a radio). Menus that Qt draws keep the default mark
// alone.
void show_choices(QMenu& qmenu, bool checked_marks) {
    for (QAction* action : qmenu.actions()) {
        if (action->menu()) {
            show_choices(*action->menu(), checked_marks);
            continue;
        }
        if (action->data().toInt() == static_cast<int>(MenuItem::Choice::none)) continue;
        const bool on = checked_marks && action->property(IN_FORCE).toBool();
        if (action->isCheckable() != checked_marks) action->setCheckable(checked_marks);
        if (action->isChecked() != on) action->setChecked(on);
    }
}

void fill_menu(QMenu& qmenu, const Menu& menu, const std::weak_ptr<TrayThread>& thread, MenuActions& actions) {
    QActionGroup* radios = nullptr;
    for (const MenuItem& item : menu.items) {
        if (item.separator) {
            qmenu.addSeparator();
            continue;
        }
        QAction* action = nullptr;
        if (item.submenu) {
            QMenu* sub = qmenu.addMenu(menu_text(item.label));
            fill_menu(*sub, *item.submenu, thread, actions);
            action = sub->menuAction();
        } else {
            action = qmenu.addAction(menu_text(item.label));
            auto fn = std::make_shared<std::function<void()>>(item.action);
            actions.push_back(fn);
            // Whatever Qt passes along is ignored; the work goes to the tray thread.
            QObject::connect(action, &QAction::triggered, action, [thread, fn, action] {
                // Qt has turned the mark of a checkable entry over; the
                // marks say only what the program holds to be in force.
                if (action->isCheckable())
                    if (auto* menu = qobject_cast<QMenu*>(action->parent())) show_choices(*menu, true);
                if (!*fn) return;
                if (auto t = thread.lock()) t->post(*fn);
            });
            keep_choice(*action, item);
            if (item.choice == MenuItem::Choice::radio) {
                if (!radios) radios = new QActionGroup(&qmenu);
                radios->addAction(action);
            }
        }
        action->setEnabled(item.enabled);
        if (item.is_default) qmenu.setDefaultAction(action);
    }
}

bool same_shape(const QMenu& qmenu, const Menu& menu) {
    const QList<QAction*> actions = qmenu.actions();
    if (actions.size() != static_cast<qsizetype>(menu.items.size())) return false;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        const QAction& action = *actions[static_cast<qsizetype>(i)];
        if (item.separator != action.isSeparator() || bool(item.submenu) != (action.menu() != nullptr)) return false;
        if (item.submenu && !same_shape(*action.menu(), *item.submenu)) return false;
        if (!item.submenu && !item.separator && action.data().toInt() != static_cast<int>(item.choice)) return false;
    }
    return true;
}

// Writes `menu` into a QMenu of its shape; Qt hears of each entry that changed.
void write_menu(QMenu& qmenu, const Menu& menu, const MenuActions& actions, std::size_t& next) {
    const QList<QAction*> entries = qmenu.actions();
    QAction* default_action = nullptr;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        const MenuItem& item = menu.items[i];
        if (item.separator) continue;
        QAction* action = entries[static_cast<qsizetype>(i)];
        const QString text = menu_text(item.label);
        if (action->text() != text) action->setText(text);
        if (action->isEnabled() != item.enabled) action->setEnabled(item.enabled);
        if (item.submenu) {
            write_menu(*action->menu(), *item.submenu, actions, next);
        } else {
            *actions[next++] = item.action;
            keep_choice(*action, item);
        }
        if (item.is_default) default_action = action;
    }
    if (qmenu.defaultAction() != default_action) qmenu.setDefaultAction(default_action);
}

// A menu that is open when it is replaced stays until it closes.
void retire(QMenu* menu) {
    if (!menu) return;
    if (menu->isVisible())
        QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    else
        menu->deleteLater();
}

}  // namespace lumivale::qt
