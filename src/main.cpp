/*
 * Creates the Qt application and enters its event loop only if Main returns 0; another code
 * becomes the exit status.
 */
#include "startup/mainsequence.h"
#include "toolkit/platform.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KlokkTime"));
    if (const int code = Main(); code != 0)
        return code;
    return QApplication::exec();
}
