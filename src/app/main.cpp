#include "app/mainsequence.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KlokkTime"));
    // The main window's closing ends the program, after its whole closing sequence; no other window's.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ties the windows to the menu entry `make install` writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("klokktime"));
    if (const int code = Main(); code != 0)
        return code;
    const int code = QApplication::exec();
    ReleaseMainWindow();
    return code;
}
