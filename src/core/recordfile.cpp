/*
 * Reads and changes klokk records directly through SQL and turns them into job lists and hours
 * summaries. Klokking in and out both start from the newest record, which alone decides whether
 * the user counts as klokked in. Summaries are made in two steps: the closed records of a period
 * are summed into rows, and those rows are then rendered as text, CSV or JSON. Failures come back
 * through an optional error string, so the code keeps its own copy where it must tell a failure
 * from an empty table.
 */
#include "core/recordfile.h"

#include "storage/database.h"
#include "storage/datetimes.h"
#include "storage/schemaupgrade.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace exchange {

namespace {

// Sorts by the real instant first, so klokk-ins stored with different offsets compare correctly;
// the text and then the row key settle ties. A klokk-in SQLite cannot read as a time gives NULL,
// which sorts last in descending order.
const QString kNewest = QStringLiteral(
    "SELECT \"RowKey\", \"JobID\", \"JobName\", \"KlokkInTime\", \"KlokkOutTime\" FROM \"Klokk\" "
    "ORDER BY unixepoch(\"KlokkInTime\") DESC, \"KlokkInTime\" DESC, \"RowKey\" DESC LIMIT 1");

struct Newest
{
    qint64 rowKey = 0;
    NewestRecord record;
};

// Returns nullopt both for an empty table and for a failed query; only the failure sets error, so
// a caller that must tell them apart has to pass a string.
std::optional<Newest> readNewest(db::Database& records, QString* error)
{
    QSqlQuery query(records.connection());
    if (!query.exec(kNewest)) {
        if (error)
            *error = query.lastError().text();
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    Newest newest;
    newest.rowKey = query.value(0).toLongLong();
    newest.record.jobId = query.value(1).toString();
    newest.record.jobName = query.value(2).toString();
    newest.record.in = db::fromStoredDateTime(query.value(3).toString());
    newest.record.out = db::fromStoredDateTime(query.value(4).toString());
    // Open means there is a klokk-in but a klokk-out that is NULL or an empty text. A klokk-out
    // that is present but unreadable does not make the record open.
    newest.record.open =
        !query.value(3).isNull() && (query.value(4).isNull() || query.value(4).toString().isEmpty());
    return newest;
}

bool closeRecord(db::Database& records, qint64 rowKey, const QDateTime& at, QString* error)
{
    return records.execute(QStringLiteral("UPDATE \"Klokk\" SET \"KlokkOutTime\" = ? WHERE \"RowKey\" = ?"),
                           {db::toStoredDateTime(at), rowKey}, error);
}

QString tr(const char* text)
{
    return QCoreApplication::translate("exchange", text);
}

} // namespace

std::unique_ptr<db::Database> openRecordFile(const QString& path, QString* error, db::OpenFailure* failure)
{
    return db::SchemaUpgrade::of(db::FileKind::Record)
        .open(path, db::OpenMode::Exclusive, error, nullptr, failure);
}

std::optional<NewestRecord> newestRecord(db::Database& records, QString* error)
{
    const std::optional<Newest> newest = readNewest(records, error);
    if (!newest)
        return std::nullopt;
    return newest->record;
}

bool klokkInRecord(db::Database& records, const QString& jobId, const QString& jobName, const QDateTime& at,
                   QString* error)
{
    QString why;
    // The savepoint ties closing the old record to adding the new one: without it a failed insert
    // would leave the user klokked out. It also nests inside a transaction that is already
    // running.
    if (!records.execute(QStringLiteral("SAVEPOINT klokk_in"), {}, &why)) {
        if (error)
            *error = why;
        return false;
    }
    std::optional<Newest> newest = readNewest(records, &why);
    // An empty reason means the query worked, even when newest is empty because there are no
    // records yet.
    bool done = why.isEmpty();
    if (done && newest && newest->record.open)
        done = closeRecord(records, newest->rowKey, at, &why);
    if (done)
        done =
            records.execute(QStringLiteral("INSERT INTO \"Klokk\" (\"JobID\", \"JobName\", \"KlokkInTime\") "
                                           "VALUES (?, ?, ?)"),
                            {jobId, jobName, db::toStoredDateTime(at)}, &why);
    if (done && records.execute(QStringLiteral("RELEASE klokk_in"), {}, &why))
        return true;
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so the RELEASE after it is
    // needed to end it.
    if (records.inTransaction()) {
        if (!records.execute(QStringLiteral("ROLLBACK TO klokk_in")) ||
            !records.execute(QStringLiteral("RELEASE klokk_in"))) {
            // Skipped: SQLite may have ended the transaction itself.
        }
    }
    if (error)
        *error = why;
    return false;
}

KlokkOutResult klokkOutRecord(db::Database& records, const QDateTime& at, QString* error)
{
    QString why;
    const std::optional<Newest> newest = readNewest(records, &why);
    // Checked before newest, since a failed read would otherwise be reported as not being klokked
    // in.
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return KlokkOutResult::Failed;
    }
    if (!newest || !newest->record.open)
        return KlokkOutResult::NotKlokkedIn;
    // A moment equal to the klokk-in is accepted and gives a record of zero length. When the
    // klokk-in does not read as a time there is nothing to compare with, and the record is closed.
    if (newest->record.in.isValid() && at < newest->record.in)
        return KlokkOutResult::BeforeKlokkIn;
    if (!closeRecord(records, newest->rowKey, at, error))
        return KlokkOutResult::Failed;
    return KlokkOutResult::Closed;
}

QStringList recentJobEntries(db::Database& records, int maxEntries, QString* error)
{
    QSqlQuery query(records.connection());
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT \"JobID\", \"JobName\" FROM \"Klokk\" ORDER BY unixepoch(\"KlokkInTime\") "
                           "DESC, \"KlokkInTime\" DESC, \"RowKey\" DESC"))) {
        if (error)
            *error = query.lastError().text();
        return {};
    }
    QStringList entries;
    QSet<QString> seen;
    // The rows arrive newest first, so the first sight of an entry fixes its place. Reading stops
    // once enough distinct entries are found, which spares the rest of a long table.
    while (entries.size() < maxEntries && query.next()) {
        const QString entry = query.value(0).toString() + QStringLiteral(" : ") + query.value(1).toString();
        if (!seen.contains(entry)) {
            seen.insert(entry);
            entries << entry;
        }
    }
    return entries;
}

bool hoursReport(db::Database& records, const QDate& from, const QDate& to, ReportBy by,
                 QList<HoursRow>* rows, QString* error)
{
    struct Key
    {
        QDate day;
        QString jobId;
        QString jobName;
        // The map's order is the order of the report: day, then job. In a summary by job every day
        // is null and compares equal, so the job alone decides.
        bool operator<(const Key& other) const
        {
            return std::tie(day, jobId, jobName) < std::tie(other.day, other.jobId, other.jobName);
        }
    };
    QMap<Key, qint64> groups;
    const QDateTime periodEnd = to.addDays(1).startOfDay();
    const bool read = forEachRecord(
        records, from, to,
        [&](const Record& record) {
            // The end is the start of the day after the last one. With 31 May as the last day, a
            // record closed on 1 June at 00:00 or later is left out whole, not cut at midnight.
            if (record.out >= periodEnd)
                return;
            groups[{by == ReportBy::Day ? record.in.date() : QDate(), record.jobId, record.jobName}] +=
                record.seconds();
        },
        error);
    if (!read)
        return false;
    // The caller's list is replaced only now, so a failed read leaves it as it was.
    rows->clear();
    for (auto group = groups.constBegin(); group != groups.constEnd(); ++group)
        rows->append({group.key().day, group.key().jobId, group.key().jobName, group.value()});
    return true;
}

QByteArray reportText(const QList<HoursRow>& rows, ReportBy by)
{
    // The job column is as wide as its widest entry, but at least as wide as its heading. With "12
    // : Design" as the widest, 11 characters, the column takes 13 with its gap of two.
    qsizetype width = tr("Job").size();
    qint64 total = 0;
    for (const HoursRow& row : rows) {
        width = std::max(width, (row.jobId + QStringLiteral(" : ") + row.jobName).size());
        total += row.seconds;
    }
    QString out;
    // An ISO date has 10 characters, so 12 leaves a gap of two. By job the heading is empty, and
    // its size of 0 also removes the indent before the total.
    const QString dayHeading = by == ReportBy::Day ? tr("Day").leftJustified(12) : QString();
    out += dayHeading + tr("Job").leftJustified(width + 2) + tr("Hours") + QLatin1Char('\n');
    for (const HoursRow& row : rows) {
        if (by == ReportBy::Day)
            out += row.day.toString(Qt::ISODate).leftJustified(12);
        out += (row.jobId + QStringLiteral(" : ") + row.jobName).leftJustified(width + 2) +
               hoursText(row.seconds).rightJustified(5) + QLatin1Char('\n');
    }
    out += QString(dayHeading.size(), QLatin1Char(' ')) + tr("Total").leftJustified(width + 2) +
           hoursText(total).rightJustified(5) + QLatin1Char('\n');
    return out.toUtf8();
}

QByteArray reportCsv(const QList<HoursRow>& rows, ReportBy by)
{
    QByteArray out = by == ReportBy::Day ? "Day,JobID,JobName,Hours\r\n" : "JobID,JobName,Hours\r\n";
    for (const HoursRow& row : rows) {
        if (by == ReportBy::Day)
            out += row.day.toString(Qt::ISODate).toLatin1() + ',';
        // Only the job texts go through csvField, as they can hold commas or quotes; the date and
        // the hours are added plain.
        out += csvField(row.jobId) + ',' + csvField(row.jobName) + ',' + hoursText(row.seconds).toLatin1() +
               "\r\n";
    }
    return out;
}

QByteArray reportJson(const QList<HoursRow>& rows, ReportBy by)
{
    QJsonArray array;
    for (const HoursRow& row : rows) {
        QJsonObject object;
        if (by == ReportBy::Day)
            object.insert(QStringLiteral("day"), row.day.toString(Qt::ISODate));
        object.insert(QStringLiteral("jobId"), row.jobId);
        object.insert(QStringLiteral("jobName"), row.jobName);
        // The number is read back from the text form, so JSON gives the same rounded hours as the
        // other two formats.
        object.insert(QStringLiteral("hours"), hoursText(row.seconds).toDouble());
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace exchange
