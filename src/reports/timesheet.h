#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Recordset;
} // namespace db

// The timesheet of a summary as text for the clipboard: tab-separated, ready for a spreadsheet.

/** Which summary a result is: none yet, Hours Total or Daily Hours (the summary window's ReportKind). */
namespace ReportKinds {
constexpr int None = 0, HoursTotal = 1, DailyHours = 2;
} // namespace ReportKinds

/** A number as "00.00": at least two digits before the decimal point, two after, rounded. */
QString FixedText(double value, const QString& decimalPoint);
/** FixedText with the system's decimal point. */
QString FixedText(double value);

/** A day of month as "00". */
QString DayText(int day);

/** The JobID with 18 blanks added, cut to 20 characters. */
QString JobCell(const QString& jobId);

/** One result row of the timesheet. */
struct TimesheetRow
{
    int day = 0; ///< Daily Hours only
    QString jobId;
    double hours = 0;
    double rounded = 0;
    QString jobName;
    int month = 0; ///< Daily Hours only
};

/** The heading line, ending in CR LF twice. */
QString TimesheetHeading(const QString& userName, const QString& firstText, const QString& lastText);
/** One row's line, ending in CR LF. */
QString TimesheetRowLine(int kind, const TimesheetRow& row, const QString& decimalPoint);
/** The totals line, ending in CR LF. */
QString TimesheetTotalsLine(int kind, double totalHours, double totalRounded, const QString& decimalPoint);

/**
 * The rows of a summary result from its first record on; reading stops at the end or at the first
 * record that cannot be read. No records (or none at all) give no rows.
 */
QList<TimesheetRow> ReadTimesheetRows(db::Recordset* records, int kind);

/** The clipboard text: heading, empty line, one line per row and the totals line, all ending in CR LF. */
QString TimesheetClipboardText(int kind, const QString& userName, const QString& firstText,
                               const QString& lastText, const QList<TimesheetRow>& rows,
                               const QString& decimalPoint);
