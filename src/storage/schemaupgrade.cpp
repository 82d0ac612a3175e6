#include "storage/schemaupgrade.h"

#include <utility>

namespace db {

namespace {

// Every template carries version 1 from the first, so a file without a version was not made from one:
// it is taken as version 1 only when it holds that version's tables (a file built by hand from the SQL
// text); any other file (an empty one, another program's) is refused and left alone.
SchemaUpgrade::Step stampWhenComplete(const QString& kindName, const QStringList& tables)
{
    return [kindName, tables](Database& database, QString* error) {
        for (const QString& table : tables) {
            if (!database.tableExists(table)) {
                if (error)
                    *error = QStringLiteral("it has no table %1, so it is no KlokkTime %2 database")
                                 .arg(quoteIdentifier(table), kindName);
                return false;
            }
        }
        return true;
    };
}

// Version 2: OneWeek orders by the real moment of klokking in (an hour of wall-clock times repeats when
// daylight saving time ends), with an index to find the newest record by it. Dropping the view drops its
// triggers, so they are made again as the template has them.
const QStringList& recordVersion2()
{
    static const QStringList statements{
        QStringLiteral("DROP VIEW IF EXISTS \"OneWeek\""),
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"Klokk.KlokkInMoment\" ON \"Klokk\" "
                       "(unixepoch(\"KlokkInTime\"), \"KlokkInTime\", \"RowKey\")"),
        QStringLiteral(
            "CREATE VIEW \"OneWeek\" AS\n"
            "    SELECT \"RowKey\", \"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\" FROM \"Klokk\" "
            "INDEXED BY \"Klokk.KlokkInTime\"\n"
            "    WHERE \"KlokkInTime\" >= min(klokk_week_start(), (SELECT \"KlokkInTime\" FROM \"Klokk\"\n"
            "        ORDER BY unixepoch(\"KlokkInTime\") DESC, \"KlokkInTime\" DESC, \"RowKey\" DESC LIMIT "
            "1))\n"
            "    ORDER BY unixepoch(\"KlokkInTime\"), \"KlokkInTime\", \"RowKey\""),
        QStringLiteral(
            "CREATE TRIGGER \"OneWeekInsert\" INSTEAD OF INSERT ON \"OneWeek\" BEGIN\n"
            "    INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\")\n"
            "    VALUES (NEW.\"JobID\", NEW.\"JobName\", NEW.\"KlokkInTime\", NEW.\"KlokkOutTime\");\n"
            "END"),
        QStringLiteral(
            "CREATE TRIGGER \"OneWeekUpdate\" INSTEAD OF UPDATE ON \"OneWeek\" BEGIN\n"
            "    UPDATE \"Klokk\" SET \"JobID\" = NEW.\"JobID\", \"JobName\" = NEW.\"JobName\",\n"
            "        \"KlokkInTime\" = NEW.\"KlokkInTime\", \"KlokkOutTime\" = NEW.\"KlokkOutTime\"\n"
            "    WHERE \"RowKey\" = OLD.\"RowKey\";\n"
            "END"),
        QStringLiteral("CREATE TRIGGER \"OneWeekDelete\" INSTEAD OF DELETE ON \"OneWeek\" BEGIN\n"
                       "    DELETE FROM \"Klokk\" WHERE \"RowKey\" = OLD.\"RowKey\";\n"
                       "END")};
    return statements;
}

// Version 2: each queued message gets the mark that makes its delivery happen once. A file built by
// hand from today's SQL text has the column already.
bool localVersion2(Database& database, QString* error)
{
    if (database.fieldNames(QStringLiteral("MessageBuffer")).contains(QStringLiteral("DeliveryMark")))
        return true;
    return database.execute(QStringLiteral("ALTER TABLE \"MessageBuffer\" ADD COLUMN \"DeliveryMark\" TEXT"),
                            {}, error);
}

} // namespace

SchemaUpgrade::SchemaUpgrade(QString kindName, QList<Step> steps)
    : m_kindName(std::move(kindName)), m_steps(std::move(steps))
{
}

const SchemaUpgrade& SchemaUpgrade::of(FileKind kind)
{
    static const QString localName = QStringLiteral("local");
    static const QString recordName = QStringLiteral("record");
    static const QString companyName = QStringLiteral("company");
    // Each kind's steps, the oldest first; a later schema change appends one to its kind.
    static const SchemaUpgrade local(
        localName,
        {stampWhenComplete(localName, {QStringLiteral("Projects"), QStringLiteral("PersonalStatus"),
                                       QStringLiteral("NotesList"), QStringLiteral("MessageBuffer")}),
         localVersion2});
    static const SchemaUpgrade record(
        recordName, {stampWhenComplete(recordName, {QStringLiteral("Klokk"), QStringLiteral("OneWeek")}),
                     sqlStatements(recordVersion2())});
    static const SchemaUpgrade company(
        companyName, {stampWhenComplete(companyName, {QStringLiteral("Projects"), QStringLiteral("Users")})});
    switch (kind) {
    case FileKind::Local:
        return local;
    case FileKind::Record:
        return record;
    case FileKind::Company:
        break;
    }
    return company;
}

SchemaUpgrade::Step SchemaUpgrade::sqlStatements(const QStringList& statements)
{
    return [statements](Database& database, QString* error) {
        for (const QString& sql : statements) {
            if (!database.execute(sql, {}, error))
                return false;
        }
        return true;
    };
}

SchemaUpgrade::Result SchemaUpgrade::upgrade(Database& database, QString* error) const
{
    const int target = version();
    auto tooNew = [&](int found) {
        if (error)
            *error = QStringLiteral(
                         "The file was written by a newer version of KlokkTime (file version %1; this "
                         "version reads %2 database files up to version %3). It is left as it is: use the "
                         "newer version of the program.")
                         .arg(found)
                         .arg(m_kindName)
                         .arg(target);
        return Result::TooNew;
    };
    auto failed = [&](int from, const QString& why) {
        if (error)
            *error = from < 0
                         ? QStringLiteral("The file's version cannot be read: %1").arg(why)
                         : QStringLiteral("The file cannot be brought up to this version of KlokkTime (file "
                                          "version %1 to %2): %3. It is left as it was.")
                               .arg(from)
                               .arg(target)
                               .arg(why);
        return Result::Failed;
    };

    int found = database.schemaVersion();
    if (found == target)
        return Result::Current;
    if (found > target)
        return tooNew(found);
    if (found < 0)
        return failed(found, database.lastError());

    // Another copy of the program may be upgrading a shared file at this moment: the version read above
    // counts only once it is read again under the write lock.
    QString why;
    if (!database.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, &why))
        return failed(found, why);
    auto rollBack = [&] {
        if (!database.execute(QStringLiteral("ROLLBACK"))) {
            // Nothing to do: a failed statement may already have ended the transaction.
        }
    };
    found = database.schemaVersion();
    if (found >= target) {
        rollBack();
        return found == target ? Result::Current : tooNew(found);
    }
    if (found < 0) {
        why = database.lastError();
        rollBack();
        return failed(found, why);
    }
    for (int step = found; step < target; ++step) {
        if (!m_steps.at(step)(database, &why)) {
            rollBack();
            if (target - found > 1)
                why = QStringLiteral("at the step to version %1, %2").arg(step + 1).arg(why);
            return failed(found, why);
        }
    }
    if (!database.execute(QStringLiteral("PRAGMA user_version = %1").arg(target), {}, &why) ||
        !database.execute(QStringLiteral("COMMIT"), {}, &why)) {
        rollBack();
        return failed(found, why);
    }
    return Result::Upgraded;
}

std::unique_ptr<Database> SchemaUpgrade::open(const QString& path, OpenMode mode, QString* error,
                                              bool* refused, OpenFailure* failure, bool readOnly) const
{
    if (refused)
        *refused = false;
    auto database = Database::open(path, mode, readOnly, error, failure);
    if (!database)
        return nullptr;
    const Result result = upgrade(*database, error);
    if (result == Result::TooNew || result == Result::Failed) {
        if (refused)
            *refused = true;
        return nullptr;
    }
    return database;
}

} // namespace db
