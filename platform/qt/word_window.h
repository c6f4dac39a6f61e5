// The Linux edition's word window: a frameless top-level QWidget holding one
// QLabel, kept above other windows, never focused, with no taskbar entry.
#pragma once

#include <functional>
#include <memory>

#include "platform/word_window.h"

class QPoint;
class QWidget;

namespace lumivale::qt {

// What a right press on the word window does besides its handler, given the
// press's global position (the tray menu where there is no notification area).
using RightPressExtra = std::function<void(const QPoint&)>;

// A frameless top-level word window owned by `root`.
std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root, RightPressExtra right_press_extra = {});

}  // namespace lumivale::qt
