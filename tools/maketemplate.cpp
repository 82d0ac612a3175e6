// Builds a blank database file from its SQL text: maketemplate schema.sql "blank.mdb".
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <cstdio>

namespace {

// Splits SQL text into statements at semicolons that end a line, keeping trigger bodies whole.
QStringList splitStatements(const QString& text)
{
    QStringList statements;
    QString current;
    // Counts open trigger bodies; semicolons inside one do not end the statement.
    int depth = 0;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        // Whole comment lines and blank lines are dropped. A comment behind code stays in the
        // text, and a semicolon before it does not count as the end of the line.
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += rawLine + QLatin1Char('\n');
        const QString upper = line.toUpper();
        // BEGIN is recognised only on the line that starts with CREATE TRIGGER, so the schema has
        // to keep the two together.
        if (upper.contains(QLatin1String(" BEGIN")) && upper.startsWith(QLatin1String("CREATE TRIGGER")))
            ++depth;
        // Lowered before the test below, so the "END;" line itself completes the trigger: depth
        // goes from 1 to 0 and the whole body is added as one statement.
        if (upper.startsWith(QLatin1String("END;")) && depth > 0)
            --depth;
        if (depth == 0 && line.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Keeps a last statement that has no closing semicolon.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs the application object to load the SQL driver plugin.
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: maketemplate schema.sql out.mdb\n");
        return 2;
    }
    QFile sql(QString::fromLocal8Bit(argv[1]));
    if (!sql.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The database is built beside its target, so a failing statement leaves an existing output
    // file untouched.
    const QString tmp = out + QStringLiteral(".tmp");
    // SQLite would open a leftover file from an aborted run and meet its old tables.
    QFile::remove(tmp);
    {
        // The block ends the lives of the query and the database handle, which must be gone before
        // removeDatabase() is called.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template"));
        db.setDatabaseName(tmp);
        if (!db.open()) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(tmp));
            return 1;
        }
        QSqlQuery q(db);
        for (const QString& statement : splitStatements(QString::fromUtf8(sql.readAll()))) {
            // The SQLite driver runs one statement per exec(), hence the splitting.
            if (!q.exec(statement)) {
                std::fprintf(stderr, "%s\n%s\n", qPrintable(statement), qPrintable(q.lastError().text()));
                return 1;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));
    // QFile::rename() does not overwrite, so the old output has to go first.
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}
