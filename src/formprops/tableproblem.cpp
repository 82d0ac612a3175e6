#include "formprops/tableproblem.h"

#include "storage/database.h"

#include <QDir>

QString TableProblem(const db::Database* database, const QString& path, const QString& fileKind,
                     const QString& table, const QString& engineError)
{
    const QString file = QDir::toNativeSeparators(path);
    if (!database || !database->isOpen())
        return QStringLiteral("The %1 \"%2\" cannot be opened:\n%3").arg(fileKind, file, engineError);
    if (!database->tableExists(table))
        return QStringLiteral("The table \"%1\" is missing from the %2 \"%3\".").arg(table, fileKind, file);
    return QStringLiteral("The table \"%1\" of the %2 \"%3\" cannot be read or written:\n%4")
        .arg(table, fileKind, file, engineError);
}
