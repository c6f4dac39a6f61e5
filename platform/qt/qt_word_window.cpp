#include "platform/qt/qt_word_window.h"

namespace lumivale {

// Placeholder until the word window adapter is built.
std::unique_ptr<WordWindow> make_qt_word_window(QWidget*) { return nullptr; }

}  // namespace lumivale
