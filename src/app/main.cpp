#include "app/mainsequence.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KlokkTime"));
    if (const int code = Main(); code != 0)
        return code;
    const int code = QApplication::exec();
    ReleaseMainWindow();
    return code;
}
