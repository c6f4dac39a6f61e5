// A widget's colours from the label's setup, shared by the word window and
// the layer surface's label so that both look alike.
#pragma once

#include <string>

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace lumivale::qt {

// An empty colour keeps the toolkit's own.
inline void set_colours(QWidget* widget, const std::string& background, const std::string& foreground) {
    QPalette palette = widget->palette();
    if (!background.empty()) {
        palette.setColor(QPalette::Window, QColor(QString::fromStdString(background)));
        widget->setAutoFillBackground(true);
    }
    if (!foreground.empty()) palette.setColor(QPalette::WindowText, QColor(QString::fromStdString(foreground)));
    widget->setPalette(palette);
}

}  // namespace lumivale::qt
