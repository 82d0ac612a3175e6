// A second program on a database file: storage_lock_helper path exclusive|shared rw|ro [hold|write]
// Prints "opened" or "failed: <error>". With "hold" it keeps the file open until a line arrives
// on its input; with "write" it adds a row to the table "T" (field "A") and closes.
#include "storage/database.h"
#include "storage/recordset.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: storage_lock_helper path exclusive|shared rw|ro [hold|write]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const auto mode = qstrcmp(argv[2], "exclusive") == 0 ? db::OpenMode::Exclusive : db::OpenMode::Shared;
    const bool readOnly = qstrcmp(argv[3], "ro") == 0;
    const QByteArray action = argc > 4 ? QByteArray(argv[4]) : QByteArray();
    QString error;
    auto database = db::Database::open(path, mode, readOnly, &error);
    if (!database) {
        std::printf("failed: %s\n", qPrintable(error));
        std::fflush(stdout);
        return 1;
    }
    std::printf("opened\n");
    std::fflush(stdout);
    if (action == "hold") {
        std::string line;
        std::getline(std::cin, line);
    } else if (action == "write") {
        if (!database->execute(QStringLiteral("INSERT INTO T (A) VALUES (?)"),
                               {QStringLiteral("from helper")}, &error)) {
            std::printf("write failed: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("written\n");
    }
    return 0;
}
