// One tray icon and one label, nothing else.
#include <QApplication>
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
    label.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    label.show();
    return app.exec();
}
