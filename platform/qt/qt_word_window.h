#pragma once

#include <memory>

#include "platform/platform.h"

class QWidget;

namespace lumivale {

// A frameless top-level word window owned by `root`.
std::unique_ptr<WordWindow> make_qt_word_window(QWidget* root);

}  // namespace lumivale
