/*
 * Reads and writes klokk-in and klokk-out records through a data control's recordset, whose last
 * row counts as the newest. open() has to come first: it names the database, checks it and loads
 * the records, and leaves the reason for a failure in m_problem. newest(), showNewest() and
 * klokkOutAt() move the current record, while newestKlokkInTime() and recentJobs() address rows by
 * index. The free functions cut moments to seconds, choose between the two readings of a repeated
 * hour and test a database before its records are loaded.
 */
#include "klokk/klokkrecords.h"

#include "storage/database.h"
#include "storage/datacontrol.h"
#include "storage/datetimes.h"
#include "storage/recordset.h"

#include <QCoreApplication>
#include <QDir>

namespace {

const QString kJobID = QStringLiteral("JobID");
const QString kJobName = QStringLiteral("JobName");
const QString kKlokkInTime = QStringLiteral("KlokkInTime");
const QString kKlokkOutTime = QStringLiteral("KlokkOutTime");

// A column may hand back a real QDateTime or its stored text, so both are accepted; null gives an
// invalid moment, which callers treat as no time.
QDateTime MomentOf(const QVariant& value)
{
    if (value.isNull())
        return QDateTime();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    return db::fromStoredDateTime(value.toString());
}

} // namespace

QDateTime ToTheSecond(const QDateTime& moment)
{
    if (!moment.isValid())
        return moment;
    // Working on epoch milliseconds leaves the offset alone. For -1500 the remainder is -500,
    // extra becomes 500, and the result is -2000, the whole second before it rather than after.
    const qint64 msecs = moment.toMSecsSinceEpoch();
    // Towards the past also before 1970, where % gives a negative remainder.
    const qint64 extra = ((msecs % 1000) + 1000) % 1000;
    return moment.addMSecs(-extra);
}

QDateTime SettleRepeatedTime(const QDateTime& earlier, const QDateTime& later, const QDateTime& other,
                             bool otherIsKlokkIn)
{
    if (!other.isValid())
        return earlier;
    // Equal moments count as in order, so a record may start and end in the same second.
    const auto inOrder = [&](const QDateTime& moment) {
        return otherIsKlokkIn ? other <= moment : moment <= other;
    };
    // With 02:30 readable as +02:00 or +01:00 and a klokk-out at 04:00+01:00, the later reading
    // shares the offset and lies before it, so it wins.
    for (const QDateTime& moment : {earlier, later})
        if (moment.offsetFromUtc() == other.offsetFromUtc() && inOrder(moment))
            return moment;
    // Reached when no reading has both the offset and the order. For a klokk-in at 02:45+02:00,
    // 02:30+02:00 would lie before it, so 02:30+01:00 is taken. If both readings or neither keep
    // the order, the earlier one stands.
    if (inOrder(earlier) != inOrder(later))
        return inOrder(later) ? later : earlier;
    return earlier;
}

QString RecordDatabaseProblem(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    QString error;
    const auto database = db::Database::open(path, db::OpenMode::Exclusive, false, &error);
    if (!database)
        return error;
    // The first table not found ends the check, so the message names one table even when both are
    // absent.
    for (const QString& table : {QStringLiteral("Klokk"), QStringLiteral("OneWeek")}) {
        if (!database->tableExists(table))
            return QCoreApplication::translate("KlokkRecords",
                                               "%1 has no table \"%2\", which the klokk records need.")
                .arg(shown, table);
    }
    return QString();
}

KlokkRecords::KlokkRecords(db::DataControl& data) : m_data(data) {}

bool KlokkRecords::open(const QString& path)
{
    m_data.setDatabaseName(path);
    if (path.isEmpty()) {
        m_problem = QCoreApplication::translate("KlokkRecords",
                                                "The record database was refused when the program started.");
        return false;
    }
    // Assigning the result also clears the problem of an earlier open(). The records are loaded
    // only after the check passes, so a missing table is reported by its name and not as a general
    // read error.
    m_problem = RecordDatabaseProblem(path);
    if (m_problem.isEmpty() && !m_data.refresh())
        m_problem = QCoreApplication::translate("KlokkRecords", "%1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), m_data.lastError());
    return m_problem.isEmpty();
}

std::optional<KlokkRecord> KlokkRecords::newest()
{
    db::Recordset* records = m_data.recordset();
    if (!records || !m_data.moveLast() || !records->hasCurrent())
        return std::nullopt;
    const QVariant in = records->value(kKlokkInTime).value_or(QVariant());
    const std::optional<QVariant> out = records->value(kKlokkOutTime);
    KlokkRecord record;
    record.jobId = FitJobPart(records->value(kJobID).value_or(QVariant()).toString());
    record.jobName = FitJobPart(records->value(kJobName).value_or(QVariant()).toString());
    record.in = MomentOf(in);
    record.out = MomentOf(out.value_or(QVariant()));
    // Judged on the raw value, so a klokk-in that is stored but unreadable still makes the record
    // open, with record.in invalid. The klokk-out column has to exist and be null; without the
    // column the record does not count as open.
    record.open = !in.isNull() && out && out->isNull();
    return record;
}

QDateTime KlokkRecords::newestKlokkInTime() const
{
    // Reads the last row by index instead of calling moveLast(), so asking for the time does not
    // disturb the record selected in the grid. A missing column or an empty recordset gives an
    // invalid time.
    const db::Recordset* records = m_data.recordset();
    const int column = records ? records->fieldIndex(kKlokkInTime) : -1;
    if (column < 0 || records->recordCount() == 0)
        return QDateTime();
    return MomentOf(records->valueAt(records->recordCount() - 1, column));
}

void KlokkRecords::showNewest()
{
    if (m_data.recordset())
        m_data.moveLast();
}

bool KlokkRecords::klokkIn(const JobParts& job, const QDateTime& in)
{
    db::Recordset* records = m_data.recordset();
    if (!records) {
        m_lastError = m_problem.isEmpty() ? m_data.lastError() : m_problem;
        return false;
    }
    QString error;
    // The chain stops at the first step that fails, so update() runs only once the three fields
    // are set. KlokkOutTime is left unset, which is what makes the new record open.
    if (records->addNew() && records->setValue(kJobID, job.id) && records->setValue(kJobName, job.name) &&
        records->setValue(kKlokkInTime, in) && records->update(&error))
        return true;
    // Only update() fills error; when an earlier step failed it is still empty and the recordset's
    // own message is used. cancelUpdate() then drops the half-filled record.
    m_lastError = error.isEmpty() ? records->lastError() : error;
    records->cancelUpdate();
    return false;
}

KlokkRecords::KlokkOut KlokkRecords::klokkOutAt(const QDateTime& time)
{
    db::Recordset* records = m_data.recordset();
    if (!records || !m_data.moveLast())
        return KlokkOut::NoRecord;
    // The open record may have been deleted, or closed by a time typed in the grid: a closed record
    // keeps the time it has.
    const std::optional<QVariant> out = records->value(kKlokkOutTime);
    // An empty text counts as no klokk-out time, just as null does.
    if (out && !out->isNull() && !out->toString().isEmpty())
        return KlokkOut::AlreadyClosed;
    QString error;
    if (records->edit() && records->setValue(kKlokkOutTime, time) && records->update(&error))
        return KlokkOut::Closed;
    m_lastError = error.isEmpty() ? records->lastError() : error;
    records->cancelUpdate();
    return KlokkOut::Failed;
}

QStringList KlokkRecords::recentJobs(int maxEntries) const
{
    db::Recordset* records = m_data.recordset();
    if (!records || records->recordCount() == 0)
        return {};
    const int idColumn = records->fieldIndex(kJobID);
    const int nameColumn = records->fieldIndex(kJobName);
    if (idColumn < 0 || nameColumn < 0)
        return {};
    // Starts from the last row because the newest record stands there; the early return for an
    // empty recordset keeps this index from being -1.
    return MostRecentJobs(
        records->recordCount() - 1,
        [&](int row) -> std::optional<QString> {
            return JobEntry(records->valueAt(row, idColumn).toString(),
                            records->valueAt(row, nameColumn).toString());
        },
        maxEntries);
}
