// The word window seam: a top-level window holding one text label, and what
// the desktop says of the window in front of it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/geometry.h"

namespace lumivale {

class TextLabel {
public:
    virtual ~TextLabel() = default;
    virtual void set_text(const std::string& text) = 0;
    virtual void set_font(const std::string& family, int points) = 0;
    // Inner spacing: pad_x on the left and on the right, pad_y above and below.
    virtual void set_padding(int pad_x, int pad_y) = 0;
    // Handlers run on the UI thread, once per press; the right button's is
    // told where on the screen the press was.
    virtual void on_left_press(std::function<void()> handler) = 0;
    virtual void on_right_press(std::function<void(ScreenPoint where)> handler) = 0;
};

struct LabelSetup {
    std::string text;
    std::string family;
    int points = 0;
    std::string background;  // "#rrggbb"
    std::string foreground;  // "#rrggbb"
    int pad_x = 0;
    int pad_y = 0;
};

// What the desktop says of the window the user works in now, for the
// question whether full-screen work is in front; in the loop's pixels.
struct FrontState {
    // The active (foreground) window's outer rectangle; none where there is
    // none, or it is the desktop itself, a panel or one of the program's own.
    std::optional<ScreenRect> front;
    bool front_full_screen = false;  // it says it is full-screen (its window-manager state)
    // The shell says a full-screen program runs in front: the user is busy,
    // a Direct3D program holds the screen, or a full-screen notice came.
    bool shell_full_screen = false;
    bool presentation = false;  // the user turned the presentation settings on
    bool operator==(const FrontState&) const = default;
};

// A top-level window owned by the root. Destroying the object destroys the
// window and its label at once.
class WordWindow {
public:
    virtual ~WordWindow() = default;
    virtual void set_undecorated() = 0;
    virtual void set_topmost() = 0;
    virtual void set_background(const std::string& colour) = 0;
    // Creates the one label, placed so that the window takes its size.
    virtual TextLabel& create_label(const LabelSetup& setup) = 0;
    // The size that fits the label as it stands (text, font, spacing),
    // measured at once; the window itself is left as it is.
    virtual Size fitted_size() = 0;
    // Size and position in one step: the window shows if it was hidden,
    // goes back to the top of its layer, and draws the label as it stands
    // no later than the loop's next pass.
    virtual void place(int x, int y, Size size) = 0;
    // Takes the window off the screen until the next place(); nothing when
    // it is hidden already.
    virtual void hide() = 0;
    // What stands in front now, asked afresh. A window that cannot tell says
    // nothing is in front.
    virtual FrontState front_state() { return {}; }
    // `handler` runs on the UI thread whenever front_state() may answer
    // otherwise than at its last call. One handler; a window that cannot
    // tell keeps it and never calls it.
    virtual void on_front_change(std::function<void()> handler) { (void)handler; }
};

}  // namespace lumivale
