#pragma once

#include "reports/timesheet.h"
#include "reports/timesheetprint.h"

#include <QByteArray>
#include <QString>

// The summary window's table saved to a file for other programs, beside its clipboard text.

/** The file form a name asks for by its ending: "csv", "json" or "ics"; empty for another ending. */
QString SummaryFileFormat(const QString& path);

/**
 * The shown table as CSV (RFC 4180): a heading line with the columns (Month and Day for Daily Hours, then
 * JobID, JobName, Hours, Rounded) and one line per row, the hours as numbers with a full stop.
 */
QByteArray SummaryCsv(const TimesheetContent& sheet);

/** The shown table as a JSON object: the period's texts and one object per row. */
QByteArray SummaryJson(const TimesheetContent& sheet);
