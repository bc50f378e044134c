// Saves a picture of the whole X11 screen to the file named by the first argument, for
// looking at the island by eye.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    if (argc < 2 || !QGuiApplication::primaryScreen()) {
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0);
    return picture.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
