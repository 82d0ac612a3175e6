#include "app/mainsequence.h"
#include "core/session.h"

#include "klokk/klokkwin.h"
#include "startup/module1.h"
#include "storage/database.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KlokkTime"));
    // The main window's closing ends the program, after its whole closing sequence; no other window's.
    QApplication::setQuitOnLastWindowClosed(false);
    // Ties the windows to the menu entry `make install` writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("klokktime"));
    // The run of the program, which its windows show; it outlives them.
    static Session session;
    if (const int code = Main(session); code != 0)
        return code;
    // A lost display ends the program through exit() from inside the event loop. The windows and
    // database handles outlive Qt's own internals then, so mark the user off and close the databases
    // while they still work, and end there, without tearing down windows whose display is gone.
    static bool eventLoopDone = false;
    std::atexit([] {
        if (eventLoopDone)
            return;
        if (KlokkWin* main = MainWindow())
            main->Set_OFF();
        CloseDatabases();
        // The windows, which still hold handles on the files, are never torn down here.
        db::Database::closeAllFiles();
        std::_Exit(EXIT_FAILURE);
    });
    const int code = QApplication::exec();
    eventLoopDone = true;
    ReleaseMainWindow();
    return code;
}
