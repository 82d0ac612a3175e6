#pragma once

#include "reports/timesheet.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

// The timesheet on paper: a table with a column per field under its heading, the figures right-aligned,
// drawn into a PDF file or sent to a printer queue.

/** What a printed timesheet shows. */
struct TimesheetContent
{
    int kind = ReportKinds::HoursTotal;
    QString userName;
    QString firstText; ///< the first date box as it stands
    QString lastText;  ///< the last date box as it stands
    QList<TimesheetRow> rows;
    QString decimalPoint = QStringLiteral(".");
    /** When set, draws a chart into the given place on the first page, between the heading and the table. */
    std::function<void(QPainter&, const QRectF&)> drawChart;
};

/** Draws the timesheet into a PDF file; false and why when the file cannot be written. */
bool WriteTimesheetPdf(const QString& path, const TimesheetContent& sheet, QString* why);

/**
 * Prints the timesheet on the named printer. False and why when it did not reach the printer's queue,
 * for instance because the queue refuses jobs.
 */
bool PrintTimesheet(const QString& printerName, const TimesheetContent& sheet, QString* why);
