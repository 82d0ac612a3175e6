#pragma once

#include <QString>

namespace db {
class Database;
} // namespace db

/**
 * What went wrong with a table, in the program's words: that the table is missing from its file, or
 * that it cannot be read there and why. fileKind names the file for the user ("local database").
 */
QString TableProblem(const db::Database* database, const QString& path, const QString& fileKind,
                     const QString& table, const QString& engineError);
