// One tray icon and one label, nothing else. The label shows Japanese in the
// word window's font and size, so that the same font files are opened.
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QImage picture(64, 64, QImage::Format_RGBA8888);
    picture.fill(QColor(32, 32, 36));
    QSystemTrayIcon tray(QIcon(QPixmap::fromImage(picture)));
    tray.setToolTip("minimal");
    tray.show();
    QLabel label("語彙");
    QFont font("Yu Gothic UI");
    font.setPointSize(14);
    label.setFont(font);
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    label.show();
    return app.exec();
}
