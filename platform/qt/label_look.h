// How the word's label looks, shared by the word window and the layer
// surface's label so that both look alike.
#pragma once

#include <string>

#include <QColor>
#include <QFont>
#include <QLabel>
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

// Words come from outside: never read them as rich text; one line.
inline void make_plain_line(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
}

inline void set_label_font(QLabel* label, const std::string& family, double points) {
    // A missing family gives way to fontconfig's substitute.
    QFont font(QString::fromStdString(family));
    font.setPointSizeF(points);
    label->setFont(font);
}

}  // namespace lumivale::qt
