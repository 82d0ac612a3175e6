#include "klokk/klokkrecords.h"

#include "storage/database.h"

#include <QDir>
#include <QFileInfo>

QDateTime ToTheSecond(const QDateTime& moment)
{
    if (!moment.isValid())
        return moment;
    const qint64 msecs = moment.toMSecsSinceEpoch();
    // Towards the past also before 1970, where % gives a negative remainder.
    const qint64 extra = ((msecs % 1000) + 1000) % 1000;
    return moment.addMSecs(-extra);
}

QString RecordDatabaseProblem(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    // SQLite takes an empty file for an empty database, which says nothing of what happened to it.
    if (info.isFile() && info.size() == 0)
        return QStringLiteral("%1 is empty (0 bytes), so it holds no klokk records.").arg(shown);
    QString error;
    const auto database = db::Database::open(path, db::OpenMode::Exclusive, false, &error);
    if (!database)
        return error;
    for (const QString& table : {QStringLiteral("Klokk"), QStringLiteral("OneWeek")}) {
        if (!database->tableExists(table))
            return QStringLiteral("%1 has no table \"%2\", which the klokk records need.").arg(shown, table);
    }
    return QString();
}
