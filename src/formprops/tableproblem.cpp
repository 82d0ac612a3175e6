/*
 * Picks the message for a table failure by ruling out causes from the outside in: file, then
 * table, then access to it.
 */
#include "formprops/tableproblem.h"

#include "storage/database.h"

#include <QCoreApplication>
#include <QDir>

QString TableProblem(const db::Database* database, const QString& path, const QString& fileKind,
                     const QString& table, const QString& engineError)
{
    const QString file = QDir::toNativeSeparators(path);
    // One arg() call fills every place in a single pass, so a path that itself contains "%1" stays
    // as it is.
    if (!database || !database->isOpen())
        return QCoreApplication::translate("TableProblem", "The %1 \"%2\" cannot be opened:\n%3")
            .arg(fileKind, file, engineError);
    if (!database->tableExists(table))
        return QCoreApplication::translate("TableProblem", "The table \"%1\" is missing from the %2 \"%3\".")
            .arg(table, fileKind, file);
    return QCoreApplication::translate("TableProblem",
                                       "The table \"%1\" of the %2 \"%3\" cannot be read or written:\n%4")
        .arg(table, fileKind, file, engineError);
}
