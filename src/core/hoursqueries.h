#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// The two summaries of the klokk records. Each query takes two parameters, the period's first and last
// moment as local wall-clock texts (PeriodParameters), and counts a record when it was klokked in
// strictly after the first moment and klokked out strictly before the last; open records are left out.
// Hours is the group's length in hours; Rounded the group's total to the nearest half hour, an exact
// half going to the even neighbour.

/** Rows of JobID, Hours, Rounded, JobName: one per job (JobID and JobName), in job order. */
QString HoursTotalSql();

/**
 * Rows of Day, JobID, Hours, Rounded, JobName, Month: one per job and day of month of the klokk-in,
 * the years taken together, in order of month and day.
 */
QString DailyHoursSql();

/** The two parameters of the queries: FromDate at 00:00:00 and ToDate at 23:59:59, as stored texts without
 * offset. */
QVariantList PeriodParameters(const QDate& fromDate, const QDate& toDate);

/** The SQL expression of a count of seconds rounded to the nearest half hour (halves to even), in hours. */
QString RoundedHoursExpression(const QString& secondsColumn);
