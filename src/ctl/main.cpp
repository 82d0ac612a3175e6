#include "ctl/klokkctl.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("klokkctl"));
    // The program's catalogue lies beside klokkctl; the user's locale chooses, as for any command.
    QTranslator catalogue;
    if (catalogue.load(QLocale(), QStringLiteral("klokk"), QStringLiteral("_"),
                       QCoreApplication::applicationDirPath()))
        QCoreApplication::installTranslator(&catalogue);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return RunKlokkctl(QCoreApplication::arguments().mid(1), out, err);
}
