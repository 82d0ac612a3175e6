/*
 * Reads a summary's records into rows and sets them as tab-separated text for the clipboard.
 * ReadTimesheetRows fills the list, and TimesheetClipboardText joins the heading, a line per row
 * and the totals. The row and totals lines must keep the same cells in the same order, or the
 * totals land under the wrong columns.
 */
#include "reports/timesheet.h"

#include "storage/recordset.h"

#include <QLocale>

#include <cmath>

namespace {

const QString Tab = QStringLiteral("\t");
const QString CrLf = QStringLiteral("\r\n");
constexpr int JobCellWidth = 20;

} // namespace

QString FixedText(double value, const QString& decimalPoint)
{
    // Rounding to whole hundredths before splitting lets the carry reach the hours: 1.999 becomes
    // 200 and reads "02.00". The sign is added only if something is left after rounding, so -0.004
    // reads "00.00" without a minus.
    const qint64 hundredths = std::llround(std::fabs(value) * 100.0);
    const QString sign = value < 0 && hundredths != 0 ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1").arg(hundredths / 100, 2, 10, QLatin1Char('0')) + decimalPoint +
           QStringLiteral("%1").arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

QString FixedText(double value)
{
    return FixedText(value, QLocale::system().decimalPoint());
}

QString DayText(int day)
{
    return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QString JobCell(const QString& jobId)
{
    // Short JobIDs end up uneven: an empty one gives 18 characters, one of two or more characters
    // gives 20.
    return (jobId + QString(18, QLatin1Char(' '))).left(JobCellWidth);
}

QString TimesheetHeading(const QString& userName, const QString& firstText, const QString& lastText)
{
    return userName + Tab + firstText + Tab + lastText + CrLf + CrLf;
}

QString TimesheetRowLine(int kind, const TimesheetRow& row, const QString& decimalPoint)
{
    QString line;
    if (kind != ReportKinds::HoursTotal)
        line += DayText(row.day) + Tab;
    return line + JobCell(row.jobId) + Tab + FixedText(row.hours, decimalPoint) + Tab +
           FixedText(row.rounded, decimalPoint) + Tab + row.jobName + CrLf;
}

QString TimesheetTotalsLine(int kind, double totalHours, double totalRounded, const QString& decimalPoint)
{
    const QString blanks(JobCellWidth, QLatin1Char(' '));
    QString line;
    // The blanks stand in for the day and job cells of TimesheetRowLine.
    if (kind == ReportKinds::HoursTotal)
        line += blanks + Tab;
    else
        line += QStringLiteral("  ") + Tab + blanks + Tab;
    return line + FixedText(totalHours, decimalPoint) + Tab + FixedText(totalRounded, decimalPoint) + CrLf;
}

QList<TimesheetRow> ReadTimesheetRows(db::Recordset* records, int kind)
{
    QList<TimesheetRow> rows;
    // Both moves shift the records' current position, so a caller cannot count on it afterwards.
    if (!records || !records->moveLast() || !records->moveFirst())
        return rows;
    while (records->hasCurrent() && !records->eof()) {
        const auto jobId = records->value(QStringLiteral("JobID"));
        const auto hours = records->value(QStringLiteral("Hours"));
        const auto rounded = records->value(QStringLiteral("Rounded"));
        const auto jobName = records->value(QStringLiteral("JobName"));
        // The row is appended only once its fields are read, so a failure here keeps the rows
        // before it and leaves no half-filled one.
        if (!jobId || !hours || !rounded || !jobName)
            break;
        TimesheetRow row;
        if (kind != ReportKinds::HoursTotal) {
            const auto day = records->value(QStringLiteral("Day"));
            if (!day)
                break;
            row.day = day->toInt();
            // Unlike the other fields, a missing Month does not end the reading; it stays 0.
            if (const auto month = records->value(QStringLiteral("Month")))
                row.month = month->toInt();
        }
        row.jobId = jobId->toString();
        row.hours = hours->toDouble();
        row.rounded = rounded->toDouble();
        row.jobName = jobName->toString();
        rows << row;
        if (!records->moveNext())
            break;
    }
    return rows;
}

QString TimesheetClipboardText(int kind, const QString& userName, const QString& firstText,
                               const QString& lastText, const QList<TimesheetRow>& rows,
                               const QString& decimalPoint)
{
    QString text = TimesheetHeading(userName, firstText, lastText);
    double totalHours = 0, totalRounded = 0;
    for (const TimesheetRow& row : rows) {
        // The sums take the full values, not the two decimals shown: two rows of 0.004 each read
        // "00.00", yet their total reads "00.01".
        totalHours += row.hours;
        totalRounded += row.rounded;
        text += TimesheetRowLine(kind, row, decimalPoint);
    }
    return text + TimesheetTotalsLine(kind, totalHours, totalRounded, decimalPoint);
}
