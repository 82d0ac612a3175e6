/*
 * Answers calls on the session bus by checking their input, passing the work to the main window,
 * its records or the exchange functions, and returning plain text, JSON or an error reply.
 * registerOn() has to succeed before callers can reach it. Failures go through refuse(), after
 * which a slot returns at once with an empty or unused result. In the other direction, the
 * session's klokkStateChanged signal leads to stateShown(), which announces a change on the bus
 * only if the state or job differs from what was last sent.
 */
#include "klokk/klokkservice.h"

#include "core/exchange.h"
#include "core/recordfile.h"
#include "core/recordimport.h"
#include "core/session.h"
#include "klokk/klokkrecords.h"
#include "klokk/klokkwin.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/datawidget.h"
#include "toolkit/platform.h"

#include <QBuffer>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWidget>

const QString KlokkService::ServiceName = QStringLiteral("org.klokktime.KlokkTime");
const QString KlokkService::ObjectPath = QStringLiteral("/KlokkTime");
const QString KlokkService::InterfaceName = QStringLiteral("org.klokktime.KlokkTime1");
const QString KlokkService::ErrorName = QStringLiteral("org.klokktime.KlokkTime1.Error");

namespace {

// Cut to the second like the stored times, so that comparisons with them are not decided by
// milliseconds.
QDateTime now()
{
    return ToTheSecond(tk::Platform::current().now());
}

// Surrounding blanks are dropped; a day that does not exist, such as 2026-02-30, gives nullopt
// just as unreadable text does.
std::optional<QDate> dateOf(const QString& text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

// The remembered state starts as klokked out with no job, so the first signal goes out when the
// session is seen klokked in.
KlokkService::KlokkService(KlokkWin& win) : QObject(win.widget()), m_win(win)
{
    connect(&m_win.session(), &Session::klokkStateChanged, this, &KlokkService::stateShown);
}

bool KlokkService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected())
        return false;
    // The object is registered before the name, so that whoever finds the name on the bus also
    // finds the object behind it. If the name cannot be had, the object is taken off again and
    // nothing stays half registered.
    if (!bus.registerObject(ObjectPath, this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return false;
    if (!bus.registerService(ServiceName)) {
        bus.unregisterObject(ObjectPath);
        return false;
    }
    return true;
}

// Once an error reply is sent, Qt ignores the slot's return value and output arguments, so callers
// may return anything after it. Called from within the program there is no message to answer,
// hence the test. It returns false so that a check can end with it.
bool KlokkService::refuse(const QString& why)
{
    if (calledFromDBus())
        sendErrorReply(ErrorName, why);
    return false;
}

// Sends the error reply itself when it fails, so callers just return and must not refuse a second
// time.
bool KlokkService::recordsReady()
{
    if (RecordDb && !RecordDbPath.isEmpty())
        return true;
    return refuse(tr("The program has no record database open."));
}

void KlokkService::stateShown()
{
    // The job counts as empty while klokked out, so a different current job in that state is not
    // taken for a change.
    const QString job = m_win.session().klokkedIn() ? m_win.session().klokkState().currentJob : QString();
    if (m_win.session().klokkedIn() == m_lastIn && job == m_lastJob)
        return;
    // Remembered before the signal is emitted, so a further klokkStateChanged with the same state
    // and job stays silent.
    m_lastIn = m_win.session().klokkedIn();
    m_lastJob = job;
    QString shownJob;
    QString since;
    const bool in = State(shownJob, since);
    emit StateChanged(in, shownJob, since);
}

void KlokkService::KlokkIn(const QString& job)
{
    if (job.trimmed().isEmpty()) {
        refuse(tr("A job is needed to klokk in."));
        return;
    }
    if (!recordsReady())
        return;
    // The window's KlokkIn() gives no result that is used here, so success is told by comparing
    // the records before and after.
    const QDateTime before = m_win.Records().newestKlokkInTime();
    const qint64 count = m_win.KlokkList->recordset() ? m_win.KlokkList->recordset()->recordCount() : 0;
    m_win.KlokkIn(job.trimmed(), true);
    m_win.Refresh_Enterprise();
    const qint64 after = m_win.KlokkList->recordset() ? m_win.KlokkList->recordset()->recordCount() : 0;
    // Success needs a klokked-in session and a sign of a new record: a different count, say 42
    // after 41, or a different newest klokk-in time. With both unchanged, a session that was
    // already klokked in would otherwise pass for success.
    if (!m_win.session().klokkedIn() || (after == count && m_win.Records().newestKlokkInTime() == before))
        refuse(tr("The klokk-in could not be stored."));
}

void KlokkService::KlokkOut()
{
    // Goes through the text form so that an immediate klokk-out passes the same checks as one with
    // a given time.
    KlokkOutAt(exchange::isoText(now()));
}

void KlokkService::KlokkOutAt(const QString& time)
{
    const QDateTime at = ToTheSecond(exchange::parseIsoMoment(time));
    if (!at.isValid()) {
        refuse(tr("\"%1\" is no time; write it as 2026-03-02T17:00:00+01:00.").arg(time));
        return;
    }
    if (!recordsReady())
        return;
    if (!m_win.session().klokkedIn()) {
        refuse(tr("Not klokked in."));
        return;
    }
    // Both sides are whole seconds: when the clock shows 17:00:00.900, 17:00:00 is accepted and
    // 17:00:01 is refused.
    if (at > now()) {
        refuse(tr("%1 lies in the future.").arg(exchange::isoText(at)));
        return;
    }
    // A klokk-out in the same second as the klokk-in is accepted. When the newest record has no
    // readable klokk-in time there is nothing to compare with, and the check is skipped.
    const QDateTime in = m_win.Records().newestKlokkInTime();
    if (in.isValid() && at < in) {
        refuse(tr("%1 lies before the klokk-in at %2.").arg(exchange::isoText(at), exchange::isoText(in)));
        return;
    }
    if (!m_win.KlokkOutAt(at)) {
        refuse(tr("The klokk-out could not be stored."));
        return;
    }
    m_win.Refresh_Enterprise();
}

bool KlokkService::State(QString& job, QString& since)
{
    // Cleared first, so a caller who gets false also gets two empty texts. The job comes from the
    // session, the time from the newest record.
    job.clear();
    since.clear();
    if (!m_win.session().klokkedIn())
        return false;
    job = m_win.session().klokkState().currentJob;
    since = exchange::isoText(m_win.Records().newestKlokkInTime());
    return true;
}

QStringList KlokkService::RecentJobs()
{
    return m_win.Records().recentJobs(12);
}

QString KlokkService::hours(const QString& from, const QString& to, bool byDay)
{
    const std::optional<QDate> first = dateOf(from);
    const std::optional<QDate> last = dateOf(to);
    if (!first || !last) {
        // Names the first bad date: if from was readable, the fault lies in to; if both are bad,
        // from is shown.
        refuse(tr("\"%1\" is no date; write it as 2026-03-02.").arg(first ? to : from));
        return QString();
    }
    // Equal dates pass, which asks for a single day.
    if (*first > *last) {
        refuse(tr("The period's first day %1 lies after its last %2.").arg(from, to));
        return QString();
    }
    if (!recordsReady())
        return QString();
    QList<exchange::HoursRow> rows;
    QString error;
    if (!exchange::hoursReport(*RecordDb, *first, *last,
                               byDay ? exchange::ReportBy::Day : exchange::ReportBy::Job, &rows, &error)) {
        refuse(tr("The records cannot be read: %1").arg(error));
        return QString();
    }
    QJsonArray array;
    for (const exchange::HoursRow& row : rows) {
        QJsonObject object;
        // Rows by job have no day key at all, so readers must not expect one there.
        if (byDay)
            object.insert(QStringLiteral("day"), row.day.toString(Qt::ISODate));
        object.insert(QStringLiteral("jobId"), row.jobId);
        object.insert(QStringLiteral("jobName"), row.jobName);
        object.insert(QStringLiteral("seconds"), row.seconds);
        // Turned back from text into a JSON number, so it agrees with what hoursText() shows;
        // seconds beside it carries the row's own value.
        object.insert(QStringLiteral("hours"), exchange::hoursText(row.seconds).toDouble());
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString KlokkService::HoursPerJob(const QString& from, const QString& to)
{
    return hours(from, to, false);
}

QString KlokkService::HoursPerJobAndDay(const QString& from, const QString& to)
{
    return hours(from, to, true);
}

QString KlokkService::BoardUsers()
{
    // The board lives in the company database, so this works without a record database and does
    // not call recordsReady().
    if (!CompanyDb) {
        refuse(tr("No company database is open."));
        return QString();
    }
    QString error;
    auto users = CompanyDb->openQuery(
        QStringLiteral(
            "SELECT \"User\", \"FullName\", \"State\", \"Comment\" FROM \"Users\" ORDER BY \"User\""),
        {}, &error);
    if (!users) {
        refuse(tr("The board's users cannot be read: %1").arg(error));
        return QString();
    }
    QJsonArray array;
    for (int row = 0; row < users->recordCount(); ++row) {
        QJsonObject object;
        // Columns are read by position and must follow the order of the SELECT; a null text
        // becomes an empty one and a null state becomes 0.
        object.insert(QStringLiteral("user"), users->valueAt(row, 0).toString());
        object.insert(QStringLiteral("fullName"), users->valueAt(row, 1).toString());
        object.insert(QStringLiteral("state"), users->valueAt(row, 2).toInt());
        object.insert(QStringLiteral("comment"), users->valueAt(row, 3).toString());
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString KlokkService::RecordDatabase()
{
    // Answers without a check, so the path is empty when none is set.
    return RecordDbPath;
}

QString KlokkService::Export(const QString& from, const QString& to, const QString& format)
{
    const std::optional<QDate> first = dateOf(from);
    const std::optional<QDate> last = dateOf(to);
    const std::optional<exchange::Format> form = exchange::formatNamed(format);
    if (!first || !last) {
        refuse(tr("\"%1\" is no date; write it as 2026-03-02.").arg(first ? to : from));
        return QString();
    }
    if (!form) {
        refuse(tr("The format is csv, json or ics, not \"%1\".").arg(format));
        return QString();
    }
    if (!recordsReady())
        return QString();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    exchange::RecordWriter writer(buffer, *form);
    QString error;
    // Records are written to the buffer as they are read. If reading breaks off, the part already
    // written is dropped and the caller gets the error alone.
    if (!exchange::forEachRecord(
            *RecordDb, *first, *last, [&](const exchange::Record& record) { writer.write(record); },
            &error)) {
        refuse(tr("The records cannot be read: %1").arg(error));
        return QString();
    }
    // Has to come after the last record and before the buffer is read.
    writer.finish();
    return QString::fromUtf8(buffer.data());
}

QString KlokkService::Import(const QString& text, const QString& format, bool dryRun, bool skipBad)
{
    const std::optional<exchange::ImportFormat> form = exchange::importFormatNamed(format);
    if (!form) {
        refuse(tr("The format is timewarrior, csv or ics, not \"%1\".").arg(format));
        return QString();
    }
    if (!recordsReady())
        return QString();
    exchange::ImportOptions options;
    options.dryRun = dryRun;
    options.skipBad = skipBad;
    const exchange::ImportResult result =
        exchange::importEntries(*RecordDb, exchange::parseImport(text.toUtf8(), *form), options);
    const QString told = exchange::describeImport(result, options, tr("the file"));
    // The same description serves as the error text of a refused import and as the answer of one
    // carried out or tried with dryRun.
    if (result.refused) {
        refuse(told);
        return QString();
    }
    // A dry run, or an import that added nothing, leaves the window as it is.
    if (!dryRun && result.added > 0) {
        // The grid and the recent jobs show the records added.
        RecordDb->refreshCache();
        // The grid is reloaded before showNewest(), since that moves to the last row of the
        // recordset and would otherwise miss the added ones.
        m_win.KlokkList->refresh();
        m_win.Records().showNewest();
        m_win.FillMRUCombo();
        m_win.ShowCurrentJob();
    }
    return told;
}

void KlokkService::Raise()
{
    QWidget* window = m_win.widget();
    // show() alone would leave a minimized window minimized.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
