// A topmost window put back at the top of the topmost band when another
// window stands over it: what covers it, and the raise within a budget.
#pragma once

#include <windows.h>

#include "window/raise_budget.h"

namespace lumivale::win32 {

// What stands above `hwnd` and overlaps it: nothing, a window, or an open
// menu, which keeps its place over it.
enum class Cover { none, window, menu };
Cover cover_of(HWND hwnd);

class BackOnTop {
public:
    // Back at the top of the topmost band when a window stands over it,
    // with no move, no resize and no focus taken; within the budget only,
    // so that a window that raises itself in turn does not fight it for
    // ever. A raise the budget refuses is tried once more when it comes
    // back (`retry_timer` of `hwnd` goes off): after a burst of clicks on
    // the taskbar nothing else may come.
    void raise_if_covered(HWND hwnd, UINT_PTR retry_timer);
    // How often it put the window back over one that covered it.
    int raises() const { return raised_; }

private:
    RaiseBudget budget_;
    int raised_ = 0;
};

}  // namespace lumivale::win32
