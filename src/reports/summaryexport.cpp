/*
 * Turns a summary's rows into the bytes of a CSV or JSON file and tells from a file name which
 * form is wanted. Both writers take the same TimesheetContent, add the month and day only for
 * Daily Hours, and pass hours through hoursNumber, so the two forms carry equal figures whatever
 * the locale. Nothing is written to disk here.
 */
#include "reports/summaryexport.h"

#include "core/exchange.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Hours with up to four decimals, as the grid holds them, without the locale's decimal comma.
QByteArray hoursNumber(double hours)
{
    QString text = QString::number(hours, 'f', 4);
    // The zeros go first and the bare stop after them: "7.5000" becomes "7.5" and "10.0000"
    // becomes "10.", then "10". The stop ends the loop, so the zero of 10 stays.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.toLatin1();
}

} // namespace

QString SummaryFileFormat(const QString& path)
{
    // Lower case lets "Hours.CSV" count as csv.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("json") || suffix == QLatin1String("ics"))
        return suffix;
    return QString();
}

QByteArray SummaryCsv(const TimesheetContent& sheet)
{
    const bool daily = sheet.kind == ReportKinds::DailyHours;
    QByteArray out = daily ? "Month,Day,JobID,JobName,Hours,Rounded\r\n" : "JobID,JobName,Hours,Rounded\r\n";
    for (const TimesheetRow& row : sheet.rows) {
        if (daily)
            out += QByteArray::number(row.month) + ',' + QByteArray::number(row.day) + ',';
        // Only the two texts go through csvField; the figures hold no comma or quote.
        out += exchange::csvField(row.jobId) + ',' + exchange::csvField(row.jobName) + ',' +
               hoursNumber(row.hours) + ',' + hoursNumber(row.rounded) + "\r\n";
    }
    return out;
}

QByteArray SummaryJson(const TimesheetContent& sheet)
{
    const bool daily = sheet.kind == ReportKinds::DailyHours;
    QJsonArray rows;
    for (const TimesheetRow& row : sheet.rows) {
        QJsonObject object;
        if (daily) {
            object.insert(QStringLiteral("month"), row.month);
            object.insert(QStringLiteral("day"), row.day);
        }
        object.insert(QStringLiteral("jobId"), row.jobId);
        object.insert(QStringLiteral("jobName"), row.jobName);
        // The detour through text rounds to the four decimals of the CSV, so a third of an hour is
        // 0.3333 in both, while JSON still gets a number, not a string.
        object.insert(QStringLiteral("hours"), hoursNumber(row.hours).toDouble());
        object.insert(QStringLiteral("rounded"), hoursNumber(row.rounded).toDouble());
        rows.append(object);
    }
    QJsonObject summary;
    summary.insert(QStringLiteral("summary"),
                   daily ? QStringLiteral("Daily Hours") : QStringLiteral("Hours Total"));
    summary.insert(QStringLiteral("user"), sheet.userName);
    summary.insert(QStringLiteral("from"), sheet.firstText);
    summary.insert(QStringLiteral("to"), sheet.lastText);
    summary.insert(QStringLiteral("rows"), rows);
    return QJsonDocument(summary).toJson(QJsonDocument::Indented);
}
