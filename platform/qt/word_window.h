// The Linux edition's word window: a frameless top-level QWidget holding one
// QLabel, kept above other windows, never focused, with no taskbar entry.
#pragma once

#include <memory>

#include "platform/word_window.h"

class QWidget;

namespace lumivale::qt {

// A frameless top-level word window owned by `root`.
std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root);

}  // namespace lumivale::qt
