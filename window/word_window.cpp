// The word window: created once at run, restyled and moved in place, destroyed
// at quit. Everything here that touches the window runs on the UI thread.
#include <exception>

#include "app/lumivale_tray.h"
#include "common/program.h"
#include "platform/geometry.h"
#include "platform/word_window.h"
#include "window/fit.h"
#include "window/full_screen.h"
#include "window/placement.h"
#include "window/taskbar.h"

namespace lumivale {

namespace {

constexpr const char* BACKGROUND = "#282830";
constexpr const char* FOREGROUND = "#f5e6c8";

struct LabelStyle {
    int points, pad_x, pad_y;
};
constexpr LabelStyle OVERLAY_STYLE{14, 14, 6};
constexpr LabelStyle TASKBAR_STYLE{11, 8, 2};

}  // namespace

void LumivaleTray::_show_text_window() {
    if (text_window) {
        _update_text_window();
        return;
    }
    std::unique_ptr<WordWindow> window = root->create_window();
    if (!window) return;
    window->set_undecorated();
    window->set_topmost();
    window->set_background(BACKGROUND);
    TextLabel& label =
        window->create_label(LabelSetup{"", std::string(WORD_FONT_FAMILY), OVERLAY_STYLE.points, BACKGROUND,
                                        FOREGROUND, OVERLAY_STYLE.pad_x, OVERLAY_STYLE.pad_y});
    label.on_left_press([this] { open_current(); });
    label.on_right_press([this](ScreenPoint where) { _right_press(where); });
    window->on_front_change([this] { _follow_front(); });
    text_window = std::move(window);
    text_label = &label;
    // Styled and filled before the window is first measured and placed.
    _apply_display_style();
    _update_text_window();
}

void LumivaleTray::_apply_display_style() {
    if (!text_label) return;
    const LabelStyle& style = display_mode.load() == DisplayMode::taskbar ? TASKBAR_STYLE : OVERLAY_STYLE;
    text_label->set_font(std::string(WORD_FONT_FAMILY), style.points);
    text_label->set_padding(style.pad_x, style.pad_y);
}

void LumivaleTray::_update_text_window() {
    if (!text_label || !text_window) return;
    const std::string text = display_word(current_entry());
    text_label->set_text(text);
    // Measured first and then sized and moved together: one change of the
    // window's geometry a tick, not a resize followed by a move.
    Size size = text_window->fitted_size();
    const Taskbar taskbar = _taskbar();
    const DisplayMode mode = _placement_mode(taskbar);
    const ScreenRect screen = taskbar_screen(*root, taskbar.info);
    // A word too long for its place is cut, so that the window never
    // covers it nor hangs off a narrow bar it stands on.
    const int widest = widest_in_place(mode, taskbar.info, screen);
    if (size.width > widest) size = cut_to_fit(*text_window, *text_label, text, widest);
    const auto [x, y] = _position_text_window(taskbar, mode, size.width, size.height);
    // Full-screen work in front keeps its monitor: the window stays off it
    // (the tray still shows the word) and comes back when that work leaves.
    _word_monitor = screen;
    const FrontState front = text_window->front_state();
    _stepped_aside = steps_aside(front, screen, front.front ? root->screen_rect_of(*front.front) : ScreenRect{});
    if (_stepped_aside) {
        text_window->hide();
        return;
    }
    text_window->place(x, y, size);
}

void LumivaleTray::_right_press(ScreenPoint where) {
    // The word window has no menu of its own. Without a notification area
    // the tray menu is reached nowhere else, or the program could not be
    // driven or ended at all: the right button opens it here. Asked at each
    // press, as a panel may come or go while the program runs.
    if (icon && !icon->in_notification_area()) icon->open_menu_at(where);
}

Taskbar LumivaleTray::_taskbar() {
    // The panel that holds the tray icon is the taskbar, where the tray
    // tells where the icon is.
    return find_taskbar(platform.taskbar, platform.desktop, icon ? icon->icon_rect() : std::nullopt);
}

void LumivaleTray::_follow_front() {
    if (!text_window) return;
    const FrontState front = text_window->front_state();
    const bool aside =
        steps_aside(front, _word_monitor, front.front ? root->screen_rect_of(*front.front) : ScreenRect{});
    if (aside != _stepped_aside) _update_text_window();
}

DisplayMode LumivaleTray::_placement_mode(const Taskbar& taskbar) {
    const DisplayMode mode = display_mode.load();
    if (mode != DisplayMode::taskbar) return mode;
    // A panel the shell draws over every window hides a window on it: the
    // word window stands just outside it, as in overlay. The choice stays.
    if (!taskbar.standable) return DisplayMode::overlay;
    // Without a tray icon the word window is the only way to the menu. A
    // strip along the top (a shell's bar) is drawn above every window, so
    // the window goes below it.
    if (taskbar.info.edge == EDGE_TOP && !_notification_area_held()) return DisplayMode::overlay;
    return mode;
}

bool LumivaleTray::_notification_area_held() {
    // A tray may lose sight of its area for a moment, while it hands the
    // host a new picture: the answer counts only once two looks in a row,
    // one placement apart, agree. The first look counts at once.
    const bool now = icon && icon->in_notification_area();
    if (!_area_seen || *_area_seen == now) _area_held = now;
    _area_seen = now;
    return _area_held;
}

std::pair<int, int> LumivaleTray::_position_text_window(const Taskbar& taskbar, DisplayMode mode, int width,
                                                        int height) {
    return place_word_window(mode, taskbar.info, taskbar_screen(*root, taskbar.info), Size{width, height},
                             taskbar.tray);
}

void LumivaleTray::_hide_text_window() {
    if (!text_window) return;
    text_window.reset();
    text_label = nullptr;
}

void LumivaleTray::set_display_mode(DisplayMode mode) {
    display_mode = mode;
    // Saved before anything is posted. The file only records the choice: a
    // failed save must not leave the label in the old style while the menu
    // and the position follow the new one.
    try {
        _persist_settings();
    } catch (const std::exception&) {
    }
    post_to_ui([this] { _apply_display_style(); });
    post_to_ui([this] { _update_text_window(); });
    post_to_ui([this] { _sync_menu(); });
}

}  // namespace lumivale
