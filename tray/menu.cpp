// The tray menu as a value, and the refreshes that hand it to the tray icon.
#include <memory>
#include <string>

#include "app/lumivale_tray.h"
#include "platform/tray_icon.h"
#include "tray/icon.h"
#include "tray/word_label.h"

namespace lumivale {

namespace {
MenuItem item(std::string label, std::function<void()> action, bool is_default = false,
              MenuItem::Choice choice = MenuItem::Choice::none) {
    MenuItem i;
    i.label = std::move(label);
    i.action = std::move(action);
    i.is_default = is_default;
    i.choice = choice;
    return i;
}

constexpr auto RADIO = MenuItem::Choice::radio;

MenuItem caption(std::string label) {
    MenuItem i;
    i.label = std::move(label);
    i.enabled = false;
    return i;
}

MenuItem submenu(std::string label, std::shared_ptr<Menu> menu) {
    MenuItem i;
    i.label = std::move(label);
    i.submenu = std::move(menu);
    return i;
}
}  // namespace

Menu LumivaleTray::_build_menu() {
    const std::string text = display_word(current_entry());
    const int interval = interval_seconds.load();
    const DisplayMode mode = display_mode.load();

    auto intervals = std::make_shared<Menu>();
    for (const int seconds : INTERVALS)
        intervals->items.push_back(item(
            std::to_string(seconds) + " 秒", [this, seconds] { set_interval(seconds); }, seconds == interval,
            RADIO));

    auto position = std::make_shared<Menu>();
    position->items.push_back(item(
        "タスクバー上", [this] { set_display_mode(DisplayMode::taskbar); }, mode == DisplayMode::taskbar, RADIO));
    position->items.push_back(item(
        "タスクバー直上", [this] { set_display_mode(DisplayMode::overlay); }, mode == DisplayMode::overlay, RADIO));

    Menu menu;
    auto& m = menu.items;
    m.push_back(caption(tray_word(text)));
    m.push_back(caption("Sorvella"));
    m.push_back(MenuItem::make_separator());
    m.push_back(item("用例を見る", [this] { open_current(); }));
    m.push_back(item("次の語", [this] { pick_next(); }));
    m.push_back(MenuItem::make_separator());
    m.push_back(submenu("表示位置", std::move(position)));
    m.push_back(submenu("表示間隔", std::move(intervals)));
    // The fetch runs on a thread of its own, so the tray thread is free at once.
    m.push_back(item("語彙を更新", [this] { _start_refresh(&LumivaleTray::refresh_words); }));
    m.push_back(item(
        "ログイン時に開く", [this] { toggle_open_at_login(); }, open_at_login.load(), MenuItem::Choice::check));
    m.push_back(MenuItem::make_separator());
    m.push_back(item("Lumivale（Web）", [this] { open_url(WEB_EDITION_URL); }));
    m.push_back(item("norvik-tools", [this] { open_url(NORVIK_URL); }));
    m.push_back(MenuItem::make_separator());
    m.push_back(item("終了", [this] { quit(); }));
    return menu;
}

IconActivation LumivaleTray::_icon_activated() {
    // The icon has no action of its own: its menu is its only control, so a
    // left click opens the menu as the right one does.
    return IconActivation::open_menu;
}

void LumivaleTray::_sync_ui() {
    if (!icon) return;
    {
        // Title, picture and menu change as one; a failure releases the lock.
        std::lock_guard lock(_ui_lock);
        const std::string text = display_word(current_entry());
        icon->set_title(tray_title(text));
        icon->set_picture(make_icon_pictures(platform.text, text, platform.tray.picture_sides()));
        icon->set_menu(_build_menu());
        icon->update_menu();
    }
    // Made at the first refresh, and updated by each: measured and placed,
    // the taskbar asked about once a refresh, or twice for a word wider than
    // half the screen (once to cut it, once to place it).
    _show_text_window();
}

void LumivaleTray::_sync_picture() {
    if (!icon) return;
    std::lock_guard lock(_ui_lock);
    icon->set_picture(
        make_icon_pictures(platform.text, display_word(current_entry()), platform.tray.picture_sides()));
}

void LumivaleTray::_sync_menu() {
    if (!icon) return;
    std::lock_guard lock(_ui_lock);
    icon->set_menu(_build_menu());
    icon->update_menu();
}

}  // namespace lumivale
